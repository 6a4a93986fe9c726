#pragma once

#include "sheets/LedgerSheet.h"

// The ten ledger sheet classes, one per kind and year.
class Income1 : public IncomeSheet {
    Q_OBJECT
public:
    Income1() : IncomeSheet(1) {}
};
class Income2 : public IncomeSheet {
    Q_OBJECT
public:
    Income2() : IncomeSheet(2) {}
};
class Income3 : public IncomeSheet {
    Q_OBJECT
public:
    Income3() : IncomeSheet(3) {}
};
class Income4 : public IncomeSheet {
    Q_OBJECT
public:
    Income4() : IncomeSheet(4) {}
};
class Income5 : public IncomeSheet {
    Q_OBJECT
public:
    Income5() : IncomeSheet(5) {}
};
class Expense1 : public ExpenseSheet {
    Q_OBJECT
public:
    Expense1() : ExpenseSheet(1) {}
};
class Expense2 : public ExpenseSheet {
    Q_OBJECT
public:
    Expense2() : ExpenseSheet(2) {}
};
class Expense3 : public ExpenseSheet {
    Q_OBJECT
public:
    Expense3() : ExpenseSheet(3) {}
};
class Expense4 : public ExpenseSheet {
    Q_OBJECT
public:
    Expense4() : ExpenseSheet(4) {}
};
class Expense5 : public ExpenseSheet {
    Q_OBJECT
public:
    Expense5() : ExpenseSheet(5) {}
};

Income1* Income1Instance();
Income2* Income2Instance();
Income3* Income3Instance();
Income4* Income4Instance();
Income5* Income5Instance();
Expense1* Expense1Instance();
Expense2* Expense2Instance();
Expense3* Expense3Instance();
Expense4* Expense4Instance();
Expense5* Expense5Instance();

// The sheet of a kind and year (1 to 5) through its class's accessor, which opens it when closed.
LedgerSheet* LedgerInstance(bool income, int year);
// The open sheet of a kind and year, or nullptr; never opens one.
LedgerSheet* OpenLedger(bool income, int year);
