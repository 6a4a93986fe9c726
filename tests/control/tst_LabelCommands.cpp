#include "TestEnv.h"
#include "TestMain.h"

#include "control/CP.h"
#include "control/ManageAccounts.h"
#include "core/Globals.h"
#include "platform/Menus.h"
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
const QString CopyIncome = QStringLiteral("ParameterLabelsCopyIncomeLabels");
const QString PasteIncome = QStringLiteral("ParameterLabelsPasteIncomeLabels");
const QString CopyExpense = QStringLiteral("ParameterLabelsCopyExpenseLabels");
const QString PasteExpense = QStringLiteral("ParameterLabelsPasteExpenseLabels");

// Clicks the sheet's button in the Control Window, as the user opens or selects a sheet, and
// waits until the sheet has come to the front so that a later activation is not overtaken.
LedgerSheet* clickSheet(bool income, int year) {
    CPInstance()->RB((income ? 1 : 6) + year)->click();
    LedgerSheet* sheet = OpenLedger(income, year);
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

QStringList clipboard(bool income) {
    QStringList out;
    for (int r = 1; r <= 24; ++r)
        out << (income ? IncomeLabels : ExpenseLabels)[size_t(r)];
    return out;
}

// Chooses a command from the window's own menu bar.
bool choose(QMainWindow* window, const QString& name) {
    for (QAction* top : window->menuBar()->actions())
        for (QAction* item : top->menu()->actions())
            if (item->objectName() == name) {
                item->trigger();
                return true;
            }
    return false;
}

// Switches to another account as the user does: Accounts > Manage Accounts in the Control
// Window's menu bar, "Add New Account" as often as asked, the account typed into the chooser,
// and the window closed.
bool switchAccount(int adds, const QString& account) {
    if (!choose(CPInstance(), QStringLiteral("AccountsManageAccounts")))
        return false;
    ManageAccounts* manage = openWindow<ManageAccounts>();
    if (!manage || !QTest::qWaitForWindowExposed(manage))
        return false;
    for (int i = 0; i < adds; ++i)
        QTest::mouseClick(manage->AddAccount(), Qt::LeftButton);
    QLineEdit* chooser = manage->ComboBox1()->lineEdit();
    chooser->setFocus();
    chooser->selectAll();
    QTest::keyClicks(chooser, account);
    if (manage->ComboBox1()->currentText() != account || !manage->close())
        return false;
    processDeferredDeletes();
    return CPInstance()->windowTitle() == CP::titleFor(account.toInt());
}

bool bringToFront(QWidget* window) {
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
        QCOMPARE(labelsOf(sheet), QStringList(24, QString()));
        QCOMPARE(env.finish(), QString());
    }

    void accountLabelsTravelToAnotherAccount() {
        TestEnv env;
        getPrefs();
        Account* first = clickAccount();
        QVERIFY(first);
        QStringList copied;
        for (int i = 0; i <= 28; ++i)
            copied << (i == 5 ? QString() : QStringLiteral("Field %1:").arg(i));
        for (int i = 0; i <= 28; ++i)
            first->ParameterCell(i)->setText(copied.at(i));
        QVERIFY(choose(first, QStringLiteral("ParameterLabelsCopyAccountLabels")));
        first->ParameterCell(0)->setText(QStringLiteral("Kept in account 1"));

        // Add account 2 and switch to it: opening Manage Accounts closes (and saves) account 1's
        // sheet; account 2's sheet starts with the default labels.
        QVERIFY(switchAccount(1, QStringLiteral("2")));
        QVERIFY(!AccountOpen);
        QCOMPARE(AccountNum, 2);
        Account* second = clickAccount();
        QVERIFY(second);
        QCOMPARE(second->ParameterCell(5)->text(), QString::fromUtf8(Account::DefaultLabels[5]));
        QVERIFY(choose(second, QStringLiteral("ParameterLabelsPasteAccountLabels")));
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
        QCOMPARE(clipboard(true), rowLabels(QStringLiteral("Second")));

        setLabels(year2, rowLabels(QStringLiteral("Edited"), false));
        QVERIFY(choose(year1, PasteIncome));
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
        for (bool kind : {!incomeLast, incomeLast}) {
            LedgerSheet* sheet = clickSheet(kind, 4);
            QVERIFY(choose(sheet, kind ? CopyIncome : CopyExpense));
        }
        setLabels(income, rowLabels(QStringLiteral("Edited"), false));
        setLabels(expense, rowLabels(QStringLiteral("Edited"), false));

        QVERIFY(choose(clickSheet(false, 4), PasteExpense));
        QCOMPARE(labelsOf(expense), rowLabels(QStringLiteral("Repairs")));
        QVERIFY(choose(clickSheet(true, 4), PasteIncome));
        QCOMPARE(labelsOf(income), rowLabels(QStringLiteral("Rent")));
        QCOMPARE(env.finish(), QString());
    }
};

DOMIVO_TEST(TestLabelCommands)
#include "tst_LabelCommands.moc"
