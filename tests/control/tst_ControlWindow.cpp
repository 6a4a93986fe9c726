/*
 * Drives the Control Window returned by CPInstance with the globals it reads, AccountNum and the
 * five YearLabel values, and checks what a user sees and does. The tests cover its title and its
 * eleven radio-button captions, its fixed geometry and focus chain, and how wide captions push
 * later buttons to the right. They check that clicks, Tab, Shift+Tab and Space open the Account or
 * ledger sheets with a single button selected, and that closing writes the main data file and
 * quits even when the write fails. Each test sets the globals inside a fresh TestEnv before it
 * calls CPInstance, and passes only if env.finish() returns an empty string. The keyboard tests
 * focus the window on the X server and send real key presses through xdotool.
 */
#include "TestEnv.h"
#include "TestMain.h"

#include "control/CP.h"
#include "core/Globals.h"
#include "core/PasswordWindow.h"
#include "platform/Menus.h"
#include "platform/MsgBox.h"
#include "sheets/Account.h"
#include "sheets/LedgerSheets.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QProcess>
#include <QRadioButton>
#include <QTest>

namespace {

// The main data file that closing the Control Window writes.
QString prefsPath(const TestEnv& env) { return env.prefsFolder() + QStringLiteral("/domivo.txt"); }

// Sets all five year labels at once, so labels must hold at least five entries.
void setYears(const QStringList& labels) {
    for (int k = 1; k <= 5; ++k)
        YearLabel(k) = labels.at(k - 1);
}

// A control's rectangle in the coordinates of the window's content area.
QRect inContent(CP* cp, QWidget* control) {
    // Mapping to the content widget makes positions independent of the window frame and of the
    // group box each button sits in.
    return QRect(control->mapTo(cp->content(), QPoint(0, 0)), control->size());
}

// Keys pressed on the X server, as a user types them, into the window that has its focus.
bool pressKeys(const QStringList& keys) { return runXdotool(QStringList{QStringLiteral("key")} + keys); }

// How many of RB1 to RB11 are checked; the exclusive group allows at most one.
int checkedButtons(CP* cp) {
    int n = 0;
    for (int k = 1; k <= 11; ++k)
        n += cp->RB(k)->isChecked() ? 1 : 0;
    return n;
}
} // namespace

class TestControlWindow : public QObject {
    Q_OBJECT
private slots:
    void titleAndCaptions_data() {
        QTest::addColumn<int>("account");
        QTest::addColumn<QStringList>("yearLabels");
        QTest::addColumn<QString>("title");
        // Captions keep the last two characters of a label: "2016" gives "16", "été" gives "té",
        // and "7", "" and " 5" stay as they are.
        QTest::addColumn<QStringList>("shortYears"); // after "Inc. " on RB2-RB6 and "Exp. " on RB7-RB11

        QTest::newRow("four-digit years") << 1 << QStringList{"2016", "2017", "2018", "2019", "2020"}
                                          << "Account 1 Control Window" << QStringList{"16", "17", "18", "19", "20"};
        QTest::newRow("short, empty and odd labels")
            << 12 << QStringList{"7", "", "24", " 5", QStringLiteral("\u00e9t\u00e9")} << "Account 12 Control Window"
            << QStringList{"7", "", "24", " 5", QStringLiteral("t\u00e9")};
        // A character outside the Basic Multilingual Plane counts as one character.
        const QString face = QStringLiteral("\U0001F600");
        // "😀😀😀" keeps "😀😀", and "2😀" stays whole as two characters, though it is three UTF-16 code
        // units.
        QTest::newRow("characters beyond 16 bits")
            << 0 << QStringList{"2" + face, face + face + face, face, "x", "y"} << "Account 0 Control Window"
            << QStringList{"2" + face, face + face, face, "x", "y"};
        QTest::newRow("negative account") << -3 << QStringList{"a", "b", "c", "d", "e"} << "Account -3 Control Window"
                                          << QStringList{"a", "b", "c", "d", "e"};
    }
    void titleAndCaptions() {
        QFETCH(int, account);
        QFETCH(QStringList, yearLabels);
        QFETCH(QString, title);
        QFETCH(QStringList, shortYears);
        TestEnv env;
        // Both globals are set before CPInstance builds the window.
        AccountNum = account;
        setYears(yearLabels);
        CP* cp = CPInstance();
        QCOMPARE(cp->windowTitle(), title);
        QCOMPARE(cp->RB1()->text(), QStringLiteral("Account"));
        for (int y = 1; y <= 5; ++y) {
            QCOMPARE(cp->RB(1 + y)->text(), "Inc. " + shortYears.at(y - 1));
            QCOMPARE(cp->RB(6 + y)->text(), "Exp. " + shortYears.at(y - 1));
        }
        QCOMPARE(env.finish(), QString());
    }

    void layoutAfterOpening() {
        TestEnv env;
        AccountNum = 1;
        setYears({"2026", "2027", "2028", "2029", "2030"});
        CP* cp = CPInstance();
        // A second call returns the same window rather than a new one.
        QCOMPARE(CPInstance(), cp);
        QVERIFY(cp->isVisible());
        QCOMPARE(cp->Left(), 20);
        QCOMPARE(cp->Top(), 50);
        QCOMPARE(cp->content()->size(), QSize(1000, 39));
        QCOMPARE(checkedButtons(cp), 0);

        QCOMPARE(inContent(cp, cp->GroupBox1()), QRect(2, 3, 996, 34));
        QVERIFY(cp->GroupBox1()->title().isEmpty());
        static const struct {
            int k, left, width;
        } places[] = {{1, 13, 75}, {2, 107, 70}, {5, 369, 70}, {6, 456, 70}, {7, 550, 72}, {11, 916, 72}};
        for (const auto& p : places) {
            QCOMPARE(cp->RB(p.k)->parentWidget(), cp->GroupBox1());
            QCOMPARE(inContent(cp, cp->RB(p.k)), QRect(p.left, 8, p.width, 20));
        }
        // Tab order runs left to right, RB6 between RB5 and RB7.
        for (int k = 1; k < 11; ++k)
            QCOMPARE(cp->RB(k)->nextInFocusChain(), cp->RB(k + 1));
        // Numbers outside 1 to 11 give no button.
        QCOMPARE(cp->RB(0), nullptr);
        QCOMPARE(cp->RB(12), nullptr);
        QCOMPARE(env.finish(), QString());
    }

    // A caption wider than its button's place pushes the buttons after it to the right. A pushed
    // button keeps the narrowest room the layout leaves between two buttons, 17 pixels, after the
    // one before it; a button with room enough stays at its place.
    void pushedButtonsKeepTheirGap_data() {
        QTest::addColumn<QStringList>("yearLabels");
        QTest::newRow("widest characters") << QStringList{
            QStringLiteral("\u2031\u2031"), QStringLiteral("\u0958\u0958"), QStringLiteral("\u1676\u1676"),
            QStringLiteral("\U0001F634\U0001F634"), QStringLiteral("\u0D4E\u0D4E")};
        QTest::newRow("one wide label") << QStringList{"2026", "2027", QStringLiteral("\u2031\u2031"), "2029", "2030"};
    }
    void pushedButtonsKeepTheirGap() {
        QFETCH(QStringList, yearLabels);
        TestEnv env;
        AccountNum = 1;
        setYears(yearLabels);
        CP* cp = CPInstance();
        QVERIFY(QTest::qWaitForWindowExposed(cp));
        QCoreApplication::processEvents();
        // The left edge each button takes when nothing pushes it; index 0 is unused so that
        // places[k] belongs to RB k.
        static constexpr int places[12] = {0, 13, 107, 195, 282, 369, 456, 550, 641, 732, 824, 916};
        QCOMPARE(inContent(cp, cp->RB1()).left(), 13);
        int pushed = 0;
        for (int k = 2; k <= 11; ++k) {
            const QRect before = inContent(cp, cp->RB(k - 1));
            const QRect box = inContent(cp, cp->RB(k));
            // QRect::right() is the last pixel inside the rectangle, so the gap starts one pixel
            // after it.
            const int gap = box.left() - (before.right() + 1);
            const QString where =
                QStringLiteral("RB%1 at %2, %3 px after RB%4").arg(k).arg(box.left()).arg(gap).arg(k - 1);
            // A button may be pushed right but never sits left of its place.
            QVERIFY2(box.left() >= places[k], qPrintable(where));
            if (box.left() > places[k]) {
                ++pushed;
                QVERIFY2(gap == 17, qPrintable(where));
            } else {
                QVERIFY2(gap >= 17, qPrintable(where));
            }
        }
        // Each data row must push at least one button, or the gap rule would go untested.
        QVERIFY(pushed > 0);
        QCOMPARE(env.finish(), QString());
    }

    // A button's sheet gets the whole year label in its title; only the clicked button is selected.
    void buttonsOpenSheets() {
        TestEnv env;
        AccountNum = 12;
        setYears({"2016", "17", "2018", "2019", "2020"});
        CP* cp = CPInstance();
        // RB2 opens the income ledger of year 1, whose title holds the full label "2016" and not
        // the short caption "16".
        QTest::mouseClick(cp->RB2(), Qt::LeftButton);
        LedgerSheet* income = OpenLedger(true, 1);
        QVERIFY(income);
        QCOMPARE(income->windowTitle(), QStringLiteral("Account 12: Income 2016"));
        QVERIFY(cp->RB2()->isChecked());

        QTest::mouseClick(cp->RB8(), Qt::LeftButton);
        // RB8 opens the expense ledger of year 2, the label "17", and leaves the income sheet
        // open.
        QVERIFY(OpenLedger(false, 2));
        QCOMPARE(OpenLedger(false, 2)->windowTitle(), QStringLiteral("Account 12: Expense 17"));
        QVERIFY(OpenLedger(true, 1) == income);
        QVERIFY(!cp->RB2()->isChecked());
        QVERIFY(cp->RB8()->isChecked());

        // Again: the same sheet, not a second one.
        income->setWindowTitle(QStringLiteral("changed"));
        QTest::mouseClick(cp->RB2(), Qt::LeftButton);
        QCOMPARE(OpenLedger(true, 1), income);
        QCOMPARE(income->windowTitle(), QStringLiteral("Account 12: Income 2016"));
        QCOMPARE(checkedButtons(cp), 1);
        QCOMPARE(env.finish(), QString());
    }

    // Tab and Shift+Tab walk the eleven buttons one by one without selecting any; Space opens the
    // focused button's sheet and selects that button alone.
    void tabWalksButtons_data() {
        // A positive count presses Tab that many times, a negative one Shift+Tab, starting from
        // RB1.
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("title");
        QTest::newRow("RB1") << 0 << 1 << "Account 1: Account Info";
        QTest::newRow("RB2") << 1 << 2 << "Account 1: Income 2026";
        QTest::newRow("RB6") << 5 << 6 << "Account 1: Income 2030";
        QTest::newRow("RB7") << 6 << 7 << "Account 1: Expense 2026";
        QTest::newRow("RB11") << 10 << 11 << "Account 1: Expense 2030";
        QTest::newRow("around to RB1") << 11 << 1 << "Account 1: Account Info";
        QTest::newRow("back to RB11") << -1 << 11 << "Account 1: Expense 2030";
        QTest::newRow("back to RB10") << -2 << 10 << "Account 1: Expense 2029";
    }
    void tabWalksButtons() {
        QFETCH(int, tabs);
        QFETCH(int, button);
        QFETCH(QString, title);
        TestEnv env;
        AccountNum = 1;
        setYears({"2026", "2027", "2028", "2029", "2030"});
        CP* cp = CPInstance();
        QVERIFY(QTest::qWaitForWindowExposed(cp));
        QVERIFY(focusOnX(cp));
        // Focus is expected to start on RB1 once the window has focus on the X server.
        QTRY_COMPARE(QApplication::focusWidget(), cp->RB1());

        int at = 1;
        for (int n = 0; n < std::abs(tabs); ++n) {
            QVERIFY(pressKeys({tabs > 0 ? QStringLiteral("Tab") : QStringLiteral("shift+Tab")}));
            // Forward wraps 11 to 1 (11 % 11 + 1). Back from 1 gives (1 + 9) % 11 + 1 = 11, and
            // from 11 gives (20) % 11 + 1 = 10.
            at = tabs > 0 ? at % 11 + 1 : (at + 9) % 11 + 1;
            QTRY_COMPARE(QApplication::focusWidget(), cp->RB(at));
            QCOMPARE(checkedButtons(cp), 0);
        }
        QCOMPARE(at, button);
        QVERIFY(pressKeys({QStringLiteral("space")}));
        QTRY_VERIFY(cp->RB(button)->isChecked());
        QCOMPARE(checkedButtons(cp), 1);
        // Button 1 is the Account sheet; buttons 2 to 6 are income years 1 to 5, and 7 to 11 are
        // expense years 1 to 5 (button − 6).
        AppWindow* sheet = button == 1 ? static_cast<AppWindow*>(openWindow<Account>())
                                       : OpenLedger(button <= 6, button <= 6 ? button - 1 : button - 6);
        QVERIFY(sheet);
        QCOMPARE(sheet->windowTitle(), title);
        // Exactly two registered windows: the single sheet opened by Space adds one window, and no
        // second copy appears.
        QCOMPARE(WindowRegistry::all().size(), 2);
        QCOMPARE(env.finish(), QString());
    }

    // After a button was chosen by keys, Tab still walks on, and Space on the next button moves
    // the selection there: the group stays exclusive.
    void spaceKeepsOneButtonSelected() {
        TestEnv env;
        AccountNum = 1;
        setYears({"2026", "2027", "2028", "2029", "2030"});
        CP* cp = CPInstance();
        QVERIFY(QTest::qWaitForWindowExposed(cp));
        for (int k = 1; k <= 3; ++k) {
            QVERIFY(focusOnX(cp));
            // Focus is put on RB k, then Tab and Space select RB k + 1, which opens the income
            // ledger of year k.
            cp->RB(k)->setFocus(Qt::OtherFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), cp->RB(k));
            QVERIFY(pressKeys({QStringLiteral("Tab"), QStringLiteral("space")}));
            QTRY_VERIFY(cp->RB(k + 1)->isChecked());
            QCOMPARE(checkedButtons(cp), 1);
            QVERIFY(OpenLedger(true, k));
        }
        QCOMPARE(env.finish(), QString());
    }

    // Closing the Control Window writes the main data file and quits, also when the write fails:
    // the user is told, and the previous file stays.
    void closingWritesPrefsAndQuits_data() {
        QTest::addColumn<bool>("writeFails");
        QTest::newRow("written") << false;
        QTest::newRow("write fails") << true;
    }
    void closingWritesPrefsAndQuits() {
        QFETCH(bool, writeFails);
        TestEnv env;
        // The file that must stay untouched when the write fails.
        const QByteArray old = "#AccountNum 1\n#AccountTotal 1\n";
        TestFiles::writeAll(prefsPath(env), old);
        AccountNum = 12;
        AccountTotal = 14;
        // An empty label and a label with a leading blank are written as they are: "#Year3 " and
        // "#Year4  19".
        setYears({"2016", "2017", "", " 19", "2020"});
        // The accepted state: the password window open but hidden behind the Control Window.
        PasswordWindowInstance()->hide();
        CP* cp = CPInstance();
        if (writeFails) {
            // While this FileSizeLimit is in scope, the close is expected to fail to write the
            // file.
            FileSizeLimit limit(10);
            // The queued answer closes the failure message that the close is expected to show.
            MsgBox::setNextAnswer(MsgBox::Button::Ok);
            cp->close();
        } else {
            cp->close();
        }
        // The application quits and every window is gone, whether or not the write succeeded.
        QVERIFY(Quit::hasQuit());
        QVERIFY(WindowRegistry::all().isEmpty());
        QCOMPARE(TestFiles::readAll(prefsPath(env)),
                 writeFails ? old
                            : QByteArray("#AccountNum 12\n#AccountTotal 14\n#Year1 2016\n#Year2 2017\n#Year3 \n"
                                         "#Year4  19\n#Year5 2020\n"));
        QCOMPARE(MsgBox::shown().size(), writeFails ? 1 : 0);
        if (writeFails) {
            QCOMPARE(MsgBox::shown().at(0).text, QStringLiteral("File could not be created!"));
            // Only the frame of the detail is checked: it starts with the file's path and a line
            // break and ends with the sentence about the previous file, while the error text
            // between them may vary.
            QVERIFY2(
                MsgBox::shown().at(0).detail.startsWith(prefsPath(env) + u'\n') &&
                    MsgBox::shown().at(0).detail.endsWith(QStringLiteral("\nThe previous file was left as it was.")),
                qPrintable(MsgBox::shown().at(0).detail));
        }
        QCOMPARE(env.finish(), QString());
    }
};

DOMIVO_TEST(TestControlWindow)
#include "tst_ControlWindow.moc"
