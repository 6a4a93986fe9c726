/*
 * Tests the ledger sheets that the Control Window opens. They check that amount cells accept at
 * most six digits, whether typed or pasted, and that text loaded from a file survives editing.
 * They also check that long labels are saved whole, which sheet each button opens and where it is
 * placed, the grid geometry, reopening, independent sheets, saving on quit, and a sheet built
 * while sheets are closing. Each slot makes its own TestEnv, starts the Control Window through
 * getPrefs and CPInstance, drives the widgets with QTest, and ends by requiring env.finish() to
 * return an empty string. A sheet file is 325 tab-joined fields, passed through
 * TestFiles::scramble both when it is written and when it is read back.
 */
#include "TestEnv.h"
#include "TestMain.h"

#include "control/CP.h"
#include "core/Globals.h"
#include "platform/Menus.h"
#include "sheets/LedgerSheets.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// The account and years of a first start: account 1, years from the fixed clock (2026 to 2030).
CP* startControlWindow() {
    // Preferences are read before the Control Window instance is fetched, and every test calls
    // this before it touches a sheet or a sheet file.
    getPrefs();
    return CPInstance();
}

// The account number 1 is fixed in the path; for example, ledgerFile(env, false, "2027") gives the
// prefs folder followed by "/Domivo/1/Expense/2027".
QString ledgerFile(const TestEnv& env, bool income, const QString& year) {
    return env.prefsFolder() + QStringLiteral("/Domivo/1/") +
           (income ? QStringLiteral("Income/") : QStringLiteral("Expense/")) + year;
}

// The fields of a sheet file. Read them with value(): a file cut short then fails the comparison
// instead of reading beyond the list.
QStringList fieldsOf(const QString& path) {
    // The same scramble call that the writers apply is applied to the bytes read back, and
    // splitting a full file on TAB yields 325 fields, where field n is at index n - 1.
    return QString::fromUtf8(TestFiles::scramble(TestFiles::readAll(path))).split(u'\t');
}

void typeInto(QLineEdit* cell, const QString& text) {
    cell->setFocus();
    // ASCII characters go through keyClick. Other characters are sent as Key_unknown events that
    // carry the character as text, so the cell's input checks see exactly that character.
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(cell, char(c.unicode()));
        else // keys that no Latin keyboard has
            QTest::sendKeyEvent(QTest::Click, cell, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void closeSheet(AppWindow* sheet) {
    // Closing can schedule the window's deletion, so pending deferred deletes are run before the
    // caller checks pointers, flags, the registry or the saved file.
    sheet->close();
    processDeferredDeletes();
}

} // namespace

class TestLedgerSheet : public QObject {
    Q_OBJECT
private slots:
    // Amount cells take at most six digits and nothing else.
    void typedAmounts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Each row gives what is typed key by key into amount cell 100 of a fresh Income1 sheet,
        // and what that cell must then hold.
        QTest::newRow("six digits") << "123456"
                                    << "123456";
        QTest::newRow("seventh digit refused") << "1234567"
                                               << "123456";
        QTest::newRow("letters dropped") << "12a3"
                                         << "123";
        QTest::newRow("sign dropped") << "-5"
                                      << "5";
        QTest::newRow("plus dropped") << "+5"
                                      << "5";
        QTest::newRow("decimal point dropped") << "1.5"
                                               << "15";
        QTest::newRow("blanks dropped") << " 7 "
                                        << "7";
        // Two non-ASCII digit characters, sent through the Key_unknown path, must leave the cell
        // empty.
        QTest::newRow("other digits refused") << QStringLiteral("\u0661\u0662") << "";
    }
    void typedAmounts() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        TestEnv env;
        startControlWindow();
        // The sheet is fetched directly, without clicking its button in the Control Window.
        Income1* sheet = Income1Instance();
        typeInto(sheet->NormalCell(100), typed);
        QCOMPARE(sheet->NormalCell(100)->text(), shown);
        QCOMPARE(env.finish(), QString());
    }

    void pastedAmounts_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("after");
        // Each row gives the cell's text before the paste, the clipboard text, and the text
        // required after pasting at the end of the cell.
        QTest::newRow("digits") << ""
                                << "4711"
                                << "4711";
        QTest::newRow("appended up to six") << "12"
                                            << "3456"
                                            << "123456";
        QTest::newRow("seven digits refused") << ""
                                              << "1234567"
                                              << "";
        // A paste is taken whole or not at all: "12" plus "34567" would make seven digits, so
        // nothing is added and "12" stays.
        QTest::newRow("too long with what is there") << "12"
                                                     << "34567"
                                                     << "12";
        QTest::newRow("letters refused") << "5"
                                         << "1a"
                                         << "5";
        QTest::newRow("negative refused") << ""
                                          << "-300"
                                          << "";
        QTest::newRow("fraction refused") << ""
                                          << "2.5"
                                          << "";
        QTest::newRow("TAB refused") << ""
                                     << "1\t2"
                                     << "";
        QTest::newRow("line break refused") << ""
                                            << "12\n"
                                            << "";
    }
    void pastedAmounts() {
        QFETCH(QString, before);
        QFETCH(QString, clipboard);
        QFETCH(QString, after);
        TestEnv env;
        startControlWindow();
        Expense4* sheet = Expense4Instance();
        QLineEdit* cell = sheet->NormalCell(200);
        cell->setText(before);
        cell->setFocus();
        // The cursor goes to the end without selecting, so the paste appends instead of replacing.
        cell->end(false);
        QGuiApplication::clipboard()->setText(clipboard);
        cell->paste();
        QCOMPARE(cell->text(), after);
        // Cell 200 lies in month 9, because months hold 24 cells each (193 to 216 is month 9), so
        // that month's total follows the cell; an empty cell totals "0".
        QCOMPARE(sheet->SumCell(9)->text(), after.isEmpty() ? QStringLiteral("0") : after);
        QCOMPARE(env.finish(), QString());
    }

    // Whatever an amount cell holds (a file written elsewhere can hold anything), typing and
    // pasting add no non-digit and no seventh digit, deleting always works, and a text that nobody
    // edits stays as the file has it. Steps: "type:..." types keys, "paste:..." pastes, "home",
    // "back" (Backspace), "del" (Delete), "all" (select all) and "undo" are keys.
    void editsOverLoadedAmounts_data() {
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("shown");
        // 50000 characters is above QLineEdit's default maximum length of 32767, so this row also
        // checks that the loaded text is not cut to that limit.
        const QString longText(50000, u'x');
        QTest::newRow("letters kept") << "abc" << QStringList{} << "abc";
        QTest::newRow("digit typed, letter refused") << "abc" << QStringList{"type:9x"} << "abc9";
        QTest::newRow("letter pasted") << "abc" << QStringList{"paste:x1"} << "abc";
        QTest::newRow("digits pasted") << "abc" << QStringList{"paste:12"} << "abc12";
        QTest::newRow("backspace") << "abc" << QStringList{"back"} << "ab";
        QTest::newRow("delete at the start") << "abc" << QStringList{"home", "del"} << "bc";
        QTest::newRow("replaced by digits") << "abc" << QStringList{"all", "type:12"} << "12";
        QTest::newRow("replaced by a letter") << "abc" << QStringList{"all", "type:x"} << "abc";
        // In "-5" with the cursor at the start, typing "-1" drops the "-" and keeps the "1",
        // giving "1-5".
        QTest::newRow("second sign refused") << "-5" << QStringList{"home", "type:-1"} << "1-5";
        QTest::newRow("seventh digit among letters") << "12a3456" << QStringList{"type:7", "paste:7"} << "12a3456";
        QTest::newRow("seven digits kept") << "1234567" << QStringList{} << "1234567";
        QTest::newRow("eighth digit refused") << "1234567" << QStringList{"type:8", "paste:9"} << "1234567";
        // "1234567" loses its last digit to Backspace, giving "123456", and then a typed 9 would
        // make seven digits, so it is refused.
        QTest::newRow("seven digits shortened") << "1234567" << QStringList{"back", "type:9"} << "123456";
        QTest::newRow("long number shortened") << "12345678a" << QStringList{"back", "back"} << "1234567";
        QTest::newRow("seven digits pasted over") << "1234567" << QStringList{"all", "paste:7654321"} << "1234567";
        QTest::newRow("deleted, then typed") << "a1b" << QStringList{"back", "back", "back", "type:5x"} << "5";
        // Undo restores "abc" exactly as the file had it, and the x typed afterwards is still
        // refused.
        QTest::newRow("undo back to the file's text") << "abc" << QStringList{"back", "undo", "type:x"} << "abc";
        QTest::newRow("beyond the line edit's default length")
            << longText << QStringList{"type:1x", "home", "del"} << longText.mid(1) + u'1';
    }
    void editsOverLoadedAmounts() {
        QFETCH(QString, loaded);
        QFETCH(QStringList, steps);
        QFETCH(QString, shown);
        TestEnv env;
        const QString path = ledgerFile(env, true, QStringLiteral("2026"));
        // 325 empty fields; index 99 is field 100, which the sheet shows in NormalCell(100).
        QStringList stored(325);
        stored[99] = loaded;
        TestFiles::writeAll(path, TestFiles::scramble(stored.join(u'\t').toUtf8()));
        startControlWindow();
        Income1* sheet = Income1Instance();
        QLineEdit* cell = sheet->NormalCell(100);
        QCOMPARE(cell->text(), loaded);
        cell->setFocus();
        // End moves the cursor behind the loaded text, so "type:" steps append to it.
        QTest::keyClick(cell, Qt::Key_End);
        for (const QString& step : steps) {
            if (step.startsWith(QLatin1String("type:"))) {
                QTest::keyClicks(cell, step.mid(5));
            } else if (step.startsWith(QLatin1String("paste:"))) {
                QGuiApplication::clipboard()->setText(step.mid(6));
                QTest::keySequence(cell, QKeySequence::Paste);
            } else if (step == QLatin1String("home")) {
                QTest::keyClick(cell, Qt::Key_Home);
            } else if (step == QLatin1String("back")) {
                QTest::keyClick(cell, Qt::Key_Backspace);
            } else if (step == QLatin1String("del")) {
                QTest::keyClick(cell, Qt::Key_Delete);
            } else if (step == QLatin1String("all")) {
                QTest::keySequence(cell, QKeySequence::SelectAll);
            } else {
                // Any step that matches no other keyword must be "undo"; an unknown step fails the
                // test here.
                QCOMPARE(step, QStringLiteral("undo"));
                QTest::keySequence(cell, QKeySequence::Undo);
            }
        }
        QCOMPARE(cell->text(), shown);
        closeSheet(sheet);
        // Closing wrote the file, and field 100 must hold exactly what the cell showed.
        QCOMPARE(fieldsOf(path).value(99), shown);
        QCOMPARE(env.finish(), QString());
    }

    // Row labels and amounts of any length that a file brings come back whole, what the user pastes
    // and types into a label is kept, and closing the sheet writes it all. Field n is amount n (1 to
    // 288) or label n - 288.
    void longTexts_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("fromFile"); // else pasted into an empty field, then one key typed
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("saved");
        // 100000 characters of label text, far beyond the width of any cell.
        QString label(100000, u'L');
        for (qsizetype i = 0; i < label.size(); i += 1000)
            label[i] = QChar(char16_t(u'0' + i / 1000 % 10)); // a shifted or cut copy shows
        // Field 289 is label 1 and field 312 is label 24, the last label.
        QTest::newRow("label from a file") << 289 << true << label << label;
        QTest::newRow("last label from a file") << 312 << true << label << label;
        QTest::newRow("amount from a file") << 1 << true << label << label;
        // 999 characters are pasted into an empty label, and then the typed z must be kept after
        // them.
        QTest::newRow("label pasted") << 300 << false << label.left(999) << label.left(999) + u'z';
    }
    void longTexts() {
        QFETCH(int, n);
        QFETCH(bool, fromFile);
        QFETCH(QString, text);
        QFETCH(QString, saved);
        TestEnv env;
        const QString path = ledgerFile(env, false, QStringLiteral("2026"));
        if (fromFile) {
            QStringList stored(325);
            // Only the field under test is filled; the other 324 fields stay empty.
            stored[n - 1] = text;
            TestFiles::writeAll(path, TestFiles::scramble(stored.join(u'\t').toUtf8()));
        }
        startControlWindow();
        Expense1* sheet = Expense1Instance();
        // Fields 1 to 288 map to amount cells, and 289 and above map to ParameterCell(n - 288).
        QLineEdit* field = n <= 288 ? sheet->NormalCell(n) : sheet->ParameterCell(n - 288);
        if (fromFile) {
            QCOMPARE(field->text(), text);
        } else {
            QGuiApplication::clipboard()->setText(text);
            field->setFocus();
            QTest::keySequence(field, QKeySequence::Paste);
            QTest::keyClick(field, Qt::Key_Z);
        }
        closeSheet(sheet);
        QCOMPARE(fieldsOf(path).value(n - 1), saved);
        QCOMPARE(env.finish(), QString());
    }

    // Each button opens its own sheet below the Control Window, titled with account and year;
    // closing it clears the button and the open flag and saves its file.
    void buttonOpensItsSheet_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("income");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("title");
        // For y = 3, button RB4 opens Income3 titled "Account 1: Income 2028", and button RB9
        // opens Expense3 with the same year.
        for (int y = 1; y <= 5; ++y) {
            const QString label = QString::number(2025 + y);
            QTest::addRow("RB%d", 1 + y) << 1 + y << QStringLiteral("Income%1").arg(y) << true << y
                                         << QStringLiteral("Account 1: Income ") + label;
            QTest::addRow("RB%d", 6 + y) << 6 + y << QStringLiteral("Expense%1").arg(y) << false << y
                                         << QStringLiteral("Account 1: Expense ") + label;
        }
    }
    void buttonOpensItsSheet() {
        QFETCH(int, button);
        QFETCH(QString, className);
        QFETCH(bool, income);
        QFETCH(int, year);
        QFETCH(QString, title);
        TestEnv env;
        CP* cp = startControlWindow();
        // The Control Window is moved first, so the position check cannot pass merely because both
        // windows sit at a default origin.
        cp->setGeometry(cp->geometry().translated(33, 7));
        // A real mouse click at a point inside the radio button, rather than a call to click().
        QTest::mouseClick(cp->RB(button), Qt::LeftButton, {}, QPoint(6, 10));

        LedgerSheet* sheet = OpenLedger(income, year);
        QVERIFY(sheet);
        QCOMPARE(QString::fromLatin1(sheet->metaObject()->className()), className);
        QCOMPARE(sheet->windowTitle(), title);
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->Left(), cp->Left());
        // The sheet is placed 62 pixels below the Control Window's menu bar, aligned on its left
        // edge.
        QCOMPARE(sheet->Top(), cp->Top() + cp->menuBarHeight() + 62);
        QVERIFY(cp->RB(button)->isChecked());
        QVERIFY(SheetOpenFlag(income, year));
        // The registry holds two windows: the Control Window and this one sheet.
        QCOMPARE(WindowRegistry::all().size(), 2);

        closeSheet(sheet);
        QVERIFY(!cp->RB(button)->isChecked());
        QVERIFY(!SheetOpenFlag(income, year));
        QVERIFY(!OpenLedger(income, year));
        // The saved file is named after the year label, 2025 + year.
        QVERIFY(QFileInfo(ledgerFile(env, income, QString::number(2025 + year))).isFile());
        QCOMPARE(env.finish(), QString());
    }

    // Size, cell positions and the control-set accessors.
    void gridLayout() {
        TestEnv env;
        CP* cp = startControlWindow();
        cp->RB2()->click();
        Income1* sheet = openWindow<Income1>();
        QVERIFY(sheet);
        // The content area is 1000 by 663, the window cannot be resized, and its height adds the
        // menu bar.
        QCOMPARE(sheet->content()->size(), QSize(1000, 663));
        QCOMPARE(sheet->minimumSize(), sheet->maximumSize());
        QCOMPARE(sheet->size(), QSize(1000, 663 + sheet->menuBarHeight()));

        // Cells are 55 by 22 and 24 rows run down from y 40, so row 24 sits at 40 + 23 * 22 = 546
        // and cell 25 starts the next column at x 375.
        QCOMPARE(sheet->NormalCell(1)->geometry(), QRect(320, 40, 55, 22));
        QCOMPARE(sheet->NormalCell(24)->geometry(), QRect(320, 546, 55, 22));
        QCOMPARE(sheet->NormalCell(25)->geometry(), QRect(375, 40, 55, 22));
        // Cell 288 is row 24 of column 12: x = 320 + 11 * 55 = 925.
        QCOMPARE(sheet->NormalCell(288)->geometry(), QRect(925, 546, 55, 22));
        // The month sums form a row directly under row 24 (546 + 22 = 568), and the annual cell
        // below them is 90 pixels wide.
        QCOMPARE(sheet->SumCell(1)->geometry(), QRect(320, 568, 55, 22));
        QCOMPARE(sheet->SumCell(12)->geometry(), QRect(925, 568, 55, 22));
        QCOMPARE(sheet->AnnualCell(1)->geometry(), QRect(320, 590, 90, 22));
        // Row labels are 300 pixels wide at x 20, aligned with the amount rows.
        QCOMPARE(sheet->ParameterCell(1)->geometry(), QRect(20, 40, 300, 22));
        QCOMPARE(sheet->ParameterCell(24)->geometry(), QRect(20, 546, 300, 22));
        QCOMPARE(sheet->MonthCell(1)->geometry().topLeft(), QPoint(320, 18));
        QCOMPARE(sheet->MonthCell(12)->text(), QStringLiteral("Dec"));
        QCOMPARE(sheet->MonthSumLabel(1)->text(), QStringLiteral("Month Sum"));
        QCOMPARE(sheet->AnnualSumLabel(1)->text(), QStringLiteral("Annual Sum"));
        QCOMPARE(sheet->Screenshot()->geometry(), QRect(803, 629, 147, 20));
        QVERIFY(sheet->SumCell(1)->isReadOnly());
        QVERIFY(sheet->AnnualCell(1)->isReadOnly());
        QVERIFY(!sheet->NormalCell(1)->isReadOnly());
        for (QLineEdit* cell : sheet->content()->findChildren<QLineEdit*>())
            QVERIFY(QRect(0, 0, 1000, 663).contains(cell->geometry()));

        // Each accessor returns null for an index outside its range instead of failing;
        // AnnualCell, MonthSumLabel and AnnualSumLabel accept only index 1.
        const QList<QWidget*> missing{sheet->NormalCell(0),    sheet->NormalCell(289),   sheet->NormalCell(-1),
                                      sheet->SumCell(0),       sheet->SumCell(13),       sheet->AnnualCell(0),
                                      sheet->AnnualCell(2),    sheet->ParameterCell(0),  sheet->ParameterCell(25),
                                      sheet->MonthCell(0),     sheet->MonthCell(13),     sheet->MonthSumLabel(0),
                                      sheet->MonthSumLabel(2), sheet->AnnualSumLabel(0), sheet->AnnualSumLabel(2)};
        for (QWidget* w : missing)
            QCOMPARE(w, nullptr);
        // RB(0) and RB(12) must also be null.
        QCOMPARE(cp->RB(0), nullptr);
        QCOMPARE(cp->RB(12), nullptr);
        QCOMPARE(env.finish(), QString());
    }

    // A second click brings the same window back without reading the file again.
    void secondClickKeepsTheWindow() {
        TestEnv env;
        CP* cp = startControlWindow();
        cp->RB2()->click();
        Income1* sheet = openWindow<Income1>();
        // Cell 5 now holds "77" in the open sheet only; nothing has been saved yet.
        typeInto(sheet->NormalCell(5), QStringLiteral("77"));
        // A file appearing meanwhile must not be read into the open sheet.
        QStringList other(325);
        other[4] = QStringLiteral("11");
        TestFiles::writeAll(ledgerFile(env, true, QStringLiteral("2026")),
                            TestFiles::scramble(other.join(u'\t').toUtf8()));

        // Selecting RB7 opens Expense1, which is why the registry later counts three windows.
        cp->RB7()->click();
        // The title is changed so that the second click must be shown to set it back.
        sheet->setWindowTitle(QStringLiteral("changed"));
        cp->RB2()->click();
        QCOMPARE(openWindow<Income1>(), sheet);
        QCOMPARE(sheet->NormalCell(5)->text(), QStringLiteral("77"));
        // An annual total of 77 rather than 11 or 88 shows that the file written meanwhile was not
        // read.
        QCOMPARE(sheet->AnnualCell(1)->text(), QStringLiteral("77"));
        QCOMPARE(sheet->windowTitle(), QStringLiteral("Account 1: Income 2026"));
        QCOMPARE(WindowRegistry::all().size(), 3);
        QVERIFY(cp->RB2()->isChecked());
        QVERIFY(!cp->RB7()->isChecked());
        QCOMPARE(env.finish(), QString());
    }

    // Closing a sheet whose button is not the selected one changes no other button or flag;
    // reopening builds a new window that reads what was saved.
    void reopenReadsWhatWasSaved() {
        TestEnv env;
        CP* cp = startControlWindow();
        cp->RB4()->click();
        // A QPointer turns null when the window is deleted, which the test uses to see that
        // closing destroyed it.
        QPointer<Income3> first = openWindow<Income3>();
        typeInto(first->NormalCell(30), QStringLiteral("4200"));
        typeInto(first->ParameterCell(6), QStringLiteral("Interest"));
        // Another button is selected first, so closing Income3 happens while its own button is not
        // the selected one.
        cp->RB7()->click();

        closeSheet(first);
        QVERIFY(first.isNull());
        QVERIFY(!Income3Open);
        QVERIFY(Expense1Open);
        QVERIFY(cp->RB7()->isChecked());
        QVERIFY(!cp->RB4()->isChecked());

        cp->RB4()->click();
        Income3* second = openWindow<Income3>();
        QVERIFY(second);
        QCOMPARE(second->NormalCell(30)->text(), QStringLiteral("4200"));
        QCOMPARE(second->ParameterCell(6)->text(), QStringLiteral("Interest"));
        // Cell 30 is in month 2 (cells 25 to 48), so the reopened sheet recomputes SumCell(2) from
        // the saved value.
        QCOMPARE(second->SumCell(2)->text(), QStringLiteral("4200"));
        QCOMPARE(second->AnnualCell(1)->text(), QStringLiteral("4200"));
        QVERIFY(Income3Open);
        QVERIFY(cp->RB4()->isChecked());
        QCOMPARE(env.finish(), QString());
    }

    // Two sheets open together keep their own cells, labels and totals, and closing one saves only
    // its own file.
    void sheetsAreIndependent() {
        TestEnv env;
        CP* cp = startControlWindow();
        cp->RB2()->click();
        cp->RB8()->click();
        Income1* income = openWindow<Income1>();
        Expense2* expense = openWindow<Expense2>();
        typeInto(income->NormalCell(1), QStringLiteral("500"));
        typeInto(expense->NormalCell(1), QStringLiteral("70"));
        typeInto(expense->ParameterCell(1), QStringLiteral("Food"));
        QCOMPARE(income->AnnualCell(1)->text(), QStringLiteral("500"));
        QCOMPARE(expense->AnnualCell(1)->text(), QStringLiteral("70"));
        QCOMPARE(income->ParameterCell(1)->text(), QString());

        closeSheet(expense);
        // Expense2 belongs to the second year, 2027, and amount cell 1 is field 1.
        QCOMPARE(fieldsOf(ledgerFile(env, false, QStringLiteral("2027"))).value(0), QStringLiteral("70"));
        // Income1 is still open, so its file has not been written.
        QVERIFY(!QFileInfo::exists(ledgerFile(env, true, QStringLiteral("2026"))));
        QCOMPARE(income->NormalCell(1)->text(), QStringLiteral("500"));
        QCOMPARE(env.finish(), QString());
    }

    // Quitting with two sheets open saves both, and leaves no window behind.
    void quitSavesOpenSheets() {
        TestEnv env;
        CP* cp = startControlWindow();
        cp->RB3()->click();
        cp->RB10()->click();
        // RB3 opens Income2 for 2027 and RB10 opens Expense4 for 2029.
        typeInto(openWindow<Income2>()->NormalCell(2), QStringLiteral("1500"));
        typeInto(openWindow<Expense4>()->NormalCell(288), QStringLiteral("99"));

        // Deferred deletes are run after quitting, so the registry check sees the windows actually
        // gone.
        Quit::quitApplication();
        processDeferredDeletes();
        QVERIFY(Quit::hasQuit());
        QVERIFY(WindowRegistry::all().isEmpty());
        const QStringList income = fieldsOf(ledgerFile(env, true, QStringLiteral("2027")));
        const QStringList expense = fieldsOf(ledgerFile(env, false, QStringLiteral("2029")));
        QCOMPARE(income.value(1), QStringLiteral("1500"));
        // Index 324 is field 325, which holds the annual total, here 1500 from the single amount.
        QCOMPARE(income.value(324), QStringLiteral("1500"));
        // Index 287 is amount cell 288, the last cell of December.
        QCOMPARE(expense.value(287), QStringLiteral("99"));
        QCOMPARE(expense.value(324), QStringLiteral("99"));
        QVERIFY(!Income2Open);
        QVERIFY(!Expense4Open);
        QCOMPARE(env.finish(), QString());
    }

    // A sheet created while the open sheets are being closed stays empty and saves nothing.
    void createdWhileClosingSheets() {
        TestEnv env;
        startControlWindow();
        const QString path = ledgerFile(env, true, QStringLiteral("2026"));
        QStringList stored(325);
        stored[0] = QStringLiteral("321");
        const QByteArray bytes = TestFiles::scramble(stored.join(u'\t').toUtf8());
        TestFiles::writeAll(path, bytes);

        // The flag is raised before the sheet is created, so the instance is built in the closing
        // state and gets no cells at all.
        ClosingSheets = true;
        Income1* sheet = Income1Instance();
        QCOMPARE(sheet->NormalCell(1), nullptr);
        QCOMPARE(sheet->AnnualCell(1), nullptr);
        QVERIFY(sheet->content()->findChildren<QLineEdit*>().isEmpty());
        QVERIFY(!Income1Open);
        // Recalculate and close are still called on the cell-less sheet, and the file afterwards
        // must match the bytes written before it, byte for byte.
        sheet->Recalculate();
        closeSheet(sheet);
        // The flag is lowered again before the final checks and the end of the test.
        ClosingSheets = false;

        QCOMPARE(TestFiles::readAll(path), bytes);
        QVERIFY(!Income1Open);
        QCOMPARE(env.finish(), QString());
    }
};

DOMIVO_TEST(TestLedgerSheet)
#include "tst_LedgerSheet.moc"
