/*
 * Gives each of the ten ledger sheet classes an accessor built on the shared instance template,
 * and finds the sheet for a kind and a year. LedgerInstance picks that sheet's accessor from one
 * of two static tables, while OpenLedger only searches the windows already in the registry.
 */
#include "sheets/LedgerSheets.h"

Income1* Income1Instance() { return instance<Income1>(); }
Income2* Income2Instance() { return instance<Income2>(); }
Income3* Income3Instance() { return instance<Income3>(); }
Income4* Income4Instance() { return instance<Income4>(); }
Income5* Income5Instance() { return instance<Income5>(); }
Expense1* Expense1Instance() { return instance<Expense1>(); }
Expense2* Expense2Instance() { return instance<Expense2>(); }
Expense3* Expense3Instance() { return instance<Expense3>(); }
Expense4* Expense4Instance() { return instance<Expense4>(); }
Expense5* Expense5Instance() { return instance<Expense5>(); }

LedgerSheet* LedgerInstance(bool income, int year) {
    using Accessor = LedgerSheet* (*)();
    // Lambdas without captures convert to plain function pointers, so each entry casts its own
    // sheet type to the common base.
    static const Accessor incomeSheets[] = {[] { return static_cast<LedgerSheet*>(Income1Instance()); },
                                            [] { return static_cast<LedgerSheet*>(Income2Instance()); },
                                            [] { return static_cast<LedgerSheet*>(Income3Instance()); },
                                            [] { return static_cast<LedgerSheet*>(Income4Instance()); },
                                            [] { return static_cast<LedgerSheet*>(Income5Instance()); }};
    static const Accessor expenseSheets[] = {[] { return static_cast<LedgerSheet*>(Expense1Instance()); },
                                             [] { return static_cast<LedgerSheet*>(Expense2Instance()); },
                                             [] { return static_cast<LedgerSheet*>(Expense3Instance()); },
                                             [] { return static_cast<LedgerSheet*>(Expense4Instance()); },
                                             [] { return static_cast<LedgerSheet*>(Expense5Instance()); }};
    // Years outside 1 to 5 are clamped before the shift to an index, so the tables are never
    // overrun: year 0 gives index 0 (sheet 1), and year 9 gives index 4 (sheet 5).
    const int i = qBound(1, year, 5) - 1;
    // Only the chosen accessor is called.
    return income ? incomeSheets[i]() : expenseSheets[i]();
}

LedgerSheet* OpenLedger(bool income, int year) {
    // Closed windows leave the registry, so only an open sheet can be found.
    for (AppWindow* window : WindowRegistry::all())
        if (auto* sheet = qobject_cast<LedgerSheet*>(window);
            sheet && sheet->isIncome() == income && sheet->yearNumber() == year)
            return sheet;
    // Reached when no registered window is a LedgerSheet of that kind and year; nothing is created
    // here.
    return nullptr;
}
