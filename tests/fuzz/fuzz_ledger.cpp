// A ledger sheet's data file: the fields that a sheet takes from any bytes, written back and read
// again, give the same values; a valid file with its totals right is written back unchanged.
#include "FuzzCheck.h"

#include "platform/Convert.h"
#include "sheets/LedgerTotals.h"
#include "sheets/SheetFiles.h"

using namespace LedgerTotals;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const QByteArray file = fuzzInput(data, size);
    const QStringList fields = SheetFiles::parse(file);

    // What a sheet shows: the amounts and the row labels from the file, the totals computed.
    QStringList cells;
    for (int k = 1; k <= Amounts + Rows; ++k)
        cells << Convert::field(fields, k);
    const auto totals = compute(cells.mid(0, Amounts));
    const QStringList computed(totals.begin(), totals.end());
    const QStringList saved = cells + computed;

    const QByteArray written = SheetFiles::serialize(saved, false);
    FUZZ_CHECK(SheetFiles::parse(written) == saved);

    if (isValidUtf8(SheetFiles::scramble(file)) && fields.size() == FieldCount && fields.mid(Amounts + Rows) == computed)
        FUZZ_CHECK(written == file);
    return 0;
}
