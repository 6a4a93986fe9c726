#include "help/HelpAccess.h"

void showHelpWindow() {}
void showAboutBox() {}
void printHelp() {}
