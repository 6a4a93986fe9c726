/*
 * Loads the program's icon from an SVG picture among the compiled resources.
 */
#include "core/AppIcon.h"

QIcon appIcon() { return QIcon(QStringLiteral(":/domivo.svg")); }
