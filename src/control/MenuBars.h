#pragma once

#include "platform/Menus.h"

// The menu bar classes. Each is built once, by the first window of its kind, and kept until
// the program ends; every window of that kind shows the same menus and items.
class CPMenuBar : public MenuBarModel {
public:
    CPMenuBar();
};
class HelpMenuBar : public MenuBarModel {
public:
    HelpMenuBar();
};
class AccountMenuBar : public MenuBarModel {
public:
    AccountMenuBar();
};
class IncomeMenuBar : public MenuBarModel {
public:
    IncomeMenuBar();
};
class ExpenseMenuBar : public MenuBarModel {
public:
    ExpenseMenuBar();
};
class PasswordMenuBar : public MenuBarModel {
public:
    PasswordMenuBar();
};

CPMenuBar* CPMenuBarInstance();
HelpMenuBar* HelpMenuBarInstance();
AccountMenuBar* AccountMenuBarInstance();
IncomeMenuBar* IncomeMenuBarInstance();
ExpenseMenuBar* ExpenseMenuBarInstance();
PasswordMenuBar* PasswordMenuBarInstance();
// Releases the shared bars (after the event loop).
void ReleaseMenuBars();
// How many bars have been built since start-up (for tests of the build-once rule).
int MenuBarsBuilt();
