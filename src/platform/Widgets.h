#pragma once

class QWidget;

namespace Widgets {
// The widget's own font, made bold.
void setBold(QWidget* widget);
} // namespace Widgets
