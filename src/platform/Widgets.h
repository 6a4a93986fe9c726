#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QWidget;

namespace Widgets {
// The widget's own font, made bold.
void setBold(QWidget* widget);
// A bold static text with its Name, text, place and horizontal alignment (vertically centred).
QLabel* boldLabel(QWidget* parent, const char* name, const QString& text, QRect geometry, Qt::Alignment align);
} // namespace Widgets
