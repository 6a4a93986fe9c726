#include "sheets/SheetCells.h"

#include "platform/FieldStyle.h"
#include "platform/Widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QValidator>

namespace SheetCells {
namespace {
// Amounts: at most six digits, nothing else, whether typed or pasted. A plain check rather than
// a regular expression: it runs for each of the 288 cells as a sheet loads.
class AmountValidator : public QValidator {
public:
    State validate(QString& input, int&) const override {
        if (input.size() > 6)
            return Invalid;
        for (QChar c : input)
            if (c < u'0' || c > u'9')
                return Invalid;
        return Acceptable;
    }
};

QValidator* amountValidator() {
    static auto* validator = new AmountValidator;
    return validator;
}
} // namespace

void setText(QLineEdit* cell, const QString& text) {
    if (cell->text() != text)
        cell->setText(text);
}

void styleAsLabelCell(QLineEdit* cell) {
    Widgets::setBold(cell);
    QPalette palette = cell->palette();
    palette.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0x66));
    palette.setColor(QPalette::Text, Qt::black);
    cell->setPalette(palette);
}

QLineEdit* newCell(QWidget* parent, CellKind kind, std::vector<QLineEdit*>& set) {
    auto* cell = new QLineEdit(parent);
    // A sheet shows hundreds of fields: their frames come from a cache, with the same look.
    FieldStyle::applyTo(cell);
    switch (kind) {
    case CellKind::Amount:
        cell->resize(55, 22);
        cell->setAlignment(Qt::AlignCenter);
        cell->setValidator(amountValidator());
        cell->setObjectName(QStringLiteral("NormalCell"));
        break;
    case CellKind::RowLabel:
        cell->resize(300, 22);
        cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        styleAsLabelCell(cell);
        cell->setObjectName(QStringLiteral("ParameterCell"));
        break;
    case CellKind::MonthTotal:
        cell->resize(55, 22);
        cell->setAlignment(Qt::AlignCenter);
        cell->setReadOnly(true);
        cell->setObjectName(QStringLiteral("SumCell"));
        break;
    case CellKind::AnnualTotal:
        cell->resize(90, 22);
        cell->setAlignment(Qt::AlignCenter);
        cell->setReadOnly(true);
        cell->setObjectName(QStringLiteral("AnnualCell"));
        break;
    }
    set.push_back(cell);
    return cell;
}

QLabel* newLabel(QWidget* parent, LabelKind kind, std::vector<QLabel*>& set) {
    auto* label = new QLabel(parent);
    Widgets::setBold(label);
    if (kind == LabelKind::MonthHeading) {
        label->resize(55, 22);
        label->setAlignment(Qt::AlignCenter);
        label->setObjectName(QStringLiteral("MonthCell"));
    } else {
        label->resize(90, 22);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setObjectName(QStringLiteral("MonthSumLabel"));
    }
    set.push_back(label);
    return label;
}

} // namespace SheetCells
