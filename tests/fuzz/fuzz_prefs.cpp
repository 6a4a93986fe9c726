// The main data file: bytes that are not UTF-8 are refused and give no entry; any others give
// year labels made of the file's own bytes, and whatever values they give, the file written from
// them reads back as the same values.
#include "FuzzCheck.h"

#include "core/Globals.h"

#include <array>

namespace {
struct Values {
    int32_t accountNum;
    int32_t accountTotal;
    std::array<QString, 5> years;
    bool operator==(const Values&) const = default;
};

Values read(const QByteArray& bytes, bool* accepted) {
    resetGlobals();
    *accepted = parseDirectives(bytes);
    applyDirectives();
    return {AccountNum, AccountTotal, {Year1, Year2, Year3, Year4, Year5}};
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const QByteArray file = fuzzInput(data, size);
    bool accepted = false;
    const Values first = read(file, &accepted);
    FUZZ_CHECK(accepted == isValidUtf8(file));
    if (!accepted) {
        FUZZ_CHECK(directives.size() == 1);
        return 0;
    }
    for (const QString& year : first.years)
        FUZZ_CHECK(file.contains(year.toUtf8()));

    const QByteArray written = prefsText();
    FUZZ_CHECK(written.count('\n') == 7);
    const Values again = read(written, &accepted);
    FUZZ_CHECK(accepted);
    FUZZ_CHECK(again == first);
    FUZZ_CHECK(directives.size() == 8);
    return 0;
}
