/*
 * Checks the AccountRows list model, whose rows follow the last total given to setTotal, held
 * between 0 and 1,000,000 rows, with row i showing the text of i + 1. One data-driven test feeds a
 * series of totals to a fresh model and compares the row count, the insert and remove signals a
 * view would see, and the first and last row texts. Another checks that the model's own match
 * gives the same rows, in the same order, as Qt's generic row-by-row match for the same start,
 * text, flags and hit limit.
 */
#include "TestMain.h"

#include "control/AccountRows.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

// Lets the data table keep match flags as a column and QFETCH read them back.
Q_DECLARE_METATYPE(Qt::MatchFlags)

namespace {
// The two ends of int32_t check that totals are held to the row bound from above and to zero from
// below.
constexpr int32_t MaxInt32 = std::numeric_limits<int32_t>::max();
constexpr int32_t MinInt32 = std::numeric_limits<int32_t>::min();

// Row numbers in the order the search returned them, so QCOMPARE checks that order and prints
// plain numbers on failure.
QList<int> rowsOf(const QModelIndexList& found) {
    QList<int> rows;
    for (const QModelIndex& index : found)
        rows << index.row();
    return rows;
}
} // namespace

class TestAccountRows : public QObject {
    Q_OBJECT
private slots:
    // The rows follow the count, up to the list's bound, through every change a view sees.
    void rowsFollowTheCount_data() {
        // Each total is passed to setTotal in turn on one model; rows and last are what the model
        // must show after the final call.
        QTest::addColumn<QList<int32_t>>("totals");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("last");
        QTest::newRow("none") << QList<int32_t>{0} << 0 << QString();
        QTest::newRow("negative") << QList<int32_t>{-5} << 0 << QString();
        QTest::newRow("lowest integer") << QList<int32_t>{MinInt32} << 0 << QString();
        QTest::newRow("one") << QList<int32_t>{1} << 1 << "1";
        QTest::newRow("three, then two added") << QList<int32_t>{3, 4, 5} << 5 << "5";
        QTest::newRow("up to the bound") << QList<int32_t>{999999, 1000000} << 1000000 << "1000000";
        QTest::newRow("past the bound") << QList<int32_t>{1000000, 1000001} << 1000000 << "1000000";
        QTest::newRow("integer limit") << QList<int32_t>{MaxInt32} << 1000000 << "1000000";
        // MaxInt32 gives 1,000,000 rows, 7 shrinks to 7, -1 empties the model, and 2 grows it
        // again to rows "1" and "2".
        QTest::newRow("fewer again") << QList<int32_t>{MaxInt32, 7, -1, 2} << 2 << "2";
        QTest::newRow("short list, up and down") << QList<int32_t>{3, 9, 4, 0, 6} << 6 << "6";
    }
    void rowsFollowTheCount() {
        QFETCH(QList<int32_t>, totals);
        QFETCH(int, rows);
        QFETCH(QString, last);
        AccountRows model;
        // Qt's own model checks read every row after each change: only for short lists.
        std::unique_ptr<QAbstractItemModelTester> tester;
        // Only short lists get the tester, because it reads every row after each change; "short
        // list, up and down" (largest 9) gets it, while the bounded cases skip it.
        if (*std::max_element(totals.begin(), totals.end()) <= 100)
            tester = std::make_unique<QAbstractItemModelTester>(&model,
                                                                QAbstractItemModelTester::FailureReportingMode::QtTest);
        // What a view is told adds up to the rows there are.
        int told = 0;
        // told is the sum of inserted minus removed rows, so after every change it must equal
        // rowCount, or a view would fall out of step.
        connect(&model, &QAbstractItemModel::rowsInserted, this,
                [&told](const QModelIndex&, int first, int last) { told += last - first + 1; });
        connect(&model, &QAbstractItemModel::rowsRemoved, this,
                [&told](const QModelIndex&, int first, int last) { told -= last - first + 1; });
        for (int32_t total : totals)
            model.setTotal(total);
        QCOMPARE(model.rowCount(), rows);
        QCOMPARE(told, rows);
        if (rows > 0) {
            QCOMPARE(model.index(0).data().toString(), QStringLiteral("1"));
            QCOMPARE(model.index(rows - 1).data(Qt::EditRole).toString(), last);
        }
        // One row past the last, and an invalid index, must give no data at all.
        QVERIFY(!model.index(rows).data().isValid());
        QVERIFY(!model.data(QModelIndex()).isValid());
    }

    // A search answered from the text finds what a pass over the rows finds.
    void searchAsOverTheRows_data() {
        QTest::addColumn<int32_t>("total");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Qt::MatchFlags>("flags");
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("hits");
        // A fixed-string, case-sensitive match; since row texts are plain ASCII digits, "01",
        // "+1", " 1" or "1 " must not find row 0 even though each reads as the number 1.
        const Qt::MatchFlags chooser = Qt::MatchFixedString | Qt::MatchCaseSensitive;
        const Qt::MatchFlags exact = Qt::MatchExactly;
        const Qt::MatchFlags loose = Qt::MatchFixedString;
        QTest::newRow("first") << 12 << "1" << chooser << 0 << 1;
        QTest::newRow("last") << 12 << "12" << chooser << 0 << 1;
        QTest::newRow("one past the last") << 12 << "13" << chooser << 0 << 1;
        QTest::newRow("zero") << 12 << "0" << chooser << 0 << 1;
        QTest::newRow("leading zero") << 12 << "01" << chooser << 0 << 1;
        QTest::newRow("plus sign") << 12 << "+1" << chooser << 0 << 1;
        QTest::newRow("minus sign") << 12 << "-1" << chooser << 0 << 1;
        QTest::newRow("blank before") << 12 << " 1" << chooser << 0 << 1;
        QTest::newRow("blank after") << 12 << "1 " << chooser << 0 << 1;
        QTest::newRow("empty") << 12 << "" << chooser << 0 << 1;
        QTest::newRow("letters") << 12 << "ab" << chooser << 0 << 1;
        // Digits of other scripts are not row texts, so these must find nothing here, just as the
        // generic pass finds nothing.
        QTest::newRow("another script's digit") << 12 << QString(QChar(0x0663)) << chooser << 0 << 1;
        QTest::newRow("fullwidth digit") << 12 << QString(QChar(0xFF13)) << chooser << 0 << 1;
        QTest::newRow("exactly") << 12 << "7" << exact << 0 << 1;
        QTest::newRow("without case") << 12 << "7" << loose << 0 << 1;
        // From row 5 without MatchWrap, "3" (row 2) lies behind the start and is not found; with
        // MatchWrap the search comes round to it.
        QTest::newRow("before the start") << 12 << "3" << chooser << 5 << 1;
        QTest::newRow("before the start, wrapping") << 12 << "3" << (chooser | Qt::MatchWrap) << 5 << 1;
        QTest::newRow("at the start") << 12 << "6" << chooser << 5 << 1;
        // Hit limits of zero and of -1, which asks for every hit.
        QTest::newRow("no hits asked") << 12 << "6" << chooser << 0 << 0;
        QTest::newRow("all hits asked") << 12 << "6" << chooser << 0 << -1;
        // Matching beyond the exact text: StartsWith "1" over 12 rows gives rows 0, 9, 10 and 11;
        // Contains "2" gives rows 1 and 11.
        QTest::newRow("starting with") << 12 << "1" << Qt::MatchFlags(Qt::MatchStartsWith) << 0 << -1;
        QTest::newRow("containing") << 12 << "2" << Qt::MatchFlags(Qt::MatchContains) << 0 << -1;
        QTest::newRow("no rows") << 0 << "1" << chooser << 0 << 1;
        // MaxInt32 is held to 1,000,000 rows, so "1000000" is the last row, while "1000001" and
        // numbers beyond any integer match nothing.
        QTest::newRow("the bound") << MaxInt32 << "1000000" << chooser << 0 << 1;
        QTest::newRow("past the bound") << MaxInt32 << "1000001" << chooser << 0 << 1;
        QTest::newRow("integer limit") << MaxInt32 << "2147483647" << chooser << 0 << 1;
        QTest::newRow("beyond any integer") << MaxInt32 << "99999999999999999999" << chooser << 0 << 1;
    }
    void searchAsOverTheRows() {
        QFETCH(int32_t, total);
        QFETCH(QString, text);
        QFETCH(Qt::MatchFlags, flags);
        QFETCH(int, startRow);
        QFETCH(int, hits);
        AccountRows model;
        model.setTotal(total);
        const QModelIndex start = model.index(startRow);
        const QModelIndexList found = model.match(start, Qt::DisplayRole, text, hits, flags);
        // The qualified call runs the base class's generic match, the pass that the model's
        // override must agree with.
        const QModelIndexList overTheRows = model.QAbstractListModel::match(start, Qt::DisplayRole, text, hits, flags);
        QCOMPARE(rowsOf(found), rowsOf(overTheRows));
    }
};

DOMIVO_TEST(TestAccountRows)
#include "tst_AccountRows.moc"
