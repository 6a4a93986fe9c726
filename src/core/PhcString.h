#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>

// The parameters of a password hash line in PHC string form, read without computing anything:
//   $argon2id$v=19$m=65536,t=2,p=1$<salt>$<hash>
// so that a line whose cost would freeze the program is refused before it is verified.
namespace PhcString {

struct Params {
    QByteArray algorithm; // "argon2id", "argon2i", ...
    uint32_t version = 0; // 0 when the line names none
    uint32_t memoryKiB = 0;
    uint32_t passes = 0;
    uint32_t lanes = 0;
};

// Limits on what a password line may cost to verify. New lines are written with 2 passes over
// 64 MiB; these admit 16 times that work (about 1.5 s here), so lines from other tools with
// their usual settings still verify.
inline constexpr uint32_t MaxMemoryKiB = 1024u * 1024; // 1 GiB
inline constexpr uint32_t MaxPasses = 32;
inline constexpr uint64_t MaxWorkKiB = 2ull * 1024 * 1024; // memory times passes: 2 GiB
inline constexpr uint32_t MaxLanes = 64;

// The parameters of an Argon2 line: "$" algorithm ["$v=" version] "$m=" m ",t=" t ",p=" p
// "$" salt "$" hash, numbers in decimal without sign or leading zeros, salt and hash non-empty
// Base64 characters. Nothing for anything else.
std::optional<Params> parse(QByteArrayView line);

// Whether verifying a line with these parameters stays within the limits above.
bool withinBounds(const Params& params);

} // namespace PhcString
