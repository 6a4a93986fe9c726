#include "TestEnv.h"
#include "TestMain.h"

#include "core/Globals.h"
#include "sheets/LedgerSheets.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

namespace {

// Opens a sheet without its open event, so that a test can watch the cells while the reader fills them.
class LoadingProbe : public IncomeSheet {
public:
    LoadingProbe() : IncomeSheet(1) {}
    using LedgerSheet::CreateControls;
    using LedgerSheet::Layout;
};

QString ledgerFile(const TestEnv& env) { return env.prefsFolder() + QStringLiteral("/Domivo/1/Income/2026"); }

void useAccount1() {
    AccountNum = 1;
    for (int k = 1; k <= 5; ++k)
        YearLabel(k) = QString::number(2025 + k);
}

// The scrambled bytes of a ledger file holding the given fields (1-based; others empty).
QByteArray ledgerBytes(const QMap<int, QString>& fields) {
    QStringList all;
    for (int k = 1; k <= 325; ++k)
        all << fields.value(k);
    return TestFiles::scramble(all.join(u'\t').toUtf8());
}

// The twelve monthly totals and the annual total as shown.
QStringList totals(const LedgerSheet* sheet) {
    QStringList out;
    for (int m = 1; m <= 12; ++m)
        out << sheet->SumCell(m)->text();
    out << sheet->AnnualCell(1)->text();
    return out;
}

QStringList totalsOf(const QList<int>& months) {
    QStringList out;
    qint64 year = 0;
    for (int m : months) {
        out << QString::number(m);
        year += m;
    }
    while (out.size() < 12)
        out << QStringLiteral("0");
    out << QString::number(year);
    return out;
}

} // namespace

class TestLedgerTotals : public QObject {
    Q_OBJECT
private slots:
    // Each step edits one amount cell: "n=text" types text into an emptied cell n, "n<" presses
    // Backspace at its end, "n/" empties it, "all=text" sets every cell. The totals are checked
    // after the last step.
    void recalculate_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty sheet") << QStringList{} << totalsOf({});
        QTest::newRow("January then February") << QStringList{"1=1500", "27=250"} << totalsOf({1500, 250});
        QTest::newRow("same month adds up") << QStringList{"1=1500", "24=250"} << totalsOf({1750});
        QTest::newRow("leading zeros") << QStringList{"30=000120"} << totalsOf({0, 120});
        QTest::newRow("last digit deleted")
            << QStringList{"1=1500", "288=50", "1<"} << totalsOf({150, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 50});
        QTest::newRow("cell emptied") << QStringList{"1=1500", "2=7", "1/"} << totalsOf({7});
        QTest::newRow("every cell at the maximum")
            << QStringList{"all=999999"} << (QStringList(12, QStringLiteral("23999976")) << "287999712");
    }
    void recalculate() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        TestEnv env;
        useAccount1();
        Income1* sheet = Income1Instance();
        QCOMPARE(totals(sheet), totalsOf({}));
        for (const QString& step : steps) {
            if (step.startsWith(QLatin1String("all="))) {
                for (int n = 1; n <= 288; ++n)
                    sheet->NormalCell(n)->setText(step.mid(4));
                continue;
            }
            const qsizetype at = step.indexOf(QRegularExpression(QStringLiteral("[=</]")));
            QLineEdit* cell = sheet->NormalCell(step.left(at).toInt());
            cell->setFocus();
            cell->end(false);
            switch (step.at(at).unicode()) {
            case '=':
                cell->clear();
                QTest::keyClicks(cell, step.mid(at + 1));
                break;
            case '<':
                QTest::keyClick(cell, Qt::Key_Backspace);
                break;
            default:
                cell->selectAll();
                QTest::keyClick(cell, Qt::Key_Delete);
                QCOMPARE(cell->text(), QString());
            }
        }
        QCOMPARE(totals(sheet), expected);
        QCOMPARE(env.finish(), QString());
    }

    // Labels carry no handler: a row label edit leaves even a stale total as it is.
    void labelEditRecomputesNothing() {
        TestEnv env;
        useAccount1();
        Income1* sheet = Income1Instance();
        sheet->SumCell(3)->setText(QStringLiteral("stale"));
        sheet->AnnualCell(1)->setText(QStringLiteral("stale"));
        sheet->ParameterCell(5)->setFocus();
        QTest::keyClicks(sheet->ParameterCell(5), QStringLiteral("Rent 500"));
        QCOMPARE(sheet->SumCell(3)->text(), QStringLiteral("stale"));
        QCOMPARE(sheet->AnnualCell(1)->text(), QStringLiteral("stale"));

        sheet->NormalCell(49)->setFocus();
        QTest::keyClicks(sheet->NormalCell(49), QStringLiteral("9"));
        QCOMPARE(totals(sheet), totalsOf({0, 0, 9}));
        QCOMPARE(env.finish(), QString());
    }

    // While the reader fills the cells no total moves; the one recalculation at its end sets all
    // thirteen, replacing the totals stored in the file.
    void noTotalsWhileLoading() {
        TestEnv env;
        useAccount1();
        QMap<int, QString> fields{{1, "100"}, {2, "20"}, {288, "3"}, {325, "1"}};
        for (int k = 313; k <= 324; ++k)
            fields[k] = QStringLiteral("5");
        TestFiles::writeAll(ledgerFile(env), ledgerBytes(fields));

        auto* sheet = new LoadingProbe;
        sheet->Layout();
        sheet->CreateControls();
        sheet->InitializeIncome();
        QStringList totalsSeenDuringFill;
        int annualChanges = 0;
        for (int n = 1; n <= 288; ++n)
            connect(sheet->NormalCell(n), &QLineEdit::textChanged, this,
                    [&] { totalsSeenDuringFill << totals(sheet).join(u','); });
        connect(sheet->AnnualCell(1), &QLineEdit::textChanged, this, [&] { ++annualChanges; });

        QVERIFY(!sheet->SetupCompleteFlag());
        sheet->getIncome();
        QVERIFY(sheet->SetupCompleteFlag());
        QCOMPARE(totalsSeenDuringFill.size(), 3);
        for (const QString& seen : totalsSeenDuringFill)
            QCOMPARE(seen, QStringList(13, QString()).join(u','));
        QCOMPARE(annualChanges, 1);
        QCOMPARE(totals(sheet), totalsOf({120, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}));

        // Loaded: from now on every change counts.
        sheet->NormalCell(2)->setText(QStringLiteral("30"));
        QCOMPARE(annualChanges, 2);
        QCOMPARE(sheet->AnnualCell(1)->text(), QStringLiteral("133"));
        delete sheet;
        QCOMPARE(env.finish(), QString());
    }

    // Amounts that only a file written elsewhere can hold: far beyond 32 bits they are clamped,
    // never overflow or crash.
    void outOfRangeAmountsFromFile_data() {
        QTest::addColumn<QStringList>("amounts"); // "n=text"
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one huge amount") << QStringList{"1=99999999999"} << totalsOf({2147483647});
        QTest::newRow("huge then small") << QStringList{"1=99999999999", "2=5", "25=1"}
                                         << (QStringList{"2147483647", "1"} << QStringList(10, "0") << "2147483647");
        QTest::newRow("huge negative") << QStringList{"1=-99999999999"}
                                       << (QStringList{"-2147483648"} << QStringList(11, "0") << "-2147483648");
        QTest::newRow("every month at the limit")
            << QStringList{"1=99999999999", "25=99999999999", "49=99999999999", "265=99999999999"}
            << (QStringList{"2147483647", "2147483647", "2147483647"} << QStringList(8, "0") << "2147483647"
                                                                      << "2147483647");
        QTest::newRow("exponent") << QStringList{"1=1e300"} << totalsOf({2147483647});
    }
    void outOfRangeAmountsFromFile() {
        QFETCH(QStringList, amounts);
        QFETCH(QStringList, expected);
        TestEnv env;
        useAccount1();
        QMap<int, QString> fields;
        for (const QString& a : amounts)
            fields[a.section(u'=', 0, 0).toInt()] = a.section(u'=', 1);
        TestFiles::writeAll(ledgerFile(env), ledgerBytes(fields));

        Income1* sheet = Income1Instance();
        QCOMPARE(totals(sheet), expected);
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            QCOMPARE(sheet->NormalCell(it.key())->text(), it.value());
        QCOMPARE(env.finish(), QString());
    }
};

DOMIVO_TEST(TestLedgerTotals)
#include "tst_LedgerTotals.moc"
