/*
 * Tests the number conversions in Convert. Val reads a number at the start of text and gives 0
 * where none starts it. toInt32 truncates a double toward zero and clamps it to the int range.
 * field picks a tab-separated field by a one-based index. Each data function pairs inputs with the
 * results the function must give.
 */
#include "TestEnv.h"
#include "TestMain.h"

#include "platform/Convert.h"

#include <QTest>
#include <limits>

class TestConvert : public QObject {
    Q_OBJECT
private slots:
    void val_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("digits") << "1500" << 1500.0;
        QTest::newRow("leading zeros") << "000120" << 120.0;
        // Only a leading number counts: "7abc" gives 7 and "abc7" gives 0, while a leading blank
        // is skipped.
        QTest::newRow("digit then letters") << "7abc" << 7.0;
        QTest::newRow("letters first") << "abc7" << 0.0;
        QTest::newRow("negative") << "-42" << -42.0;
        QTest::newRow("fraction") << "2.5" << 2.5;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("lone sign") << "-" << 0.0;
        QTest::newRow("lone point") << "." << 0.0;
        QTest::newRow("leading blank") << " 12" << 12.0;
    }
    void val() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(Convert::Val(text), value);
    }

    void toInt32_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << 287999712.0 << 287999712;
        QTest::newRow("truncates") << 2.9 << 2;
        QTest::newRow("negative truncates") << -2.9 << -2;
        // Values past either end clamp to that int limit, so 1e12 gives the maximum; NaN gives 0.
        QTest::newRow("above range") << 1e12 << std::numeric_limits<int>::max();
        QTest::newRow("below range") << -1e12 << std::numeric_limits<int>::min();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << std::numeric_limits<int>::max();
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
    }
    void toInt32() {
        QFETCH(double, value);
        QFETCH(int, expected);
        QCOMPARE(Convert::toInt32(value), expected);
    }

    void fields() {
        // Two tabs side by side leave an empty second field, so "a\t\tc" gives "a", "", "c";
        // indices 0 and 4 fall outside and give an empty string.
        const QStringList f = Convert::splitFields(QStringLiteral("a\t\tc"));
        QCOMPARE(Convert::field(f, 1), QStringLiteral("a"));
        QCOMPARE(Convert::field(f, 2), QString());
        QCOMPARE(Convert::field(f, 3), QStringLiteral("c"));
        QCOMPARE(Convert::field(f, 4), QString());
        QCOMPARE(Convert::field(f, 0), QString());
    }
};

DOMIVO_TEST(TestConvert)
#include "tst_Convert.moc"
