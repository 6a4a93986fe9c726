#pragma once

#include <QIcon>

// The program's own icon (a ledger page with a coin), compiled into the program from an SVG
// picture; it needs the SVG plug-ins at run time.
QIcon appIcon();
