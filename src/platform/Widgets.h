#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QLineEdit;
class QTextEdit;
class QWidget;

namespace Widgets {
// The widget's own font, made bold.
void setBold(QWidget* widget);
// A bold static text with its Name, text, place and horizontal alignment (vertically centred).
QLabel* boldLabel(QWidget* parent, const char* name, const QString& text, QRect geometry, Qt::Alignment align);
// Lifts a line edit's default limit of 32,767 characters: the field keeps whatever a file brings
// or the user types or pastes.
void allowAnyLength(QLineEdit* field);
// Hides a text area's selection while it does not have the focus. A menu opened over it keeps the
// selection in view: it is what the menu's commands act on.
void hideSelectionWhileUnfocused(QTextEdit* area);
} // namespace Widgets
