#include "TestEnv.h"
#include "TestMain.h"

#include "control/CP.h"
#include "control/ManageAccounts.h"
#include "core/Globals.h"
#include "platform/Menus.h"
#include "sheets/Account.h"
#include "sheets/LedgerSheets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

namespace {
// The Control Window of an account state, with the year labels a fresh main data file gives.
CP* startWith(int total, int active) {
    for (int k = 1; k <= 5; ++k)
        YearLabel(k) = QString::number(2025 + k);
    AccountTotal = total;
    AccountNum = active;
    return CPInstance();
}

// Accounts > Manage Accounts, as chosen from the Control Window's menu bar.
ManageAccounts* chooseManageAccounts() {
    Menus::dispatch(QStringLiteral("AccountsManageAccounts"));
    return openWindow<ManageAccounts>();
}

QStringList rowsOf(const QComboBox* combo) {
    QStringList rows;
    for (int i = 0; i < combo->count(); ++i)
        rows << combo->itemText(i);
    return rows;
}

// Picks a row from the chooser's drop-down list with the mouse.
void pickRow(QComboBox* combo, const QString& text) {
    const int row = combo->findText(text);
    QVERIFY2(row >= 0, qPrintable(text));
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    const QRect item = view->visualRect(combo->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    QTRY_VERIFY(!view->isVisible());
}

bool anyButtonSelected(const CP* cp) {
    for (int k = 1; k <= 11; ++k)
        if (cp->RB(k)->isChecked())
            return true;
    return false;
}

QString accountFolder(const TestEnv& env, int account) {
    return env.prefsFolder() + QStringLiteral("/Domivo/") + QString::number(account);
}

// The plain fields of a sheet data file, or an empty list when there is no file.
QStringList sheetFields(const QString& path) {
    if (!QFile::exists(path))
        return {};
    return QString::fromUtf8(TestFiles::scramble(TestFiles::readAll(path))).split(u'\t');
}

// How the user leaves the chooser before closing the window.
enum Change { Untouched, Picked, Typed };

// Records the order in which windows receive their close event.
class CloseOrder : public QObject {
public:
    QStringList order;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close)
            order << QString::fromLatin1(watched->metaObject()->className());
        return false;
    }
};
} // namespace

class TestManageAccounts : public QObject {
    Q_OBJECT
private slots:
    void windowAsGiven() {
        TestEnv env;
        CP* cp = startWith(3, 2);
        ManageAccounts* m = chooseManageAccounts();
        QVERIFY(m);
        QVERIFY(m->isVisible());
        QCOMPARE(m->windowTitle(), QStringLiteral("Manage Accounts"));
        QCOMPARE(m->content()->size(), QSize(219, 142));
        QCOMPARE(m->minimumSize(), m->maximumSize());
        QCOMPARE(m->menuWidget(), nullptr);
        QCOMPARE(m->windowModality(), Qt::NonModal);
        QVERIFY(!(m->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(m->Top(), cp->Top() + cp->menuBarHeight() + 22);

        const struct {
            QWidget* widget;
            QRect geometry;
            QString text;
            bool bold;
        } controls[] = {
            {m->Label1(), {20, 20, 67, 20}, QStringLiteral("You have "), true},
            {m->AccountNo(), {86, 20, 31, 20}, QStringLiteral("3"), true},
            {m->Label3(), {126, 20, 73, 20}, QStringLiteral("Account(s)."), true},
            {m->AddAccount(), {40, 57, 139, 20}, QStringLiteral("Add New Account"), true},
            {m->ComboBox1(), {130, 101, 57, 20}, QStringLiteral("2"), false},
            {m->Label4(), {16, 102, 115, 20}, QStringLiteral("Select Account"), true},
            {m->ComboBox2(), {130, 188, 57, 20}, QString(), false},
        };
        for (const auto& c : controls) {
            QVERIFY(c.widget);
            QCOMPARE(c.widget->parentWidget(), m->content());
            QCOMPARE(c.widget->geometry(), c.geometry);
            QCOMPARE(c.widget->font().bold(), c.bold);
            QString text;
            if (auto* label = qobject_cast<QLabel*>(c.widget))
                text = label->text();
            else if (auto* button = qobject_cast<QPushButton*>(c.widget))
                text = button->text();
            else
                text = qobject_cast<QComboBox*>(c.widget)->currentText();
            QCOMPARE(text, c.text);
        }
        QVERIFY(!m->AddAccount()->isDefault());
        // The focus sink lies wholly below the visible content and holds nothing.
        QVERIFY(m->ComboBox2()->geometry().top() >= m->content()->height());
        QCOMPARE(m->ComboBox2()->count(), 0);

        // One typed change goes into the chooser; the focus then moves to the sink, so the next
        // keystroke lands there and the chooser keeps its single change.
        QLineEdit* edit = m->ComboBox1()->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_7);
        QCOMPARE(m->ComboBox1()->currentText(), QStringLiteral("7"));
        QVERIFY(m->focusWidget() == m->ComboBox2() || m->focusWidget() == m->ComboBox2()->lineEdit());
        QTest::keyClick(m->focusWidget(), Qt::Key_5);
        QCOMPARE(m->ComboBox1()->currentText(), QStringLiteral("7"));
        QCOMPARE(m->ComboBox2()->currentText(), QStringLiteral("5"));

        // Picking from the list is a change too.
        edit->setFocus();
        pickRow(m->ComboBox1(), QStringLiteral("3"));
        QCOMPARE(m->ComboBox1()->currentText(), QStringLiteral("3"));
        QVERIFY(m->focusWidget() == m->ComboBox2() || m->focusWidget() == m->ComboBox2()->lineEdit());

        // Choosing the command again brings the same window back, as it was.
        QCOMPARE(chooseManageAccounts(), m);
        QCOMPARE(m->ComboBox1()->currentText(), QStringLiteral("3"));
        QCOMPARE(env.finish(), QString());
    }

    void countAndList_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("adds");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("chooser");
        const QStringList none;
        QTest::newRow("three accounts") << 3 << 2 << 0 << QStringList{"1", "2", "3"} << "2";
        QTest::newRow("two added") << 3 << 2 << 2 << QStringList{"1", "2", "3", "4", "5"} << "2";
        QTest::newRow("active beyond the count") << 3 << 7 << 0 << QStringList{"1", "2", "3"} << "7";
        QTest::newRow("no accounts") << 0 << 1 << 0 << none << "1";
        QTest::newRow("no accounts, one added") << 0 << 1 << 1 << QStringList{"1"} << "1";
        QTest::newRow("negative count, one added") << -2 << 1 << 1 << none << "1";
    }
    void countAndList() {
        QFETCH(int, total);
        QFETCH(int, active);
        QFETCH(int, adds);
        QFETCH(QStringList, rows);
        QFETCH(QString, chooser);
        TestEnv env;
        startWith(total, active);
        ManageAccounts* m = chooseManageAccounts();
        QVERIFY(m);
        for (int i = 0; i < adds; ++i)
            m->AddAccount()->click();

        QCOMPARE(AccountTotal, total + adds);
        QCOMPARE(m->AccountNo()->text(), QString::number(total + adds));
        QCOMPARE(rowsOf(m->ComboBox1()), rows);
        QCOMPARE(m->ComboBox1()->currentText(), chooser);
        QCOMPARE(AccountNum, active);
        // Adding an account writes nothing: no account folder, no main data file.
        QVERIFY(!QFileInfo::exists(env.prefsFolder() + QStringLiteral("/Domivo")));
        QVERIFY(!QFileInfo::exists(prefsFilePath()));
        QCOMPARE(env.finish(), QString());
    }

    void closingSetsTheAccount_data() {
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("account");
        QTest::newRow("untouched") << int(Untouched) << "2" << 2;
        QTest::newRow("picked 3") << int(Picked) << "3" << 3;
        QTest::newRow("picked 1") << int(Picked) << "1" << 1;
        QTest::newRow("emptied") << int(Typed) << "" << 0;
        QTest::newRow("typed 7") << int(Typed) << "7" << 7;
        QTest::newRow("negative") << int(Typed) << "-4" << -4;
        QTest::newRow("starts with a letter") << int(Typed) << "x3" << 0;
        QTest::newRow("number then letters") << int(Typed) << "12ab" << 12;
    }
    void closingSetsTheAccount() {
        QFETCH(int, change);
        QFETCH(QString, text);
        QFETCH(int, account);
        TestEnv env;
        CP* cp = startWith(3, 2);
        ManageAccounts* m = chooseManageAccounts();
        QVERIFY(m);
        // A button left selected, so that its clearing shows.
        cp->RB5()->setChecked(true);
        if (change == Picked) {
            pickRow(m->ComboBox1(), text);
        } else if (change == Typed) {
            QLineEdit* edit = m->ComboBox1()->lineEdit();
            edit->setFocus();
            edit->selectAll();
            // The keys go straight to the field, as a pasted text would arrive.
            if (text.isEmpty())
                QTest::keyClick(edit, Qt::Key_Delete);
            else
                QTest::keyClicks(edit, text);
        }
        QCOMPARE(m->ComboBox1()->currentText(), text);
        QCOMPARE(rowsOf(m->ComboBox1()), QStringList({"1", "2", "3"}));

        m->close();
        QVERIFY(!openWindow<ManageAccounts>());
        QCOMPARE(AccountNum, account);
        QCOMPARE(AccountTotal, 3);
        QCOMPARE(openWindow<CP>(), cp);
        QCOMPARE(cp->windowTitle(), QStringLiteral("Account %1 Control Window").arg(account));
        QVERIFY(!anyButtonSelected(cp));
        QCOMPARE(env.finish(), QString());
    }

    void nextSheetReadsTheChosenAccount() {
        TestEnv env;
        CP* cp = startWith(3, 2);
        QStringList fields(58);
        fields[0] = QStringLiteral("Alice Example");
        fields[28] = QStringLiteral("Pays early");
        for (int j = 0; j < 29; ++j)
            fields[29 + j] = QString::fromUtf8(Account::DefaultLabels[size_t(j)]);
        fields[29] = QStringLiteral("Owner:");
        TestFiles::writeAll(accountFolder(env, 3) + QStringLiteral("/Account"),
                            TestFiles::scramble((fields.join(u'\t') + u'\t').toUtf8()));

        ManageAccounts* m = chooseManageAccounts();
        QVERIFY(m);
        pickRow(m->ComboBox1(), QStringLiteral("3"));
        m->close();
        QCOMPARE(cp->windowTitle(), QStringLiteral("Account 3 Control Window"));
        QVERIFY(!anyButtonSelected(cp));

        cp->RB1()->click();
        Account* sheet = openWindow<Account>();
        QVERIFY(sheet);
        QCOMPARE(sheet->windowTitle(), QStringLiteral("Account 3: Account Info"));
        QCOMPARE(sheet->TextField1(0)->text(), QStringLiteral("Alice Example"));
        QCOMPARE(sheet->TextArea1()->toPlainText(), QStringLiteral("Pays early"));
        QCOMPARE(sheet->ParameterCell(0)->text(), QStringLiteral("Owner:"));
        QCOMPARE(env.finish(), QString());
    }

    void openingClosesOpenSheets() {
        TestEnv env;
        CP* cp = startWith(3, 2);
        cp->RB1()->click();
        cp->RB8()->click();
        Account* account = openWindow<Account>();
        LedgerSheet* expense = openWindow<Expense2>();
        QVERIFY(account && expense);
        QVERIFY(AccountOpen && Expense2Open);
        QTest::keyClicks(account->TextField1(0), QStringLiteral("Bob Tenant"));
        QTest::keyClicks(expense->NormalCell(1), QStringLiteral("250"));
        QVERIFY(cp->RB8()->isChecked());
        CloseOrder closes;
        account->installEventFilter(&closes);
        expense->installEventFilter(&closes);

        QVERIFY(chooseManageAccounts());
        QCOMPARE(closes.order, QStringList({"Account", "Expense2"}));
        QVERIFY(!openWindow<Account>());
        QVERIFY(!openWindow<Expense2>());
        QVERIFY(!AccountOpen);
        QVERIFY(!Expense2Open);
        QVERIFY(!anyButtonSelected(cp));
        QCOMPARE(sheetFields(accountFolder(env, 2) + QStringLiteral("/Account")).value(0),
                 QStringLiteral("Bob Tenant"));
        QCOMPARE(sheetFields(accountFolder(env, 2) + QStringLiteral("/Expense/2027")).value(0), QStringLiteral("250"));
        QCOMPARE(env.finish(), QString());
    }

    void sheetOpenedMeanwhileKeepsTheOldAccount_data() {
        QTest::addColumn<bool>("chooseAgain");
        QTest::newRow("window closed") << false;
        QTest::newRow("command chosen again first") << true;
    }
    void sheetOpenedMeanwhileKeepsTheOldAccount() {
        QFETCH(bool, chooseAgain);
        TestEnv env;
        CP* cp = startWith(3, 2);
        ManageAccounts* m = chooseManageAccounts();
        QVERIFY(m);
        // The window is modeless: the Control Window's buttons still open sheets.
        cp->RB2()->click();
        LedgerSheet* sheet = openWindow<Income1>();
        QVERIFY(sheet);
        QTest::keyClicks(sheet->NormalCell(1), QStringLiteral("150"));
        pickRow(m->ComboBox1(), QStringLiteral("3"));
        const QString oldFile = accountFolder(env, 2) + QStringLiteral("/Income/2026");
        const QString newFile = accountFolder(env, 3) + QStringLiteral("/Income/2026");

        if (chooseAgain) {
            QCOMPARE(chooseManageAccounts(), m);
            QVERIFY(!openWindow<Income1>());
            QVERIFY(!Income1Open);
            QVERIFY(!cp->RB2()->isChecked());
            QCOMPARE(sheetFields(oldFile).value(0), QStringLiteral("150"));
            QCOMPARE(m->ComboBox1()->currentText(), QStringLiteral("3"));
            QCOMPARE(AccountNum, 2);
        }
        m->close();
        QCOMPARE(AccountNum, 3);
        QVERIFY(!openWindow<Income1>());
        QVERIFY(!Income1Open);
        QCOMPARE(sheetFields(oldFile).value(0), QStringLiteral("150"));
        QVERIFY(!QFileInfo::exists(newFile));
        QCOMPARE(env.finish(), QString());
    }

    void quittingWhileOpen_data() {
        QTest::addColumn<bool>("closeControlWindow");
        QTest::newRow("Control Window closed") << true;
        QTest::newRow("Quit command") << false;
    }
    void quittingWhileOpen() {
        QFETCH(bool, closeControlWindow);
        TestEnv env;
        QPointer<CP> cp = startWith(3, 2);
        ManageAccounts* m = chooseManageAccounts();
        QVERIFY(m);
        m->AddAccount()->click();
        m->AddAccount()->click();
        pickRow(m->ComboBox1(), QStringLiteral("4"));

        if (closeControlWindow)
            cp->close();
        else
            Menus::dispatch(QStringLiteral("FileQuit"));
        QVERIFY(Quit::hasQuit());
        QVERIFY(WindowRegistry::all().isEmpty());
        QCOMPARE(AccountNum, 4);
        processDeferredDeletes();
        // No Control Window was opened again on the way out.
        QVERIFY(cp.isNull());
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<CP*>(w));
        QVERIFY(QString::fromUtf8(TestFiles::readAll(prefsFilePath())).split(u'\n').contains("#AccountTotal 5"));
        QCOMPARE(env.finish(), QString());
    }
};

DOMIVO_TEST(TestManageAccounts)
#include "tst_ManageAccounts.moc"
