#include "TestEnv.h"
#include "TestMain.h"

#include "control/CP.h"
#include "control/ManageAccounts.h"
#include "control/MenuBars.h"
#include "core/Globals.h"
#include "platform/Menus.h"
#include "platform/MsgBox.h"
#include "sheets/Account.h"
#include "sheets/LedgerSheets.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <cstdint>
#include <limits>

#include <X11/Xlib.h>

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

// The place of a window in the X server's stacking order, counted from the bottom: the place among
// the root window's children of the window that holds it (itself when no window manager frames it);
// -1 when the server cannot tell. Asked on the application's own connection, so after every request
// the application has sent, a raise included.
int stackingPlace(QWidget* window) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return -1;
    const auto childrenOf = [display](Window w, Window* parent) {
        Window root = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        QList<Window> list;
        if (XQueryTree(display, w, &root, parent, &children, &count))
            list = QList<Window>(children, children + count);
        if (children)
            XFree(children);
        return list;
    };
    const Window root = DefaultRootWindow(display);
    Window top = Window(window->winId());
    for (;;) {
        Window parent = 0;
        childrenOf(top, &parent);
        if (parent == root)
            break;
        if (!parent)
            return -1;
        top = parent;
    }
    Window none = 0;
    return int(childrenOf(root, &none).indexOf(top));
}

// How the user leaves the chooser before closing the window.
enum Change { Untouched, Picked, Typed };

constexpr int32_t MaxInt32 = std::numeric_limits<int32_t>::max();
constexpr int32_t MinInt32 = std::numeric_limits<int32_t>::min();

// The text of the list row that the user sees at a point of the list's viewport.
QString rowShownAt(QAbstractItemView* view, QPoint point) { return view->indexAt(point).data().toString(); }

// Records the order in which windows receive their close event, and how far the Manage
// Accounts window had got with its own opening at that moment.
class CloseOrder : public QObject {
public:
    QStringList order;
    QStringList chooserRows;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            order << QString::fromLatin1(watched->metaObject()->className());
            const ManageAccounts* m = openWindow<ManageAccounts>();
            chooserRows << (m ? QString::number(m->ComboBox1()->count()) : QStringLiteral("no window"));
        }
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

        // The first line's three texts stand side by side at the top of 20, each as wide as its
        // text (how they read is TestTextsFit's); the other controls where the layout puts them.
        const QRect line(0, 20, 0, 20);
        const struct {
            QWidget* widget;
            QRect geometry;
            QString text;
            bool bold;
        } controls[] = {
            {m->Label1(), line, QStringLiteral("You have "), true},
            {m->AccountNo(), line, QStringLiteral("3"), true},
            {m->Label3(), line, QStringLiteral("Account(s)."), true},
            {m->AddAccount(), {40, 57, 139, 20}, QStringLiteral("Add New Account"), true},
            {m->ComboBox1(), {130, 101, 57, 20}, QStringLiteral("2"), false},
            {m->Label4(), {16, 102, 115, 20}, QStringLiteral("Select Account"), true},
            {m->ComboBox2(), {130, 188, 57, 20}, QString(), false},
        };
        for (const auto& c : controls) {
            QVERIFY(c.widget);
            QCOMPARE(c.widget->parentWidget(), m->content());
            if (c.geometry == line) {
                QCOMPARE(c.widget->y(), line.y());
                QCOMPARE(c.widget->height(), line.height());
            } else {
                QCOMPARE(c.widget->geometry(), c.geometry);
            }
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
        QVERIFY(m->Label1()->x() < m->AccountNo()->x());
        QVERIFY(m->AccountNo()->x() < m->Label3()->x());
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

    // Account counts as a main data file brings them: up to the integer limit, and beyond it
    // (clamped). The list holds at most its bound of rows; the count shown is always the true one.
    void anyAccountCount_data() {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("rows");
        QTest::newRow("none") << QByteArray("0") << 0 << 0;
        QTest::newRow("one") << QByteArray("1") << 1 << 1;
        QTest::newRow("the list's bound") << QByteArray("1000000") << 1000000 << 1000000;
        QTest::newRow("one above the bound") << QByteArray("1000001") << 1000001 << 1000000;
        QTest::newRow("the integer limit") << QByteArray("2147483647") << MaxInt32 << 1000000;
        QTest::newRow("beyond the limit") << QByteArray("99999999999") << MaxInt32 << 1000000;
        QTest::newRow("below the lowest integer") << QByteArray("-99999999999") << MinInt32 << 0;
    }
    void anyAccountCount() {
        QFETCH(QByteArray, written);
        QFETCH(int, total);
        QFETCH(int, rows);
        // Opening the window or its list the slow way takes seconds at a million accounts and
        // never ends at the integer limit; these bounds leave room for a loaded machine.
        const qint64 boundMs = 2000;
        TestEnv env;
        TestFiles::writeAll(prefsFilePath(), "#AccountNum 2\n#AccountTotal " + written +
                                                 "\n#Year1 2026\n#Year2 2027\n#Year3 2028\n#Year4 2029\n#Year5 2030\n");
        getPrefs();
        QCOMPARE(AccountTotal, total);
        CP* cp = CPInstance();
        QVERIFY(QTest::qWaitForWindowExposed(cp));

        QElapsedTimer timer;
        timer.start();
        ManageAccounts* m = chooseManageAccounts();
        QVERIFY(m);
        QVERIFY(QTest::qWaitForWindowExposed(m));
        const qint64 windowMs = timer.elapsed();
        QVERIFY2(windowMs < boundMs, qPrintable(QStringLiteral("the window took %1 ms").arg(windowMs)));
        QCOMPARE(m->AccountNo()->text(), QString::number(total));
        QCOMPARE(m->ComboBox1()->currentText(), QStringLiteral("2"));
        QCOMPARE(m->ComboBox1()->count(), rows);
        // Whoever asks for the chooser's size gets it without a pass over the rows.
        timer.restart();
        QVERIFY(m->ComboBox1()->sizeHint().isValid());
        QVERIFY(m->ComboBox1()->minimumSizeHint().isValid());
        const qint64 sizeMs = timer.elapsed();
        QVERIFY2(sizeMs < boundMs / 4, qPrintable(QStringLiteral("the chooser's size took %1 ms").arg(sizeMs)));

        // The drop-down list opens as quickly, starts at 1 and ends at its last listed row.
        QAbstractItemView* view = m->ComboBox1()->view();
        timer.restart();
        m->ComboBox1()->showPopup();
        if (rows > 0) {
            QVERIFY(QTest::qWaitForWindowExposed(view->window()));
            const qint64 listMs = timer.elapsed();
            QVERIFY2(listMs < boundMs, qPrintable(QStringLiteral("the list took %1 ms").arg(listMs)));
            QCOMPARE(rowShownAt(view, {4, 2}), QStringLiteral("1"));
            view->scrollToBottom();
            QCOMPARE(rowShownAt(view, {4, view->viewport()->height() - 3}), QString::number(rows));
            // The widest row, the last, has the room it needs to show whole, not elided.
            const QModelIndex last = view->model()->index(rows - 1, 0);
            QVERIFY(view->viewport()->rect().contains(view->visualRect(last)));
            QVERIFY(view->visualRect(last).width() >= view->sizeHintForIndex(last).width());
            m->ComboBox1()->hidePopup();
            QTRY_VERIFY(!view->isVisible());
        } else {
            QVERIFY(!view->isVisible());
        }

        // Add New Account: one more, except at the integer limit, where a message says why not.
        if (total == MaxInt32)
            MsgBox::setNextAnswer(MsgBox::Button::Ok);
        m->AddAccount()->click();
        const int32_t added = total == MaxInt32 ? total : total + 1;
        QCOMPARE(AccountTotal, added);
        QCOMPARE(m->AccountNo()->text(), QString::number(added));
        QCOMPARE(m->ComboBox1()->count(), std::clamp(added, 0, 1000000));
        QCOMPARE(m->ComboBox1()->currentText(), QStringLiteral("2"));
        const QList<MsgBox::Shown> shown = MsgBox::shown();
        if (total == MaxInt32) {
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.at(0).text, QStringLiteral("No further account can be added."));
        } else {
            QVERIFY(shown.isEmpty());
        }

        // Any number can still be typed, the largest too; the count and the choice reach the file.
        QLineEdit* edit = m->ComboBox1()->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("2147483647"));
        QCOMPARE(m->ComboBox1()->currentText(), QStringLiteral("2147483647"));
        m->close();
        QCOMPARE(AccountNum, MaxInt32);
        QCOMPARE(cp->windowTitle(), QStringLiteral("Account 2147483647 Control Window"));
        cp->close();
        const QStringList lines = QString::fromUtf8(TestFiles::readAll(prefsFilePath())).split(u'\n');
        QCOMPARE(lines.value(0), QStringLiteral("#AccountNum 2147483647"));
        QCOMPARE(lines.value(1), QStringLiteral("#AccountTotal %1").arg(added));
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
        QTest::newRow("fraction") << int(Typed) << "2.9" << 2;
        QTest::newRow("beyond the integer range") << int(Typed) << "99999999999" << MaxInt32;
        QTest::newRow("below the integer range") << int(Typed) << "-99999999999" << MinInt32;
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

    // A text pasted into the chooser is kept whole, past a line edit's default 32,767 characters.
    void longTextInChooser() {
        TestEnv env;
        startWith(3, 2);
        ManageAccounts* m = chooseManageAccounts();
        QVERIFY(m);
        const QString text = QString(40000, u'0') + u'7';
        QApplication::clipboard()->setText(text);
        QLineEdit* edit = m->ComboBox1()->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keySequence(edit, QKeySequence::Paste);
        QCOMPARE(m->ComboBox1()->currentText(), text);
        m->close();
        QCOMPARE(AccountNum, 7);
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
        // The sheets were saved first: the chooser was not filled yet.
        QCOMPARE(closes.chooserRows, QStringList({"0", "0"}));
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
        QPointer<LedgerSheet> sheet = openWindow<Income1>();
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        QTest::keyClicks(sheet->NormalCell(1), QStringLiteral("150"));
        const QString oldFile = accountFolder(env, 2) + QStringLiteral("/Income/2026");
        const QString newFile = accountFolder(env, 3) + QStringLiteral("/Income/2026");

        if (chooseAgain) {
            // From the Control Window's menu bar: the open window only comes to the front, above
            // the sheet opened after it, also where no window manager raises what gets the focus.
            QVERIFY(stackingPlace(m) >= 0);
            QVERIFY(stackingPlace(sheet) > stackingPlace(m));
            QAction* item = CPMenuBarInstance()->item(QStringLiteral("AccountsManageAccounts"));
            QVERIFY(item);
            item->trigger();
            QCOMPARE(openWindow<ManageAccounts>(), m);
            QVERIFY2(stackingPlace(m) > stackingPlace(sheet),
                     qPrintable(QStringLiteral("Manage Accounts at %1, the sheet at %2")
                                    .arg(stackingPlace(m))
                                    .arg(stackingPlace(sheet))));
            QVERIFY(QTest::qWaitForWindowActive(m));
            QVERIFY(Income1Open);
            QVERIFY(sheet);
            QCOMPARE(openWindow<Income1>(), sheet.data());
            QVERIFY(sheet->isVisible());
            QVERIFY(cp->RB2()->isChecked());
            QCOMPARE(sheet->NormalCell(1)->text(), QStringLiteral("150"));
            QVERIFY(!QFileInfo::exists(oldFile));
        }
        // Another account is chosen while the sheet is open; the sheet stays open until the
        // window closes, and then saves under the account it was opened for.
        pickRow(m->ComboBox1(), QStringLiteral("3"));
        QVERIFY(sheet);
        QVERIFY(Income1Open);
        QCOMPARE(AccountNum, 2);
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
        QTest::addColumn<QString>("savedAccount");
        // Closing the Control Window saves before the chooser's account becomes the active one;
        // Quit closes the later window, Manage Accounts, first.
        QTest::newRow("Control Window closed") << true << "#AccountNum 2";
        QTest::newRow("Quit command") << false << "#AccountNum 4";
    }
    void quittingWhileOpen() {
        QFETCH(bool, closeControlWindow);
        QFETCH(QString, savedAccount);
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
        const QStringList saved = QString::fromUtf8(TestFiles::readAll(prefsFilePath())).split(u'\n');
        QCOMPARE(saved.value(0), savedAccount);
        QCOMPARE(saved.value(1), QStringLiteral("#AccountTotal 5"));
        QCOMPARE(env.finish(), QString());
    }
};

DOMIVO_TEST(TestManageAccounts)
#include "tst_ManageAccounts.moc"
