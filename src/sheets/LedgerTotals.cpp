#include "sheets/LedgerTotals.h"

#include "platform/Convert.h"

#include <cstdint>

namespace LedgerTotals {

std::array<QString, Months + 1> compute(const QStringList& amounts) {
    std::array<QString, Months + 1> totals;
    // The accumulators are 32-bit and converted back after every single addition.
    for (int m = 1; m <= Months; ++m) {
        int32_t month = 0;
        for (int n = Rows * (m - 1) + 1; n <= Rows * m; ++n)
            month = Convert::toInt32(double(month) + Convert::Val(Convert::field(amounts, n)));
        totals[size_t(m - 1)] = Convert::Str(month);
    }
    // The annual total is formed from the monthly totals as displayed.
    int32_t year = 0;
    for (int m = 1; m <= Months; ++m)
        year = Convert::toInt32(double(year) + Convert::Val(totals[size_t(m - 1)]));
    totals[Months] = Convert::Str(year);
    return totals;
}

} // namespace LedgerTotals
