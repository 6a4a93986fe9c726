// The password file: any bytes are refused or accepted without a crash, in bounded time and
// memory; the cost parameters of a hash line read back the same when written again; a line of
// the earlier form written from a password matches that password.
#include "FuzzCheck.h"

#include "core/PasswordStore.h"
#include "core/PhcString.h"

namespace {
// A hash line in PHC form with these parameters (salt and hash are placeholders).
QByteArray phcLine(const PhcString::Params& params) {
    QByteArray line = '$' + params.algorithm;
    if (params.version != 0)
        line += "$v=" + QByteArray::number(params.version);
    line += "$m=" + QByteArray::number(params.memoryKiB) + ",t=" + QByteArray::number(params.passes) +
            ",p=" + QByteArray::number(params.lanes);
    return line + "$c2FsdA$aGFzaA";
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const QByteArray file = fuzzInput(data, size);
    const QByteArray line = PasswordStore::storedLine(file);
    FUZZ_CHECK(!line.contains('\r') && !line.contains('\n'));
    // Verifying costs what the line names, so this also runs into the time and memory limits
    // unless lines beyond the gate's bounds are refused unverified.
    PasswordStore::matches(line, QStringLiteral("Password123"));

    // The cost read from a line is the cost that line names: written again, it reads the same.
    if (const auto params = PhcString::parse(line)) {
        const auto again = PhcString::parse(phcLine(*params));
        FUZZ_CHECK(again && again->algorithm == params->algorithm && again->version == params->version &&
                   again->memoryKiB == params->memoryKiB && again->passes == params->passes &&
                   again->lanes == params->lanes);
        if (PhcString::withinBounds(*params))
            FUZZ_CHECK(uint64_t(params->memoryKiB) * params->passes <= PhcString::MaxWorkKiB);
    }

    // The input taken as a password, stored in the earlier form.
    const QString password = QString::fromUtf8(file);
    QByteArray earlier = password.toUtf8();
    for (int round = 0; round < 4; ++round)
        earlier = earlier.toBase64();
    FUZZ_CHECK(PasswordStore::formOf(earlier) == PasswordStore::Form::Earlier);
    FUZZ_CHECK(PasswordStore::matches(earlier, password) == !password.isEmpty());
    return 0;
}
