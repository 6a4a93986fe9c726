// The Account Info file: bytes that are not UTF-8 once unscrambled are refused; any others give
// fields that are written back as the very bytes read, and the 58 fields that the sheet takes
// from them, written back and read again, give the same values; a file of exactly 58 TAB-ended
// fields is written back unchanged.
#include "FuzzCheck.h"

#include "platform/Convert.h"
#include "sheets/SheetFiles.h"

namespace {
constexpr int FieldCount = 58; // 28 data fields, the notes, 29 labels
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const QByteArray file = fuzzInput(data, size);
    const std::optional<QStringList> fields = SheetFiles::parse(file);
    FUZZ_CHECK(fields.has_value() == isValidUtf8(SheetFiles::scramble(file)));
    if (!fields)
        return 0;
    FUZZ_CHECK(SheetFiles::serialize(*fields, false) == file);

    QStringList shown;
    for (int k = 1; k <= FieldCount; ++k)
        shown << Convert::field(*fields, k);

    const QByteArray written = SheetFiles::serialize(shown, true);
    // Every field ends with a TAB, so the text splits into one more, empty, field.
    FUZZ_CHECK(SheetFiles::parse(written) == shown + QStringList{QString()});

    if (fields->size() == FieldCount + 1 && fields->last().isEmpty())
        FUZZ_CHECK(written == file);
    return 0;
}
