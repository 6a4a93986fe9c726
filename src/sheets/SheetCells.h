#pragma once

#include <vector>

class QLabel;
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
// whole, whatever its length: the program puts every text into a cell through here.
void setText(QLineEdit* cell, const QString& text);

// The look shared by the editable labels of all sheets: bold on pale yellow.
void styleAsLabelCell(QLineEdit* cell);

} // namespace SheetCells
