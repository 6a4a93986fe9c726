/*
 * Gives the menu commands one way to open each help window: show it, raise it and give it focus;
 * printing is passed on to PrintHelp.
 */
#include "help/HelpAccess.h"

#include "help/AboutBox.h"
#include "help/Help.h"
#include "help/PrintHelp.h"

namespace {
template <class W> void bringToFront(W* window) {
    window->show();
    window->raise();
    window->activateWindow();
}
} // namespace

void showHelpWindow() { bringToFront(HelpInstance()); }
void showAboutBox() { bringToFront(AboutBoxInstance()); }
void printHelp() { PrintHelp::printHelp(); }
