/*
 * Checks how Argon2 password lines are read without hashing anything. PhcString::parse turns a
 * line into its algorithm, version and three costs, or into nothing when the line is refused.
 * PhcString::withinBounds then judges those costs. Each test slot runs once per row of its `_data`
 * slot, and QFETCH picks up that row's columns by name. The last test feeds a line from
 * PasswordStore::hash through both calls.
 */
#include "TestMain.h"

#include "core/PasswordStore.h"
#include "core/PhcString.h"

#include <QTest>

// Reading a password line's cost without computing it.
class TestPhcString : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a line and whether parse must accept it. Accepted rows also give the five
    // values expected; a missing `v=` yields version 0, as the "no version" row shows.
    void parse_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QByteArray>("algorithm");
        QTest::addColumn<uint>("version");
        QTest::addColumn<uint>("memory");
        QTest::addColumn<uint>("passes");
        QTest::addColumn<uint>("lanes");
        // Every row ends with the same salt and hash parts, so rows differ only in what comes
        // before them.
        const QByteArray tail = "$c2FsdHNhbHQ$aGFzaGhhc2g";
        QTest::newRow("argon2id") << "$argon2id$v=19$m=65536,t=2,p=1" + tail << true << QByteArray("argon2id") << 19u
                                  << 65536u << 2u << 1u;
        QTest::newRow("argon2i, several lanes")
            << "$argon2i$v=19$m=4096,t=3,p=4" + tail << true << QByteArray("argon2i") << 19u << 4096u << 3u << 4u;
        QTest::newRow("no version") << "$argon2i$m=4096,t=3,p=1" + tail << true << QByteArray("argon2i") << 0u << 4096u
                                    << 3u << 1u;
        // 2^32−1 is accepted in each of the four numbers, while the "beyond 32 bits" row refuses
        // 4294967296, one above it.
        QTest::newRow("largest 32-bit numbers")
            << "$argon2id$v=4294967295$m=4294967295,t=4294967295,p=4294967295" + tail << true << QByteArray("argon2id")
            << 4294967295u << 4294967295u << 4294967295u << 4294967295u;
        QTest::newRow("zero costs") << "$argon2id$v=19$m=0,t=0,p=0" + tail << true << QByteArray("argon2id") << 19u
                                    << 0u << 0u << 0u;

        // Refused rows carry empty and zero values that are never compared, since parse() returns
        // before fetching them.
        auto refused = [&](const char* name, const QByteArray& line) {
            QTest::newRow(name) << line << false << QByteArray() << 0u << 0u << 0u << 0u;
        };
        refused("empty", "");
        refused("only a dollar", "$");
        refused("no leading dollar", "argon2id$v=19$m=65536,t=2,p=1" + tail);
        refused("another function", "$scrypt$ln=16,r=8,p=1" + tail);
        refused("capitals in the name", "$Argon2id$v=19$m=65536,t=2,p=1" + tail);
        refused("beyond 32 bits", "$argon2id$v=19$m=4294967296,t=2,p=1" + tail);
        // 2^64 + 65536: wraps to 65536 if the digits were summed up without a limit.
        refused("wraps 64 bits", "$argon2id$v=19$m=18446744073709617152,t=2,p=1" + tail);
        // Numbers must be bare decimal digits: a leading zero, a plus sign or a minus sign each
        // refuses the line.
        refused("leading zero", "$argon2id$v=19$m=065536,t=2,p=1" + tail);
        refused("sign", "$argon2id$v=19$m=+65536,t=2,p=1" + tail);
        refused("negative", "$argon2id$v=19$m=65536,t=-2,p=1" + tail);
        refused("empty number", "$argon2id$v=19$m=,t=2,p=1" + tail);
        // The costs must come in the order m, t, p, exactly three of them, with nothing between
        // the separators.
        refused("costs out of order", "$argon2id$v=19$t=2,m=65536,p=1" + tail);
        refused("a cost missing", "$argon2id$v=19$m=65536,t=2" + tail);
        refused("an extra cost", "$argon2id$v=19$m=65536,t=2,p=1,x=1" + tail);
        refused("blank in the costs", "$argon2id$v=19$m=65536, t=2,p=1" + tail);
        // The line must have the salt and hash parts, both non-empty, unpadded, and with no
        // further part after them.
        refused("no hash", "$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHQ");
        refused("empty hash", "$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHQ$");
        refused("empty salt", "$argon2id$v=19$m=65536,t=2,p=1$$aGFzaGhhc2g");
        refused("padding in the hash", "$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHQ$aGFzaA==");
        refused("one part too many", "$argon2id$v=19$m=65536,t=2,p=1" + tail + "$x");
        refused("version written as a cost", "$argon2id$x=19$m=65536,t=2,p=1" + tail);
        // Nothing is trimmed: a trailing line end alone makes the line refused.
        refused("line end left in", "$argon2id$v=19$m=65536,t=2,p=1" + tail + "\n");
        // The explicit length keeps the NUL byte inside the array instead of ending the literal
        // there.
        refused("NUL inside", QByteArray("$argon2id$v=19$m=65536,t=2\0,p=1", 29) + tail);
    }
    void parse() {
        QFETCH(QByteArray, line);
        QFETCH(bool, parsed);
        const std::optional<PhcString::Params> params = PhcString::parse(line);
        // Acceptance must match exactly, so a refused row that parses also fails here.
        QCOMPARE(params.has_value(), parsed);
        if (!parsed)
            return;
        QFETCH(QByteArray, algorithm);
        QFETCH(uint, version);
        QFETCH(uint, memory);
        QFETCH(uint, passes);
        QFETCH(uint, lanes);
        QCOMPARE(params->algorithm, algorithm);
        QCOMPARE(params->version, version);
        QCOMPARE(params->memoryKiB, memory);
        QCOMPARE(params->passes, passes);
        QCOMPARE(params->lanes, lanes);
    }

    // Memory is in KiB. The rows pin passes to 1–32, lanes to 1–64 and memory to at most
    // 1,048,576. The 1 GiB, three-pass row is refused although each value alone is in range, so
    // the costs are also limited together.
    void bounds_data() {
        QTest::addColumn<uint>("memory");
        QTest::addColumn<uint>("passes");
        QTest::addColumn<uint>("lanes");
        QTest::addColumn<bool>("within");
        QTest::newRow("this program's own") << 65536u << 2u << 1u << true;
        QTest::newRow("a common other tool's (t=3, 64 MiB, 4 lanes)") << 65536u << 3u << 4u << true;
        QTest::newRow("1 GiB, two passes") << 1048576u << 2u << 1u << true;
        QTest::newRow("1 GiB, three passes") << 1048576u << 3u << 1u << false;
        QTest::newRow("just over 1 GiB") << 1048577u << 1u << 1u << false;
        QTest::newRow("4 GiB") << 4194304u << 1u << 1u << false;
        QTest::newRow("32 passes") << 65536u << 32u << 1u << true;
        QTest::newRow("33 passes") << 8u << 33u << 1u << false;
        // The largest 32-bit values must be refused rather than slip through.
        QTest::newRow("most passes") << 8u << 4294967295u << 1u << false;
        QTest::newRow("most memory and passes") << 4294967295u << 4294967295u << 1u << false;
        QTest::newRow("no pass") << 65536u << 0u << 1u << false;
        QTest::newRow("64 lanes") << 65536u << 2u << 64u << true;
        QTest::newRow("65 lanes") << 65536u << 2u << 65u << false;
        QTest::newRow("no lane") << 65536u << 2u << 0u << false;
    }
    void bounds() {
        QFETCH(uint, memory);
        QFETCH(uint, passes);
        QFETCH(uint, lanes);
        QFETCH(bool, within);
        // The algorithm and version are fixed to an accepted pair, so only the three costs decide
        // each row.
        PhcString::Params params;
        params.algorithm = "argon2id";
        params.version = 19;
        params.memoryKiB = memory;
        params.passes = passes;
        params.lanes = lanes;
        QCOMPARE(PhcString::withinBounds(params), within);
    }

    // What this program writes lies far inside the bounds: a later, costlier setting still fits.
    void ownLinesFarInside() {
        // The program's own hash output must itself be an accepted line.
        const std::optional<PhcString::Params> params = PhcString::parse(PasswordStore::hash("secret123"));
        QVERIFY(params);
        QCOMPARE(params->algorithm, QByteArray("argon2id"));
        // Four times the memory and twice the passes make eight times the work; that setting must
        // still pass withinBounds.
        PhcString::Params eightTimes = *params;
        eightTimes.memoryKiB *= 4;
        eightTimes.passes *= 2;
        QVERIFY(PhcString::withinBounds(eightTimes));
    }
};

DOMIVO_TEST(TestPhcString)
#include "tst_PhcString.moc"
