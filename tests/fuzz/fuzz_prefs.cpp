// The main data file: whatever values any bytes give, the file written from them reads back as
// the same values.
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

Values read(const QByteArray& bytes) {
    resetGlobals();
    parseDirectives(bytes);
    applyDirectives();
    return {AccountNum, AccountTotal, {Year1, Year2, Year3, Year4, Year5}};
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const Values first = read(fuzzInput(data, size));
    const QByteArray written = prefsText();
    FUZZ_CHECK(written.count('\n') == 7);
    const Values again = read(written);
    FUZZ_CHECK(again == first);
    FUZZ_CHECK(directives.size() == 8);
    return 0;
}
