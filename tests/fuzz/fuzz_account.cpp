// The Account Info file: the 58 fields that the sheet takes from any bytes, written back and read
// again, give the same values; a valid file of exactly 58 TAB-ended fields is written back unchanged.
#include "FuzzCheck.h"

#include "platform/Convert.h"
#include "sheets/SheetFiles.h"

namespace {
constexpr int FieldCount = 58; // 28 data fields, the notes, 29 labels
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const QByteArray file = fuzzInput(data, size);
    const QStringList fields = SheetFiles::parse(file);

    QStringList shown;
    for (int k = 1; k <= FieldCount; ++k)
        shown << Convert::field(fields, k);

    const QByteArray written = SheetFiles::serialize(shown, true);
    // Every field ends with a TAB, so the text splits into one more, empty, field.
    FUZZ_CHECK(SheetFiles::parse(written) == shown + QStringList{QString()});

    if (isValidUtf8(SheetFiles::scramble(file)) && fields.size() == FieldCount + 1 && fields.last().isEmpty())
        FUZZ_CHECK(written == file);
    return 0;
}
