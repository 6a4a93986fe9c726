#include "help/HelpAccess.h"

void showSelfTestWindow() {}
