/*
 * Checks the menu bars the program builds for each kind of window. It checks their menus, items,
 * names, texts and shortcuts. It checks that windows show the very same shared bar objects, and
 * that each bar is built only once however many sheets use it. It also tests how Menus::dispatch
 * routes a command: first to the active window, then to the application. It tests the Edit
 * commands on focused fields, and that Quit from a sheet saves every open sheet and the main data
 * file. Each test sets up its own TestEnv and ends by expecting env.finish() to report nothing.
 */
#include "TestEnv.h"
#include "TestMain.h"

#include "control/CP.h"
#include "control/ManageAccounts.h"
#include "control/MenuBars.h"
#include "core/Globals.h"
#include "core/PasswordWindow.h"
#include "platform/Menus.h"
#include "sheets/Account.h"
#include "sheets/LedgerSheets.h"
#include "sheets/SheetFiles.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

namespace {
// Maps a test row's bar name to that kind's shared bar instance. An unknown name gives null, which
// the bars test catches with QVERIFY before using it.
MenuBarModel* barNamed(const QString& name) {
    if (name == QLatin1String("CP"))
        return CPMenuBarInstance();
    if (name == QLatin1String("Help"))
        return HelpMenuBarInstance();
    if (name == QLatin1String("Account"))
        return AccountMenuBarInstance();
    if (name == QLatin1String("Income"))
        return IncomeMenuBarInstance();
    if (name == QLatin1String("Expense"))
        return ExpenseMenuBarInstance();
    if (name == QLatin1String("Password"))
        return PasswordMenuBarInstance();
    return nullptr;
}

// One line per menu or item: Name, "Text" and shortcut; items indented below their menu.
QString describe(const QAction* action) {
    // A separator has no text, so it reads as "Name -", matching expected lines such as "
    // UntitledMenu1 -".
    if (action->isSeparator())
        return action->objectName() + QStringLiteral(" -");
    QString line = action->objectName() + QStringLiteral(" \"") + action->text() + u'"';
    // PortableText gives the platform-independent form, so the expected lines can say "Ctrl+Z"
    // wherever the test runs. Items without a shortcut get nothing appended.
    if (!action->shortcut().isEmpty())
        line += u' ' + action->shortcut().toString(QKeySequence::PortableText);
    return line;
}

// The bar as a window shows it: its top menus left to right, each with its items top to bottom.
QStringList describe(const QList<QAction*>& topMenus) {
    // For the Help window's bar, the lines are its File menu, then Print Help, then the Edit menu
    // and its items. Each item line is indented two spaces below its menu.
    QStringList lines;
    for (const QAction* top : topMenus) {
        lines << describe(top);
        if (top->menu()) {
            // A top menu's QMenu must carry the same Name as its menu action. A mismatch adds an
            // extra line, so the list comparison fails and shows the offending name.
            if (top->menu()->objectName() != top->objectName())
                lines << QStringLiteral("menu object named ") + top->menu()->objectName();
            for (const QAction* item : top->menu()->actions())
                lines << QStringLiteral("  ") + describe(item);
        }
    }
    return lines;
}

// The bar's menus as the top-level actions a window's QMenuBar holds. These can be compared
// directly with window->menuBar()->actions().
QList<QAction*> menuActions(const MenuBarModel* bar) {
    QList<QAction*> out;
    for (QMenu* menu : bar->menus())
        out << menu->menuAction();
    return out;
}

// Menus and items in bar order, separators included.
QList<QAction*> flatten(const QList<QAction*>& topMenus) {
    // Each menu action comes first, followed by its items. This is the order allItems() must
    // return.
    QList<QAction*> out;
    for (QAction* top : topMenus) {
        out << top;
        if (top->menu())
            out << top->menu()->actions();
    }
    return out;
}

// The item of that Name in the window's own menu bar, as the user would choose it.
QAction* itemOf(QMainWindow* window, const QString& name) {
    // QMainWindow::menuBar() would create an empty bar on a window that has none. Checking
    // menuWidget() first keeps a bar-less window such as Manage Accounts without one, and returns
    // null instead.
    if (!window->menuWidget())
        return nullptr;
    // The first action with a matching objectName wins, whether it is a menu or an item.
    for (QAction* action : flatten(window->menuBar()->actions()))
        if (action->objectName() == name)
            return action;
    return nullptr;
}

// This Edit menu is shared by the Control Window, Help and sheet bars. It has 9 lines: the menu
// and 8 items, separators included.
const QStringList editMenu = {
    QStringLiteral("EditMenu \"&Edit\""),
    QStringLiteral("  EditUndo \"&Undo\" Ctrl+Z"),
    QStringLiteral("  UntitledMenu1 -"),
    QStringLiteral("  EditCut \"Cu&t\" Ctrl+X"),
    QStringLiteral("  EditCopy \"&Copy\" Ctrl+C"),
    QStringLiteral("  EditPaste \"&Paste\" Ctrl+V"),
    QStringLiteral("  EditClear \"&Delete\""),
    QStringLiteral("  UntitledMenu0 -"),
    QStringLiteral("  EditSelectAll \"Select &All\" Ctrl+A"),
};

// The menu text "Help " keeps its trailing space exactly as the bars give it.
const QStringList helpMenu = {
    QStringLiteral("HelpMenu \"Help \""),
    QStringLiteral("  HelpShowHelp \"Show Help\""),
    QStringLiteral("  HelpAbout \"About...\""),
};

// The sheet bars differ only in the kind named in the Parameter Labels items. For "Income" they
// read "ParameterLabelsCopyIncomeLabels \"Copy Income Labels\"". The count is 2 File lines, 9 Edit
// lines, 3 Parameter Labels lines and 3 Help lines, 17 in all.
QStringList sheetBar(const QString& kind) {
    return QStringList{QStringLiteral("FileMenu \"&File\""), QStringLiteral("  FileQuit \"&Quit\" Ctrl+Q")} + editMenu +
           QStringList{QStringLiteral("ParameterLabelsMenu \"Parameter Labels\""),
                       QStringLiteral("  ParameterLabelsCopy%1Labels \"Copy %1 Labels\"").arg(kind),
                       QStringLiteral("  ParameterLabelsPaste%1Labels \"Paste %1 Labels\"").arg(kind)} +
           helpMenu;
}

// The window is activated through the windowing system and also set active on the application
// directly. Callers still wait with qWaitForWindowActive before relying on it.
void activate(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
    QApplication::setActiveWindow(window);
}

// Creates or returns the window named by a test row. An unknown name gives null.
AppWindow* openByName(const QString& name) {
    if (name == QLatin1String("CP"))
        return CPInstance();
    if (name == QLatin1String("Account"))
        return AccountInstance();
    if (name == QLatin1String("Income3"))
        return Income3Instance();
    if (name == QLatin1String("Expense5"))
        return Expense5Instance();
    if (name == QLatin1String("PasswordWindow"))
        return PasswordWindowInstance();
    if (name == QLatin1String("ManageAccounts"))
        return ManageAccountsInstance();
    return nullptr;
}
} // namespace

class TestMenuBars : public QObject {
    Q_OBJECT
private slots:
    void bars_data() {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("items");
        // The 19 items are 3 File, 9 Edit, 2 Accounts, 2 Check for Update and 3 Help lines. They
        // are counted as flattened actions, menus included.
        QTest::newRow("Control Window") << "CP"
                                        << (QStringList{QStringLiteral("FileMenu \"&File\""),
                                                        QStringLiteral("  FilePrint \"Print Help\" Ctrl+P"),
                                                        QStringLiteral("  FileQuit \"&Quit\" Ctrl+Q")} +
                                            editMenu +
                                            QStringList{QStringLiteral("AccountsMenu \"Accounts\""),
                                                        QStringLiteral("  AccountsManageAccounts \"Manage Accounts\""),
                                                        QStringLiteral("CheckforUpdateMenu \"Check for Update\""),
                                                        QStringLiteral("  CheckforUpdateCheckNow \"Check Now\"")} +
                                            helpMenu)
                                        << 19;
        // The Help window's bar is only File, with Print Help, and Edit: 2 plus 9 gives 11.
        QTest::newRow("Help window") << "Help"
                                     << (QStringList{QStringLiteral("FileMenu \"&File\""),
                                                     QStringLiteral("  FilePrint \"Print Help\" Ctrl+P")} +
                                         editMenu)
                                     << 11;
        QTest::newRow("Account Info") << "Account" << sheetBar(QStringLiteral("Account")) << 17;
        QTest::newRow("Income") << "Income" << sheetBar(QStringLiteral("Income")) << 17;
        QTest::newRow("Expense") << "Expense" << sheetBar(QStringLiteral("Expense")) << 17;
        // The password bar holds only Help and Show Help, so About is absent there.
        QTest::newRow("password") << "Password"
                                  << QStringList{QStringLiteral("HelpMenu \"Help \""),
                                                 QStringLiteral("  HelpShowHelp \"Show Help\"")}
                                  << 2;
    }
    void bars() {
        QFETCH(QString, bar);
        QFETCH(QStringList, expected);
        QFETCH(int, items);
        MenuBarModel* model = barNamed(bar);
        QVERIFY(model);
        // Asking twice must give the same object, since each kind has one bar instance.
        QCOMPARE(barNamed(bar), model);

        const QList<QAction*> shown = flatten(menuActions(model));
        QCOMPARE(describe(menuActions(model)), expected);
        // allItems() must list exactly what the menus show, in bar order, menus and separators
        // included.
        QCOMPARE(model->allItems(), shown);
        QCOMPARE(shown.size(), items);
        for (QAction* action : shown) {
            // Every shown action can be looked up by its Name and returns itself.
            QCOMPARE(model->item(action->objectName()), action);
            QVERIFY2(action->isVisible() && action->isEnabled(), qPrintable(action->objectName()));
        }
        // An unknown Name gives null rather than some other item.
        QCOMPARE(model->item(QStringLiteral("NoSuchItem")), nullptr);
    }

    // Every window shows its kind's menus, the very same objects; Manage Accounts has no bar.
    void windowsShowTheirBar_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("bar");
        QTest::newRow("Control Window") << QStringLiteral("CP") << QStringLiteral("CP");
        QTest::newRow("Account Info") << QStringLiteral("Account") << QStringLiteral("Account");
        QTest::newRow("Income") << QStringLiteral("Income3") << QStringLiteral("Income");
        QTest::newRow("Expense") << QStringLiteral("Expense5") << QStringLiteral("Expense");
        QTest::newRow("password") << QStringLiteral("PasswordWindow") << QStringLiteral("Password");
        QTest::newRow("Manage Accounts") << QStringLiteral("ManageAccounts") << QString();
    }
    void windowsShowTheirBar() {
        QFETCH(QString, window);
        QFETCH(QString, bar);
        TestEnv env;
        getPrefs();
        AppWindow* w = openByName(window);
        QVERIFY(w);
        // An empty bar column means the window has no bar at all. There is no menu widget, and the
        // height used for layout is 0.
        if (bar.isEmpty()) {
            QCOMPARE(w->menuWidget(), nullptr);
            QCOMPARE(w->menuBarHeight(), 0);
        } else {
            QVERIFY(w->menuWidget());
            // The window holds the model's own QAction objects, not copies, so a change to the
            // model shows in every window.
            QCOMPARE(w->menuBar()->actions(), menuActions(barNamed(bar)));
            QVERIFY(w->menuBarHeight() > 0);
            // The bar is drawn inside the window rather than handed to a native global menu. This
            // is why menuBarHeight() is above 0.
            QVERIFY(!w->menuBar()->isNativeMenuBar());
        }
        QCOMPARE(env.finish(), QString());
    }

    void barBuiltOnceForAllSheets_data() {
        QTest::addColumn<bool>("income");
        QTest::newRow("Income") << true;
        QTest::newRow("Expense") << false;
    }
    void barBuiltOnceForAllSheets() {
        QFETCH(bool, income);
        TestEnv env;
        getPrefs();
        // Start as a fresh program does: no bar built yet.
        ReleaseMenuBars();
        const int before = MenuBarsBuilt();
        CP* cp = CPInstance();
        // Buttons 2 to 6 open Income years 1 to 5, and buttons 7 to 11 open Expense years 1 to 5.
        // For example, income year 3 is button 2 + 3 - 1 = 4.
        const int firstButton = income ? 2 : 7;
        for (int year = 1; year <= 5; ++year)
            cp->RB(firstButton + year - 1)->click();
        // The Control Window's bar and the one bar of the sheets' kind.
        QCOMPARE(MenuBarsBuilt() - before, 2);
        const QList<QAction*> menus = menuActions(income ? static_cast<MenuBarModel*>(IncomeMenuBarInstance())
                                                         : static_cast<MenuBarModel*>(ExpenseMenuBarInstance()));
        // Fetching the instance again builds nothing new.
        QCOMPARE(MenuBarsBuilt() - before, 2);
        for (int year = 1; year <= 5; ++year) {
            LedgerSheet* sheet = OpenLedger(income, year);
            QVERIFY(sheet);
            QCOMPARE(sheet->menuBar()->actions(), menus);
        }
        // The Quit item in year 1's sheet and in year 5's sheet is one and the same QAction.
        QAction* quit = itemOf(OpenLedger(income, 1), QStringLiteral("FileQuit"));
        QVERIFY(quit);
        QCOMPARE(itemOf(OpenLedger(income, 5), QStringLiteral("FileQuit")), quit);

        // A sheet closed and opened again shows the same menus; its bar outlives it.
        LedgerSheet* third = OpenLedger(income, 3);
        third->close();
        // The close takes effect through deferred deletion. It must be processed before OpenLedger
        // can report the sheet gone.
        processDeferredDeletes();
        QCOMPARE(OpenLedger(income, 3), nullptr);
        // The same year's button, firstButton + 2, opens year 3 again.
        cp->RB(firstButton + 2)->click();
        LedgerSheet* reopened = OpenLedger(income, 3);
        QVERIFY(reopened);
        QCOMPARE(reopened->menuBar()->actions(), menus);
        // Reopening still builds no bar, since the kind's bar outlived the closed sheet.
        QCOMPARE(MenuBarsBuilt() - before, 2);
        QCOMPARE(env.finish(), QString());
    }

    // The active window's own handler is asked first; only the password window has one.
    void dispatchAsksActiveWindowFirst() {
        TestEnv env;
        getPrefs();
        int showHelp = 0;
        int about = 0;
        // Each application handler counts its calls and returns true, which marks the command as
        // handled.
        Menus::bindAppHandler(QStringLiteral("HelpShowHelp"), [&showHelp] {
            ++showHelp;
            return true;
        });
        Menus::bindAppHandler(QStringLiteral("HelpAbout"), [&about] {
            ++about;
            return true;
        });

        PasswordWindow* password = PasswordWindowInstance();
        activate(password);
        QVERIFY(QTest::qWaitForWindowActive(password));
        // Dispatch reports the command handled while the application counter stays at 0. The
        // password window's own handler took it, and the menu item's trigger goes the same way.
        QVERIFY(Menus::dispatch(QStringLiteral("HelpShowHelp")));
        QAction* item = itemOf(password, QStringLiteral("HelpShowHelp"));
        QVERIFY(item);
        item->trigger();
        QCOMPARE(showHelp, 0);
        // The password window handles nothing else: About still reaches the application.
        QVERIFY(Menus::dispatch(QStringLiteral("HelpAbout")));
        QCOMPARE(about, 1);

        // With the password window still open but another window active, the application answers.
        CP* cp = CPInstance();
        activate(cp);
        QVERIFY(QTest::qWaitForWindowActive(cp));
        // Once the Control Window is active, both dispatch and the menu item reach the application
        // handler, taking the count to 1 and then 2.
        QVERIFY(Menus::dispatch(QStringLiteral("HelpShowHelp")));
        QCOMPARE(showHelp, 1);
        itemOf(cp, QStringLiteral("HelpShowHelp"))->trigger();
        QCOMPARE(showHelp, 2);
        // An Edit command with no text field focused is left unhandled.
        cp->RB(1)->setFocus();
        QVERIFY(!Menus::dispatch(QStringLiteral("EditCopy")));
        QCOMPARE(env.finish(), QString());
    }

    // The Edit commands act on the focused text field or text area of the active window; a
    // read-only total only lets its text be selected and copied.
    void editCommands_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clipboard");
        const QString was = QStringLiteral("Rent received");
        const QString before = QStringLiteral("on the clipboard before");
        // The same eight command sequences run on a ledger's editable parameter cell, "label", and
        // on the Account notes area, "notes". Each starts with "Rent received" and the cursor at
        // the start. For example, a paste at the cursor puts the clipboard text before it.
        for (const char* target : {"label", "notes"}) {
            auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(target, name))) << target;
            };
            row("select all, copy") << QStringList{"EditSelectAll", "EditCopy"} << was << was;
            row("select all, cut") << QStringList{"EditSelectAll", "EditCut"} << QString() << was;
            row("select all, delete") << QStringList{"EditSelectAll", "EditClear"} << QString() << before;
            row("select all, paste") << QStringList{"EditSelectAll", "EditPaste"} << before << before;
            row("cut, paste back") << QStringList{"EditSelectAll", "EditCut", "EditPaste"} << was << was;
            row("cut, undo") << QStringList{"EditSelectAll", "EditCut", "EditUndo"} << was << was;
            // With nothing selected, Delete removes nothing and leaves the clipboard untouched.
            row("delete with nothing selected") << QStringList{"EditClear"} << was << before;
            row("paste at the cursor") << QStringList{"EditPaste"} << before + was << before;
        }
        // The read-only total lets text be copied, but cut, delete and paste change neither its
        // text nor the clipboard.
        QTest::newRow("total: select all, copy") << "total" << QStringList{"EditSelectAll", "EditCopy"} << was << was;
        QTest::newRow("total: select all, cut") << "total" << QStringList{"EditSelectAll", "EditCut"} << was << before;
        QTest::newRow("total: select all, delete")
            << "total" << QStringList{"EditSelectAll", "EditClear"} << was << before;
        QTest::newRow("total: select all, paste")
            << "total" << QStringList{"EditSelectAll", "EditPaste"} << was << before;
    }
    void editCommands() {
        QFETCH(QString, target);
        QFETCH(QStringList, commands);
        QFETCH(QString, text);
        QFETCH(QString, clipboard);
        TestEnv env;
        getPrefs();
        // This must equal the data rows' "before" string, which the expected clipboard values rely
        // on.
        QApplication::clipboard()->setText(QStringLiteral("on the clipboard before"));
        const QString was = QStringLiteral("Rent received");
        AppWindow* sheet = nullptr;
        QLineEdit* line = nullptr;
        QTextEdit* area = nullptr;
        if (target == QLatin1String("notes")) {
            Account* account = AccountInstance();
            area = account->TextArea1();
            area->setPlainText(was);
            // Placing the cursor at the start makes a paste without a selection insert ahead of
            // the old text.
            area->moveCursor(QTextCursor::Start);
            sheet = account;
        } else {
            // Button 3 opens Income year 2, the sheet OpenLedger(true, 2) then returns.
            CPInstance()->RB(3)->click();
            LedgerSheet* ledger = OpenLedger(true, 2);
            line = target == QLatin1String("total") ? ledger->SumCell(1) : ledger->ParameterCell(4);
            // Confirms the total cell is the read-only one and the parameter cell is editable, so
            // each row tests the kind of field it means to.
            QCOMPARE(line->isReadOnly(), target == QLatin1String("total"));
            line->setText(was);
            line->setCursorPosition(0);
            sheet = ledger;
        }
        QWidget* field = line ? static_cast<QWidget*>(line) : area;
        activate(sheet);
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        field->setFocus();
        // Focus must really be on the field, because the Edit commands act on the focused widget
        // of the active window.
        QCOMPARE(QApplication::focusWidget(), field);
        for (const QString& command : commands)
            QVERIFY2(Menus::dispatch(command), qPrintable(command));
        QCOMPARE(line ? line->text() : area->toPlainText(), text);
        QCOMPARE(QApplication::clipboard()->text(), clipboard);
        QCOMPARE(env.finish(), QString());
    }

    // Quit from a sheet saves every open sheet and the main data file.
    void quitFromSheet_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("dispatch") << "dispatch";
        QTest::newRow("menu item") << "menu item";
        QTest::newRow("shortcut") << "shortcut";
    }
    void quitFromSheet() {
        QFETCH(QString, how);
        TestEnv env;
        getPrefs();
        CP* cp = CPInstance();
        // Button 1 opens Account Info, button 8 opens Expense year 2 and button 2 opens Income
        // year 1.
        cp->RB(1)->click();
        cp->RB(8)->click();
        cp->RB(2)->click();
        Account* account = openWindow<Account>();
        LedgerSheet* expense = OpenLedger(false, 2);
        LedgerSheet* income = OpenLedger(true, 1);
        QVERIFY(account && expense && income);
        account->ParameterCell(0)->setText(QStringLiteral("Owner:"));
        expense->ParameterCell(3)->setText(QStringLiteral("Water"));
        income->ParameterCell(1)->setText(QStringLiteral("Rent"));
        const QString prefsFile = env.prefsFolder() + QStringLiteral("/domivo.txt");
        // The main data file does not exist yet, so finding it afterwards shows that Quit wrote
        // it.
        QVERIFY(!QFile::exists(prefsFile));

        // The income sheet is made active so the Quit comes from a sheet, not the Control Window.
        activate(income);
        QVERIFY(QTest::qWaitForWindowActive(income));
        if (how == QLatin1String("dispatch")) {
            QVERIFY(Menus::dispatch(QStringLiteral("FileQuit")));
        } else if (how == QLatin1String("menu item")) {
            QAction* quit = itemOf(income, QStringLiteral("FileQuit"));
            QVERIFY(quit);
            quit->trigger();
        } else {
            income->ParameterCell(1)->setFocus();
            // Ctrl+Q is the File menu's Quit shortcut, pressed while a sheet field has the focus.
            QTest::keyClick(income->ParameterCell(1), Qt::Key_Q, Qt::ControlModifier);
        }
        // Quit closes every registered window. Deferred deletes are processed before the saved
        // files are read.
        QVERIFY(Quit::hasQuit());
        QVERIFY(WindowRegistry::all().isEmpty());
        processDeferredDeletes();

        QVERIFY(QFile::exists(prefsFile));
        const QString folder = env.prefsFolder() + QStringLiteral("/Domivo/1/");
        // The ledger files are named by the year labels. Expense year 2 saves under YearLabel(2)
        // and Income year 1 under YearLabel(1).
        const QString year1 = YearLabel(1);
        const QString year2 = YearLabel(2);
        const struct {
            QString path;
            QString label;
        } saved[] = {{folder + QStringLiteral("Account"), QStringLiteral("Owner:")},
                     {folder + QStringLiteral("Expense/") + year2, QStringLiteral("Water")},
                     {folder + QStringLiteral("Income/") + year1, QStringLiteral("Rent")}};
        for (const auto& file : saved) {
            QStringList fields;
            QString error;
            // The Account file loads with the Account sheet's limits, and the other files with the
            // ledger limits.
            const auto sheet = file.path.endsWith(QStringLiteral("/Account")) ? SheetLimits::Sheet::Account
                                                                              : SheetLimits::Sheet::Ledger;
            QCOMPARE(SheetFiles::load(file.path, sheet, &fields, &error), SheetFiles::Load::Loaded);
            // The label typed before quitting must be among the loaded fields, which shows that
            // each sheet saved its edit.
            QVERIFY2(fields.contains(file.label), qPrintable(file.path));
        }
        QCOMPARE(env.finish(), QString());
    }
};

DOMIVO_TEST(TestMenuBars)
#include "tst_MenuBars.moc"
