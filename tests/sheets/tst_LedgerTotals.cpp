#include "TestEnv.h"
#include "TestMain.h"

#include "core/Globals.h"
#include "sheets/LedgerSheets.h"

#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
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

// Where the cell lays out its text: the style's contents rectangle less the text margins and the
// 2 pixels a line edit keeps free on each side.
QRect textLine(const QLineEdit* cell) {
    QStyleOptionFrame option;
    option.initFrom(cell);
    option.rect = cell->rect();
    option.lineWidth = cell->hasFrame() ? cell->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, cell) : 0;
    option.state |= QStyle::State_Sunken;
    if (cell->isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    const QRect contents =
        cell->style()->subElementRect(QStyle::SE_LineEditContents, &option, cell).marginsRemoved(cell->textMargins());
    return contents.adjusted(2, 0, -2, 0);
}

// The first and last column of the rendered cell in which text is drawn (a pixel inside the frame
// darker than the background); {-1, -1} without any.
QPair<int, int> inkColumns(QLineEdit* cell) {
    const QImage image = cell->grab().toImage();
    const QRect inside = QRect(QPoint(0, 0), image.size()).adjusted(2, 2, -2, -2);
    QPair<int, int> ink{-1, -1};
    for (int x = inside.left(); x <= inside.right(); ++x)
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                if (ink.first < 0)
                    ink.first = x;
                ink.second = x;
                break;
            }
    return ink;
}

// The cell's text as the user sees it: drawn whole within the text line. A text that the line edit
// scrolls shows fewer columns of ink than its width. (A failure here ends only this function.)
void verifyShownWhole(QLineEdit* cell) {
    const QRect line = textLine(cell);
    const int width = cell->fontMetrics().horizontalAdvance(cell->text());
    QVERIFY2(
        width + 1 <= line.width(),
        qPrintable(
            QStringLiteral("\"%1\" needs %2 pixels, the cell has %3").arg(cell->text()).arg(width).arg(line.width())));
    const auto [left, right] = inkColumns(cell);
    QVERIFY(left >= line.left() - 1 && right <= line.right() + 1);
    QVERIFY2(
        right - left + 1 >= width - 3,
        qPrintable(
            QStringLiteral("\"%1\" shows %2 of its %3 pixels").arg(cell->text()).arg(right - left + 1).arg(width)));
}

// The cell's text as the user sees it when it is too long for the line: its leading characters
// and an ellipsis, drawn exactly as a cell holding that shorter text draws it. (A failure here
// ends only this function.)
void verifyShowsItsStart(QLineEdit* cell) {
    const QRect line = textLine(cell);
    QVERIFY(cell->fontMetrics().horizontalAdvance(cell->text()) + 1 > line.width());
    const QString shown = cell->fontMetrics().elidedText(cell->text(), Qt::ElideRight, line.width() - 1);
    QVERIFY(shown.endsWith(QChar(0x2026)));
    QVERIFY(shown.size() >= 2 && cell->text().startsWith(shown.chopped(1)));
    QLineEdit reference;
    reference.setStyle(cell->style());
    reference.setGeometry(cell->geometry());
    reference.setPalette(cell->palette());
    reference.setFont(cell->font());
    reference.setAlignment(cell->alignment());
    reference.setReadOnly(true);
    reference.setText(shown);
    QCOMPARE(cell->grab().toImage().convertToFormat(QImage::Format_RGB32),
             reference.grab().toImage().convertToFormat(QImage::Format_RGB32));
    const auto [left, right] = inkColumns(cell);
    QVERIFY(left >= line.left() - 1 && right <= line.right() + 1);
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

    // Every total that typing can reach shows whole in its cell, with the machine's own font; so
    // do the largest numbers a file can bring, where the cell finds a font that fits them.
    void totalsShowWhole_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("rows");   // January's rows 1 to this hold the amount
        QTest::addColumn<int>("months"); // and so do the months 1 to this
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        QTest::newRow("six digits") << "999999" << 1 << 1 << "999999"
                                    << "999999";
        QTest::newRow("seven digits") << "999999" << 4 << 1 << "3999996"
                                      << "3999996";
        QTest::newRow("largest month") << "999999" << 24 << 1 << "23999976"
                                       << "23999976";
        QTest::newRow("largest year") << "999999" << 24 << 12 << "23999976"
                                      << "287999712";
        QTest::newRow("ones") << "111111" << 24 << 12 << "2666664"
                              << "31999968";
        QTest::newRow("from a file: highest") << "99999999999" << 1 << 1 << "2147483647"
                                              << "2147483647";
        QTest::newRow("from a file: lowest") << "-99999999999" << 1 << 1 << "-2147483648"
                                             << "-2147483648";
    }
    void totalsShowWhole() {
        QFETCH(QString, amount);
        QFETCH(int, rows);
        QFETCH(int, months);
        QFETCH(QString, month);
        QFETCH(QString, year);
        TestEnv env;
        useAccount1();
        QMap<int, QString> fields;
        for (int m = 1; m <= months; ++m)
            for (int r = 1; r <= rows; ++r)
                fields[24 * (m - 1) + r] = amount;
        TestFiles::writeAll(ledgerFile(env), ledgerBytes(fields));
        Income1* sheet = Income1Instance();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        for (int m = 1; m <= months; ++m) {
            QCOMPARE(sheet->SumCell(m)->text(), month);
            verifyShownWhole(sheet->SumCell(m));
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(sheet->AnnualCell(1)->text(), year);
        verifyShownWhole(sheet->AnnualCell(1));
        if (QTest::currentTestFailed())
            return;
        // Back to a short total, back to the cell's own font.
        sheet->NormalCell(1)->setText(QStringLiteral("7"));
        if (rows == 1)
            QCOMPARE(sheet->SumCell(1)->font(), sheet->NormalCell(1)->font());
        verifyShownWhole(sheet->SumCell(1));
        QCOMPARE(env.finish(), QString());
    }

    // A number that cannot fit even in the narrowest font the cell takes (here in a large font)
    // shows its leading digits and an ellipsis, never a different number; the total is unchanged.
    void overlongTotalShowsItsStart_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("total");
        QTest::newRow("highest") << "99999999999"
                                 << "2147483647";
        QTest::newRow("lowest") << "-99999999999"
                                << "-2147483648";
    }
    void overlongTotalShowsItsStart() {
        QFETCH(QString, amount);
        QFETCH(QString, total);
        TestEnv env;
        useAccount1();
        Income1* sheet = Income1Instance();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QLineEdit* cell = sheet->SumCell(1);
        QFont large = cell->font();
        large.setPixelSize(30);
        cell->setFont(large);
        sheet->NormalCell(1)->setText(amount);
        QCOMPARE(cell->text(), total);
        verifyShowsItsStart(cell);
        QCOMPARE(sheet->AnnualCell(1)->text(), total);
        QCOMPARE(env.finish(), QString());
    }

    // A total too wide for its cell takes the narrow face of the cell's font, then smaller sizes
    // down to three quarters of the font's size, and only then an ellipsis. Here the font has 20
    // pixels and the cell's text line is as wide as seven digits need at 15 pixels: they show
    // whole at 15 pixels; eight digits show their start and an ellipsis, in the narrow face at
    // 20 pixels.
    void smallestTotalFont() {
        TestEnv env;
        useAccount1();
        Income1* sheet = Income1Instance();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QLineEdit* cell = sheet->SumCell(1);
        QFont own = cell->font();
        own.setPixelSize(20);
        cell->setFont(own);
        QFont narrow = own;
        narrow.setStretch(QFont::Condensed);
        QFont at15 = narrow, at16 = narrow;
        at15.setPixelSize(15);
        at16.setPixelSize(16);
        const QString seven = QStringLiteral("1111111");
        const int room = QFontMetrics(at15).horizontalAdvance(seven) + 1;
        QVERIFY(QFontMetrics(at16).horizontalAdvance(seven) + 1 > room);
        cell->resize(cell->width() + room - textLine(cell).width(), cell->height());
        QCOMPARE(textLine(cell).width(), room);

        sheet->NormalCell(1)->setText(seven);
        QCOMPARE(cell->text(), seven);
        QCOMPARE(QFontInfo(cell->font()).pixelSize(), 15);
        QCOMPARE(cell->font().stretch(), int(QFont::Condensed));
        verifyShownWhole(cell);
        if (QTest::currentTestFailed())
            return;

        sheet->NormalCell(1)->setText(seven + u'1');
        QCOMPARE(cell->text(), seven + u'1');
        QCOMPARE(QFontInfo(cell->font()).pixelSize(), 20);
        QCOMPARE(cell->font().stretch(), int(QFont::Condensed));
        verifyShowsItsStart(cell);
        QCOMPARE(env.finish(), QString());
    }
};

DOMIVO_TEST(TestLedgerTotals)
#include "tst_LedgerTotals.moc"
