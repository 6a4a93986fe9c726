// Password verification: slow enough to make guessing costly, fast enough not to keep the user
// waiting at the password window.
#include "BenchSupport.h"

#include "core/PasswordStore.h"

#include <QString>

namespace {

const QString Password = QStringLiteral("Gate2026key");

// state.range(0): 1 verifies the right password, 0 a wrong one (which must cost as much).
void BM_PasswordVerify(benchmark::State& state) {
    const bool right = state.range(0) == 1;
    const QByteArray stored = PasswordStore::hash(Password);
    if (stored.isEmpty()) {
        state.SkipWithError("the password could not be hashed");
        return;
    }
    const QString typed = right ? Password : QStringLiteral("Gate2026kez");
    BenchSupport::Samples samples;
    for (auto _ : state) {
        const auto start = BenchSupport::Clock::now();
        const bool matched = PasswordStore::matches(stored, typed);
        const double seconds = BenchSupport::secondsSince(start);
        if (matched != right) {
            state.SkipWithError("the verification gave the wrong answer");
            break;
        }
        samples.add(seconds);
        state.SetIterationTime(seconds);
    }
    BenchSupport::report(state, right ? "password verify (right password)" : "password verify (wrong password)",
                         samples, {.lowest = 0.05, .highest = 1.0});
}
BENCHMARK(BM_PasswordVerify)->Arg(1)->Arg(0)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

// Storing a new password (at adoption and when an earlier-form file is upgraded) costs the same.
void BM_PasswordHash(benchmark::State& state) {
    BenchSupport::Samples samples;
    for (auto _ : state) {
        const auto start = BenchSupport::Clock::now();
        const QByteArray line = PasswordStore::hash(Password);
        const double seconds = BenchSupport::secondsSince(start);
        if (!line.startsWith("$argon2id$")) {
            state.SkipWithError("the password could not be hashed");
            break;
        }
        samples.add(seconds);
        state.SetIterationTime(seconds);
    }
    BenchSupport::report(state, "password hash", samples, {.lowest = 0.05, .highest = 1.0});
}
BENCHMARK(BM_PasswordHash)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return BenchSupport::runAll(argc, argv); }
