/*
 * Builds the menu bar of each window kind from shared helpers that add menus and items by name,
 * and hands out one instance of each bar. Each Instance function goes through shared(), which
 * builds its bar on the first call, counts the build in barsBuilt and returns the same object on
 * every later call. ReleaseMenuBars destroys the bars but leaves the count, so a call after it
 * builds a fresh bar and the count grows. The item names are the keys that BindAppMenuHandlers in
 * App.cpp binds to App's handlers.
 */
#include "control/MenuBars.h"

#include <QAction>
#include <memory>

namespace {
// Raised by shared() on each build and never lowered, not even by ReleaseMenuBars.
int barsBuilt = 0;

// PrintAndQuit is used by the Control Window's bar, PrintOnly by the help bar and QuitOnly by the
// sheet bars.
enum class FileItems { PrintAndQuit, PrintOnly, QuitOnly };

void buildFileMenu(MenuBarModel* bar, FileItems items) {
    bar->addMenu(QStringLiteral("FileMenu"), QStringLiteral("&File"));
    // Print is added for PrintAndQuit and PrintOnly; Quit is added for PrintAndQuit and QuitOnly.
    if (items != FileItems::QuitOnly)
        bar->addItem(QStringLiteral("FileMenu"), QStringLiteral("FilePrint"), QStringLiteral("Print Help"),
                     QStringLiteral("Cmd+P"));
    if (items != FileItems::PrintOnly) {
        QAction* quit = bar->addItem(QStringLiteral("FileMenu"), QStringLiteral("FileQuit"), QStringLiteral("&Quit"),
                                     QStringLiteral("Cmd+Q"));
        // QuitRole lets Qt place the item where the platform expects Quit, such as the application
        // menu on macOS.
        quit->setMenuRole(QAction::QuitRole);
    }
}

void buildEditMenu(MenuBarModel* bar) {
    const QString menu = QStringLiteral("EditMenu");
    bar->addMenu(menu, QStringLiteral("&Edit"));
    bar->addItem(menu, QStringLiteral("EditUndo"), QStringLiteral("&Undo"), QStringLiteral("Cmd+Z"));
    bar->addItem(menu, QStringLiteral("UntitledMenu1"), QStringLiteral("-"));
    bar->addItem(menu, QStringLiteral("EditCut"), QStringLiteral("Cu&t"), QStringLiteral("Cmd+X"));
    bar->addItem(menu, QStringLiteral("EditCopy"), QStringLiteral("&Copy"), QStringLiteral("Cmd+C"));
    bar->addItem(menu, QStringLiteral("EditPaste"), QStringLiteral("&Paste"), QStringLiteral("Cmd+V"));
    bar->addItem(menu, QStringLiteral("EditClear"), QStringLiteral("&Delete"));
    bar->addItem(menu, QStringLiteral("UntitledMenu0"), QStringLiteral("-"));
    bar->addItem(menu, QStringLiteral("EditSelectAll"), QStringLiteral("Select &All"), QStringLiteral("Cmd+A"));
}

// kind forms both the item name and its caption: kind "Income" gives the item
// "ParameterLabelsCopyIncomeLabels", the name that App binds to
// ParameterLabelsCopyIncomeLabels_Action.
void buildLabelsMenu(MenuBarModel* bar, const QString& kind) {
    const QString menu = QStringLiteral("ParameterLabelsMenu");
    bar->addMenu(menu, QStringLiteral("Parameter Labels"));
    bar->addItem(menu, QStringLiteral("ParameterLabelsCopy%1Labels").arg(kind),
                 QStringLiteral("Copy %1 Labels").arg(kind));
    bar->addItem(menu, QStringLiteral("ParameterLabelsPaste%1Labels").arg(kind),
                 QStringLiteral("Paste %1 Labels").arg(kind));
}

void buildHelpMenu(MenuBarModel* bar, bool withAbout) {
    const QString menu = QStringLiteral("HelpMenu");
    bar->addMenu(menu, QStringLiteral("Help "));
    bar->addItem(menu, QStringLiteral("HelpShowHelp"), QStringLiteral("Show Help"));
    // withAbout is false only for the password bar.
    if (withAbout)
        bar->addItem(menu, QStringLiteral("HelpAbout"), QStringLiteral("About..."))->setMenuRole(QAction::AboutRole);
}

// The Account, Income and Expense bars differ only in kind.
void buildSheetBar(MenuBarModel* bar, const QString& kind) {
    buildFileMenu(bar, FileItems::QuitOnly);
    buildEditMenu(bar);
    buildLabelsMenu(bar, kind);
    buildHelpMenu(bar, true);
}

// One static pointer per bar type; both shared() and ReleaseMenuBars reach the same pointer
// through this function.
template <class Bar> std::unique_ptr<Bar>& slot() {
    static std::unique_ptr<Bar> bar;
    return bar;
}

// Built lazily on the first call; a null slot, at start-up or after ReleaseMenuBars, means a new
// build.
template <class Bar> Bar* shared() {
    auto& bar = slot<Bar>();
    if (!bar) {
        bar = std::make_unique<Bar>();
        ++barsBuilt;
    }
    return bar.get();
}
} // namespace

CPMenuBar::CPMenuBar() {
    buildFileMenu(this, FileItems::PrintAndQuit);
    buildEditMenu(this);
    addMenu(QStringLiteral("AccountsMenu"), QStringLiteral("Accounts"));
    addItem(QStringLiteral("AccountsMenu"), QStringLiteral("AccountsManageAccounts"),
            QStringLiteral("Manage Accounts"));
    addMenu(QStringLiteral("CheckforUpdateMenu"), QStringLiteral("Check for Update"));
    addItem(QStringLiteral("CheckforUpdateMenu"), QStringLiteral("CheckforUpdateCheckNow"),
            QStringLiteral("Check Now"));
    buildHelpMenu(this, true);
}

HelpMenuBar::HelpMenuBar() {
    buildFileMenu(this, FileItems::PrintOnly);
    buildEditMenu(this);
}

AccountMenuBar::AccountMenuBar() { buildSheetBar(this, QStringLiteral("Account")); }
IncomeMenuBar::IncomeMenuBar() { buildSheetBar(this, QStringLiteral("Income")); }
ExpenseMenuBar::ExpenseMenuBar() { buildSheetBar(this, QStringLiteral("Expense")); }
// The password bar holds only the Help menu, and no About item.
PasswordMenuBar::PasswordMenuBar() { buildHelpMenu(this, false); }

CPMenuBar* CPMenuBarInstance() { return shared<CPMenuBar>(); }
HelpMenuBar* HelpMenuBarInstance() { return shared<HelpMenuBar>(); }
AccountMenuBar* AccountMenuBarInstance() { return shared<AccountMenuBar>(); }
IncomeMenuBar* IncomeMenuBarInstance() { return shared<IncomeMenuBar>(); }
ExpenseMenuBar* ExpenseMenuBarInstance() { return shared<ExpenseMenuBar>(); }
PasswordMenuBar* PasswordMenuBarInstance() { return shared<PasswordMenuBar>(); }

// Each later Instance call builds its bar again and raises MenuBarsBuilt.
void ReleaseMenuBars() {
    slot<CPMenuBar>().reset();
    slot<HelpMenuBar>().reset();
    slot<AccountMenuBar>().reset();
    slot<IncomeMenuBar>().reset();
    slot<ExpenseMenuBar>().reset();
    slot<PasswordMenuBar>().reset();
}

int MenuBarsBuilt() { return barsBuilt; }
