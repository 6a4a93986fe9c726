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
// Lifts a line edit's default limit of 32,767 characters, for a field that takes whatever it is
// given: a total, an amount a file brings, the account chooser of Manage Accounts. The texts of a
// sheet have limits of their own instead, enforced where the text comes in (typing, paste, drop):
// a label or one-line field takes 1,000 characters, the notes 100,000 (see SheetLimits).
void allowAnyLength(QLineEdit* field);
// Hides a text area's selection while it does not have the focus. A menu opened over it keeps the
// selection in view: it is what the menu's commands act on.
void hideSelectionWhileUnfocused(QTextEdit* area);
// Keeps a text area quick with a paragraph that holds a very long run without a break
// opportunity (a pasted hash, a damaged file): while the text holds one, the area wraps anywhere,
// which breaks that run as it always does, and otherwise at word boundaries as usual.
void wrapLongRunsAnywhere(QTextEdit* area);
} // namespace Widgets
