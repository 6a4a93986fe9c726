/*
 * Reads the parameters of an Argon2 PHC string without decoding its salt or hash. It splits the
 * line on '$' and its cost field on ',', then checks each piece against narrow character rules.
 * parse yields Params only when the whole line has that shape. withinBounds then compares memory,
 * passes, their product and lanes with the header's limits. Callers parse and check bounds before
 * any hashing, so a line that claims a huge cost is refused without work.
 */
#include "core/PhcString.h"

#include <QList>

namespace PhcString {
namespace {
// A decimal number of at most 10 digits that fits 32 bits, without sign or leading zero.
std::optional<uint32_t> number(QByteArrayView text) {
    // At most ten digits keeps the running value within uint64. Leading zeros are refused, so
    // "019" fails and each value has a single spelling.
    if (text.isEmpty() || text.size() > 10 || (text.size() > 1 && text.front() == '0'))
        return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + uint64_t(c - '0');
    }
    // Ten-digit values above 4294967295, such as 5000000000, are refused here.
    if (value > UINT32_MAX)
        return std::nullopt;
    return uint32_t(value);
}

// "key=<number>"
std::optional<uint32_t> keyed(QByteArrayView text, char key) {
    // The prefix must be the key letter followed by '=': with key 'm', "m=65536" gives 65536,
    // while "m=" gives nothing through number's empty-text rule.
    if (text.size() < 2 || text[0] != key || text[1] != '=')
        return std::nullopt;
    return number(text.sliced(2));
}

bool isBase64(QByteArrayView text) {
    // Only the Base64 alphabet without the padding character '=' is accepted, and an empty field
    // is refused.
    if (text.isEmpty())
        return false;
    for (char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'))
            return false;
    return true;
}

// A function name: lower-case letters and digits.
bool isIdentifier(QByteArrayView text) {
    // Up to 32 characters; upper case, hyphens and any other byte are refused.
    if (text.isEmpty() || text.size() > 32)
        return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

QList<QByteArrayView> split(QByteArrayView text, char separator) {
    QList<QByteArrayView> parts;
    qsizetype start = 0;
    // Looping one step past the end emits the final piece, so n separators give n+1 parts, empty
    // ones included: "$a$b" splits into "", "a" and "b".
    for (qsizetype i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == separator) {
            parts << text.sliced(start, i - start);
            start = i + 1;
        }
    return parts;
}
} // namespace

std::optional<Params> parse(QByteArrayView line) {
    const QList<QByteArrayView> parts = split(line, '$');
    // "", algorithm, [version], costs, salt, hash
    if ((parts.size() != 5 && parts.size() != 6) || !parts[0].isEmpty())
        return std::nullopt;
    Params params;
    // The name must begin with "argon2", so "argon2id" and "argon2i" pass while other algorithms
    // are refused.
    if (!parts[1].startsWith("argon2") || !isIdentifier(parts[1]))
        return std::nullopt;
    params.algorithm = parts[1].toByteArray();
    qsizetype next = 2;
    // With six parts the third must be "v=<number>"; with five parts, version stays 0.
    if (parts.size() == 6) {
        const auto version = keyed(parts[next++], 'v');
        if (!version)
            return std::nullopt;
        params.version = *version;
    }
    // Exactly three costs, in the order m, t, p: "t=2,m=65536,p=1" is refused.
    const QList<QByteArrayView> costs = split(parts[next++], ',');
    if (costs.size() != 3)
        return std::nullopt;
    const auto memory = keyed(costs[0], 'm');
    const auto passes = keyed(costs[1], 't');
    const auto lanes = keyed(costs[2], 'p');
    if (!memory || !passes || !lanes)
        return std::nullopt;
    params.memoryKiB = *memory;
    params.passes = *passes;
    params.lanes = *lanes;
    if (!isBase64(parts[next]) || !isBase64(parts[next + 1]))
        return std::nullopt;
    return params;
}

bool withinBounds(const Params& params) {
    // For example, m=65536 with t=2 makes 131072 KiB of work, well under the 2097152 limit.
    // m=1048576 with t=3 passes the memory and pass limits, but its product of 3145728 is refused.
    // Zero passes or zero lanes are refused as well.
    return params.memoryKiB <= MaxMemoryKiB && params.passes >= 1 && params.passes <= MaxPasses &&
           uint64_t(params.memoryKiB) * params.passes <= MaxWorkKiB && params.lanes >= 1 && params.lanes <= MaxLanes;
}

} // namespace PhcString
