// A ledger sheet's data file: bytes that are not UTF-8 once unscrambled are refused; any others
// give fields that are written back as the very bytes read, and the fields that a sheet takes
// from them, written back and read again, give the same values; a file with its totals right is
// written back unchanged.
#include "FuzzCheck.h"

#include "platform/Convert.h"
#include "sheets/LedgerTotals.h"
#include "sheets/SheetFiles.h"

using namespace LedgerTotals;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const QByteArray file = fuzzInput(data, size);
    const std::optional<QStringList> fields = SheetFiles::parse(file);
    FUZZ_CHECK(fields.has_value() == isValidUtf8(SheetFiles::scramble(file)));
    if (!fields)
        return 0;
    FUZZ_CHECK(SheetFiles::serialize(*fields, false) == file);

    // What a sheet shows: the amounts and the row labels from the file, the totals computed.
    QStringList cells;
    for (int k = 1; k <= Amounts + Rows; ++k)
        cells << Convert::field(*fields, k);
    const auto totals = compute(cells.mid(0, Amounts));
    const QStringList computed(totals.begin(), totals.end());
    const QStringList saved = cells + computed;

    const QByteArray written = SheetFiles::serialize(saved, false);
    FUZZ_CHECK(SheetFiles::parse(written) == saved);

    if (fields->size() == FieldCount && fields->mid(Amounts + Rows) == computed)
        FUZZ_CHECK(written == file);
    return 0;
}
