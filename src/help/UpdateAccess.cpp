/*
 * Brings the self-test window forward, creating and opening it when none is open.
 */
#include "help/HelpAccess.h"

#include "help/SelfTest.h"

void showSelfTestWindow() {
    selfTest* window = SelfTestInstance();
    window->show();
    window->raise();
    window->activateWindow();
}
