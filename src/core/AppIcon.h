#pragma once

#include <QIcon>

// The program's own icon (a ledger page with a coin), drawn from an SVG picture compiled into the
// program. The usual window icon sizes are drawn from it when the program is built; other sizes
// need the SVG plug-ins at run time.
QIcon appIcon();
