#pragma once

#include <QList>
#include <QRect>
#include <QtGlobal>

class QLabel;
class QWidget;

// Texts kept whole with the fonts of this machine: a box from the window's layout grows to its
// text, and a line of static texts is measured and centred as one typeset line.
namespace Widgets {
// Keeps every static text, button caption and group box title below `root` whole with the fonts
// of this machine. The place each widget has now is its box from the layout; a box narrower (or
// lower) than its text grows, and keeps the edge its text is aligned to: a left-aligned text its
// left edge, a right-aligned one its right edge, a centred one its centre. Texts that change
// later are fitted again before they are drawn; a box never shrinks below its layout size.
void fitTexts(QWidget* root);
// The width a static text, button or group box needs at its present place to show its text whole
// (its own width when that is enough).
int fittedWidth(const QWidget* widget);
// Gives a static text, button or group box a new box from its window's layout, which fitTexts then
// keeps as it keeps the boxes it found.
void setLayoutBox(QWidget* widget, QRect box);
// Static texts that read as one line: the width they take side by side, each as wide as its text,
// with one space between two of them (a blank that a text ends or begins with is that space).
int lineWidth(const QList<QLabel*>& texts);
// Lays such a line out centred on `centre` in the texts' container; their tops and heights stay.
void centreLine(const QList<QLabel*>& texts, qreal centre);
} // namespace Widgets
