#pragma once

#include <QString>
#include <QStringList>
#include <array>

// The ledger sheet's grid and file: 288 amounts (January's 24 rows first), 24 row labels,
// 12 monthly totals and the annual total; and how the totals follow from the amounts.
namespace LedgerTotals {

inline constexpr int Amounts = 288;
inline constexpr int Rows = 24;
inline constexpr int Months = 12;
inline constexpr int FieldCount = Amounts + Rows + Months + 1;

// The twelve monthly totals and then the annual total, as the sheet shows them, from the texts
// of amounts 1 to 288 (index 0 to 287; a missing amount counts as empty).
std::array<QString, Months + 1> compute(const QStringList& amounts);

} // namespace LedgerTotals
