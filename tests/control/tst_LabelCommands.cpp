/*
 * Tests the label copy and paste commands of the Income, Expense and Account Info sheets by
 * driving them as a user would: clicking the Control Window's sheet buttons, triggering commands
 * from a window's own menu bar by object name, and switching accounts through Manage Accounts.
 * Each test builds its own TestEnv and ends by checking that env.finish() returns an empty string.
 * The helpers read and write the 24 row labels of a ledger sheet or the 29 of Account Info, and
 * read the Income and Expense clipboards straight from IncomeLabels and ExpenseLabels. The cases
 * show that the last clicked button, not the window in front, picks the sheet, that each kind
 * keeps its own clipboard, and that labels too long for the target cell are cut on paste with a
 * message.
 */
#include "TestEnv.h"
#include "TestMain.h"

#include "control/CP.h"
#include "control/ManageAccounts.h"
#include "core/Globals.h"
#include "platform/Menus.h"
#include "platform/MsgBox.h"
#include "sheets/Account.h"
#include "sheets/LedgerSheets.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {
// Object names of the menu actions, matched by choose() against every item of a window's menu bar.
const QString CopyIncome = QStringLiteral("ParameterLabelsCopyIncomeLabels");
const QString PasteIncome = QStringLiteral("ParameterLabelsPasteIncomeLabels");
const QString CopyExpense = QStringLiteral("ParameterLabelsCopyExpenseLabels");
const QString PasteExpense = QStringLiteral("ParameterLabelsPasteExpenseLabels");

// Clicks the sheet's button in the Control Window, as the user opens or selects a sheet, and
// waits until the sheet has come to the front so that a later activation is not overtaken.
LedgerSheet* clickSheet(bool income, int year) {
    // Income buttons start after RB(1), Expense buttons after RB(6): Income year 1 is RB(2), year
    // 3 is RB(4), Expense year 1 is RB(7).
    CPInstance()->RB((income ? 1 : 6) + year)->click();
    LedgerSheet* sheet = OpenLedger(income, year);
    // A null sheet is returned as it is, so the caller's use of it fails the test rather than this
    // wait.
    if (sheet && !QTest::qWaitForWindowActive(sheet))
        qWarning("the sheet did not come to the front");
    return sheet;
}

Account* clickAccount() {
    CPInstance()->RB(1)->click();
    return openWindow<Account>();
}

// Row labels "<prefix> 1" to "<prefix> 24"; with a gap, row 7 is empty so that empty texts travel too.
QStringList rowLabels(const QString& prefix, bool gap = true) {
    // Only rows 1 to 24 are built, matching the loops in setLabels and labelsOf, which index the
    // list by row minus one.
    QStringList out;
    for (int r = 1; r <= 24; ++r)
        out << (gap && r == 7 ? QString() : prefix + u' ' + QString::number(r));
    return out;
}

void setLabels(LedgerSheet* sheet, const QStringList& labels) {
    for (int r = 1; r <= 24; ++r)
        sheet->ParameterCell(r)->setText(labels.at(r - 1));
}

QStringList labelsOf(LedgerSheet* sheet) {
    QStringList out;
    for (int r = 1; r <= 24; ++r)
        out << sheet->ParameterCell(r)->text();
    return out;
}

QStringList labelsOf(Account* sheet) {
    QStringList out;
    for (int i = 0; i <= 28; ++i)
        out << sheet->ParameterCell(i)->text();
    return out;
}

// Rows 1 to 24 of the Income or Expense clipboard array, so a test can check what Copy took
// without pasting it.
QStringList clipboard(bool income) {
    QStringList out;
    // The arrays are indexed from 1, as the rows are; index 0 is not read.
    for (int r = 1; r <= 24; ++r)
        out << (income ? IncomeLabels : ExpenseLabels)[size_t(r)];
    return out;
}

// Chooses a command from the window's own menu bar.
bool choose(QMainWindow* window, const QString& name) {
    // Searches every top-level menu and each of its items; only the first item with that object
    // name is triggered.
    for (QAction* top : window->menuBar()->actions())
        for (QAction* item : top->menu()->actions())
            if (item->objectName() == name) {
                item->trigger();
                return true;
            }
    // False when no item has the name, so QVERIFY(choose(...)) fails instead of the test silently
    // doing nothing.
    return false;
}

// Switches to another account as the user does: Accounts > Manage Accounts in the Control
// Window's menu bar, "Add New Account" as often as asked, the account typed into the chooser,
// and the window closed.
bool switchAccount(int adds, const QString& account) {
    // Returning false at each step lets the caller's QVERIFY fail at the switch instead of in a
    // later check.
    if (!choose(CPInstance(), QStringLiteral("AccountsManageAccounts")))
        return false;
    ManageAccounts* manage = openWindow<ManageAccounts>();
    if (!manage || !QTest::qWaitForWindowExposed(manage))
        return false;
    // Each click of Add New Account adds one account; the number typed below must then exist in
    // the chooser.
    for (int i = 0; i < adds; ++i)
        QTest::mouseClick(manage->AddAccount(), Qt::LeftButton);
    QLineEdit* chooser = manage->ComboBox1()->lineEdit();
    chooser->setFocus();
    // Selecting all first makes the typed text replace the current account number instead of being
    // appended to it.
    chooser->selectAll();
    QTest::keyClicks(chooser, account);
    // The typed text must have chosen the account, and the close must be accepted; either failing
    // stops the switch.
    if (manage->ComboBox1()->currentText() != account || !manage->close())
        return false;
    // Runs the deferred deletion of the closed Manage Accounts window before the title is
    // compared.
    processDeferredDeletes();
    // The Control Window's title confirms the switch took effect, e.g. the title for account 2
    // after typing "2".
    return CPInstance()->windowTitle() == CP::titleFor(account.toInt());
}

bool bringToFront(QWidget* window) {
    // Raising, activating and setting the application's active window together; the result is
    // whether the window became active within QTest's wait.
    window->raise();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}
} // namespace

class TestLabelCommands : public QObject {
    Q_OBJECT
private slots:
    void pasteBeforeCopyEmptiesLabels_data() {
        QTest::addColumn<bool>("income");
        QTest::newRow("Income") << true;
        QTest::newRow("Expense") << false;
    }
    void pasteBeforeCopyEmptiesLabels() {
        QFETCH(bool, income);
        TestEnv env;
        getPrefs();
        LedgerSheet* sheet = clickSheet(income, 2);
        setLabels(sheet, rowLabels(QStringLiteral("Row"), false));
        QVERIFY(choose(sheet, income ? PasteIncome : PasteExpense));
        // Nothing has been copied yet, so Paste writes 24 empty labels over "Row 1" to "Row 24".
        QCOMPARE(labelsOf(sheet), QStringList(24, QString()));
        QCOMPARE(env.finish(), QString());
    }

    void accountLabelsTravelToAnotherAccount() {
        TestEnv env;
        getPrefs();
        Account* first = clickAccount();
        QVERIFY(first);
        QStringList copied;
        // Field 5 is left empty so that an empty label is seen to overwrite the default label on
        // paste.
        for (int i = 0; i <= 28; ++i)
            copied << (i == 5 ? QString() : QStringLiteral("Field %1:").arg(i));
        for (int i = 0; i <= 28; ++i)
            first->ParameterCell(i)->setText(copied.at(i));
        QVERIFY(choose(first, QStringLiteral("ParameterLabelsCopyAccountLabels")));
        // Changed after Copy: the clipboard keeps the text from the moment of copying, and this
        // change stays with account 1.
        first->ParameterCell(0)->setText(QStringLiteral("Kept in account 1"));

        // Add account 2 and switch to it: opening Manage Accounts closes (and saves) account 1's
        // sheet; account 2's sheet starts with the default labels.
        QVERIFY(switchAccount(1, QStringLiteral("2")));
        // Opening Manage Accounts closed account 1's Account Info sheet, so no Account sheet is
        // open here.
        QVERIFY(!AccountOpen);
        QCOMPARE(AccountNum, 2);
        Account* second = clickAccount();
        QVERIFY(second);
        // Before the paste, field 5 shows the default label, which the empty copied field 5 must
        // then replace.
        QCOMPARE(second->ParameterCell(5)->text(), QString::fromUtf8(Account::DefaultLabels[5]));
        QVERIFY(choose(second, QStringLiteral("ParameterLabelsPasteAccountLabels")));
        // All 29 fields, including the empty field 5, match what account 1 copied.
        QCOMPARE(labelsOf(second), copied);

        // Saved with account 2's sheet, and read back from there; account 1 keeps its own.
        QVERIFY(switchAccount(0, QStringLiteral("1")));
        QCOMPARE(clickAccount()->ParameterCell(0)->text(), QStringLiteral("Kept in account 1"));
        QVERIFY(switchAccount(0, QStringLiteral("2")));
        QCOMPARE(labelsOf(clickAccount()), copied);
        QCOMPARE(env.finish(), QString());
    }

    void copyYear1PasteYear3() {
        TestEnv env;
        getPrefs();
        LedgerSheet* year1 = clickSheet(true, 1);
        setLabels(year1, rowLabels(QStringLiteral("Salary")));
        QVERIFY(choose(year1, CopyIncome));
        LedgerSheet* year3 = clickSheet(true, 3);
        setLabels(year3, rowLabels(QStringLiteral("Old"), false));
        QVERIFY(choose(year3, PasteIncome));
        QCOMPARE(labelsOf(year3), rowLabels(QStringLiteral("Salary")));
        // The source sheet is left unchanged by the copy and the paste.
        QCOMPARE(labelsOf(year1), rowLabels(QStringLiteral("Salary")));
        QCOMPARE(env.finish(), QString());
    }

    // The last clicked button names the sheet, whichever sheet is in front.
    void selectedButtonChoosesSheet() {
        TestEnv env;
        getPrefs();
        LedgerSheet* year1 = clickSheet(true, 1);
        setLabels(year1, rowLabels(QStringLiteral("First")));
        LedgerSheet* year2 = clickSheet(true, 2);
        setLabels(year2, rowLabels(QStringLiteral("Second")));

        QVERIFY(bringToFront(year1));
        QVERIFY(choose(year1, CopyIncome));
        // Although year 1 is in front and its menu is used, the year 2 button was clicked last, so
        // its labels are copied.
        QCOMPARE(clipboard(true), rowLabels(QStringLiteral("Second")));

        setLabels(year2, rowLabels(QStringLiteral("Edited"), false));
        QVERIFY(choose(year1, PasteIncome));
        // Paste from year 1's menu also goes to year 2, putting back "Second" over "Edited"; year
        // 1 is untouched.
        QCOMPARE(labelsOf(year2), rowLabels(QStringLiteral("Second")));
        QCOMPARE(labelsOf(year1), rowLabels(QStringLiteral("First")));
        QCOMPARE(env.finish(), QString());
    }

    // With a button of the other kind selected, the Income commands do nothing.
    void otherKindSelectedDoesNothing() {
        TestEnv env;
        getPrefs();
        LedgerSheet* income = clickSheet(true, 1);
        setLabels(income, rowLabels(QStringLiteral("Income")));
        QVERIFY(choose(income, CopyIncome));
        LedgerSheet* expense = clickSheet(false, 1);
        setLabels(expense, rowLabels(QStringLiteral("Expense")));
        setLabels(income, rowLabels(QStringLiteral("Edited"), false));

        QVERIFY(bringToFront(income));
        // The Expense button was clicked last, so this Income copy does nothing and the clipboard
        // still holds "Income 1" to "Income 24".
        QVERIFY(choose(income, CopyIncome));
        QCOMPARE(clipboard(true), rowLabels(QStringLiteral("Income")));
        QVERIFY(choose(income, PasteIncome));
        QCOMPARE(labelsOf(income), rowLabels(QStringLiteral("Edited"), false));
        QCOMPARE(labelsOf(expense), rowLabels(QStringLiteral("Expense")));

        // Selecting the Income button again makes Paste work on its sheet.
        QCOMPARE(clickSheet(true, 1), income);
        QVERIFY(choose(income, PasteIncome));
        QCOMPARE(labelsOf(income), rowLabels(QStringLiteral("Income")));
        QCOMPARE(labelsOf(expense), rowLabels(QStringLiteral("Expense")));
        QCOMPARE(env.finish(), QString());
    }

    // Each kind has its own clipboard, whichever was copied last.
    void clipboardsAreSeparate_data() {
        QTest::addColumn<bool>("incomeLast");
        QTest::newRow("income copied last") << true;
        QTest::newRow("expense copied last") << false;
    }
    void clipboardsAreSeparate() {
        QFETCH(bool, incomeLast);
        TestEnv env;
        getPrefs();
        LedgerSheet* income = clickSheet(true, 4);
        setLabels(income, rowLabels(QStringLiteral("Rent")));
        LedgerSheet* expense = clickSheet(false, 4);
        setLabels(expense, rowLabels(QStringLiteral("Repairs")));
        // Copies the other kind first and the named kind last, so each row checks that a later
        // copy of one kind leaves the other's clipboard alone.
        for (bool kind : {!incomeLast, incomeLast}) {
            LedgerSheet* sheet = clickSheet(kind, 4);
            QVERIFY(choose(sheet, kind ? CopyIncome : CopyExpense));
        }
        setLabels(income, rowLabels(QStringLiteral("Edited"), false));
        setLabels(expense, rowLabels(QStringLiteral("Edited"), false));

        // Each paste clicks its own kind's button first, so the command acts on that sheet.
        QVERIFY(choose(clickSheet(false, 4), PasteExpense));
        QCOMPARE(labelsOf(expense), rowLabels(QStringLiteral("Repairs")));
        QVERIFY(choose(clickSheet(true, 4), PasteIncome));
        QCOMPARE(labelsOf(income), rowLabels(QStringLiteral("Rent")));
        QCOMPARE(env.finish(), QString());
    }

    // A label that its file gave longer than the 1,000 characters a label takes is cut to them
    // where it is pasted, and the user is told; a label of 1,000 is pasted whole, without a word.
    // A label that its own file gave longer takes as many characters, within as many bytes.
    void longLabelsAreCutWhenPasted_data() {
        QTest::addColumn<bool>("account"); // else Income
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("before"); // the label pasted over, as its file gave it
        QTest::addColumn<QString>("pasted");
        // 'X' followed by 999 'l' makes exactly 1,000 characters; one more 'l' makes the 1,001
        // that must be cut back to this.
        const QString l1000 = u'X' + QString(999, u'l');
        QTest::newRow("Account Info, 1000") << true << l1000 << QString() << l1000;
        QTest::newRow("Account Info, 1001") << true << l1000 + u'l' << QString() << l1000;
        QTest::newRow("Income, 1000") << false << l1000 << QString() << l1000;
        QTest::newRow("Income, 1001") << false << l1000 + u'l' << QString() << l1000;
        // A 1,600-character paste over a label whose own file gave it 1,500 keeps 1,500
        // characters.
        QTest::newRow("Income, over a label read at 1500")
            << false << QString(1600, u'e') << QString(1500, u'b') << QString(1500, u'e');
        // 1,500 euro signs, 3 bytes each in UTF-8, over a label of 1,500 one-byte characters are
        // pasted as 1,000 characters.
        QTest::newRow("Income, 3-byte characters over a label read at 1500")
            << false << QString(1500, u'\u20AC') << QString(1500, u'b') << QString(1000, u'\u20AC');
    }
    void longLabelsAreCutWhenPasted() {
        QFETCH(bool, account);
        QFETCH(QString, copied);
        QFETCH(QString, before);
        QFETCH(QString, pasted);
        TestEnv env;
        getPrefs();
        const QString folder = env.prefsFolder() + QStringLiteral("/Domivo/%1/");
        // Writes a ledger file of 325 tab-separated fields in which field 288 + 4 holds the label
        // of row 5, scrambled as the program stores it.
        const auto writeLedger = [&folder](int year, const QString& label) {
            QStringList fields(325);
            fields[288 + 4] = label;
            TestFiles::writeAll(folder.arg(1) + QStringLiteral("Income/") + YearLabel(year),
                                TestFiles::scramble(fields.join(u'\t').toUtf8()));
        };
        // A cut is expected whenever the expected text differs from the copied one; only then is a
        // message box expected.
        const bool cut = pasted != copied;
        QLineEdit* pastedInto = nullptr;
        if (account) {
            // The list starts with 29 empty fields and the 29 labels are appended after them,
            // field 5 holding the copied text.
            QStringList fields(29, QString());
            for (int i = 0; i <= 28; ++i)
                fields << (i == 5 ? copied : QString::fromUtf8(Account::DefaultLabels[size_t(i)]));
            TestFiles::writeAll(folder.arg(1) + QStringLiteral("Account"), TestFiles::accountBytes(fields));
            Account* first = clickAccount();
            QCOMPARE(first->ParameterCell(5)->text(), copied);
            QVERIFY(choose(first, QStringLiteral("ParameterLabelsCopyAccountLabels")));
            QVERIFY(switchAccount(1, QStringLiteral("2")));
            Account* second = clickAccount();
            // The paste shows a message box when it cuts, so an answer is queued before the
            // command runs.
            if (cut)
                MsgBox::setNextAnswer(MsgBox::Button::Ok);
            QVERIFY(choose(second, QStringLiteral("ParameterLabelsPasteAccountLabels")));
            pastedInto = second->ParameterCell(5);
        } else {
            writeLedger(1, copied);
            writeLedger(3, before);
            LedgerSheet* year1 = clickSheet(true, 1);
            QCOMPARE(year1->ParameterCell(5)->text(), copied);
            QVERIFY(choose(year1, CopyIncome));
            LedgerSheet* year3 = clickSheet(true, 3);
            if (cut)
                MsgBox::setNextAnswer(MsgBox::Button::Ok);
            QVERIFY(choose(year3, PasteIncome));
            pastedInto = year3->ParameterCell(5);
        }
        // The cell's displayed text is compared, the text the user sees after the paste.
        QCOMPARE(pastedInto->displayText(), pasted);
        if (cut) {
            // Exactly one message, naming the 1,000-character limit, whichever sheet the labels
            // were pasted into.
            QCOMPARE(MsgBox::shown().size(), 1);
            QCOMPARE(MsgBox::shown().at(0).text,
                     QStringLiteral("Some labels were too long for this sheet and were cut."));
            QCOMPARE(MsgBox::shown().at(0).detail, QStringLiteral("A label takes at most 1,000 characters."));
        } else {
            QVERIFY(MsgBox::shown().isEmpty());
        }
        QCOMPARE(env.finish(), QString());
    }
};

DOMIVO_TEST(TestLabelCommands)
#include "tst_LabelCommands.moc"
