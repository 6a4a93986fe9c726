#pragma once

// Entry points of the help windows for the menu commands. Until those windows exist they do
// nothing.
void showHelpWindow();
void showAboutBox();
void showSelfTestWindow();
void printHelp();
