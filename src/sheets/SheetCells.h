#pragma once

#include <vector>

class QLabel;
class QLineEdit;
class QWidget;

// The cell classes of the sheets: each new member takes its set's template properties and joins
// the set as its next member.
namespace SheetCells {

enum class CellKind { Amount, RowLabel, MonthTotal, AnnualTotal };
enum class LabelKind { MonthHeading, TotalCaption };

QLineEdit* newCell(QWidget* parent, CellKind kind, std::vector<QLineEdit*>& set);
QLabel* newLabel(QWidget* parent, LabelKind kind, std::vector<QLabel*>& set);

// The look shared by the editable labels of all sheets: bold on pale yellow.
void styleAsLabelCell(QLineEdit* cell);

} // namespace SheetCells
