#pragma once

#include <vector>

class QLabel;
class QObject;
class QString;
class QLineEdit;
class QWidget;

// The cell classes of the sheets: each new member takes its set's template properties and joins
// the set as its next member.
namespace SheetCells {

enum class CellKind { Amount, RowLabel, MonthTotal, AnnualTotal };
enum class LabelKind { MonthHeading, TotalCaption };

QLineEdit* newCell(QWidget* parent, CellKind kind, std::vector<QLineEdit*>& set);
QLabel* newLabel(QWidget* parent, LabelKind kind, std::vector<QLabel*>& set);

// Sets a cell's text only when it differs: setting a text costs a layout even when nothing
// changes, and most cells of a sheet stay empty and most totals stay the same. The text is kept
// whole, whatever its length: the program puts every text it reads into a cell through here. A
// label or field given a text longer than its limit may be edited back up to that text's length.
void setText(QLineEdit* cell, const QString& text);

// A label or one-line field: typing, pasting and dropping bring it at most
// SheetLimits::FieldChars characters; what does not fit is left out, and the user is told.
void limitEdits(QLineEdit* field);

// Puts a text into a label or field as an edit does (the label paste command): cut to what the
// field may hold. False when it had to be cut.
bool putText(QLineEdit* field, const QString& text);

// Tells the user that an edit was cut or refused because the text would be too long.
enum class TooLong { Field, Notes, Labels };
void tellTooLong(TooLong what);
// The same, once the event under way is done (a box must not open in the middle of a key press
// or a drop); a burst of refused keystrokes gets one message. Nothing is shown when the context
// is gone by then.
void tellTooLongLater(QObject* context, bool* pending, TooLong what);

// The look shared by the editable labels of all sheets: bold on pale yellow.
void styleAsLabelCell(QLineEdit* cell);

} // namespace SheetCells
