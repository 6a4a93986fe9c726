#include "sheets/SheetCells.h"

#include "platform/FieldStyle.h"
#include "platform/MsgBox.h"
#include "platform/Widgets.h"
#include "sheets/SheetLimits.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>

#include <algorithm>

namespace SheetCells {
namespace {
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

qsizetype digitCount(const QString& text) { return std::count_if(text.cbegin(), text.cend(), isDigit); }

// What typing produces: at most six digits and nothing else.
bool isAmount(const QString& text) { return text.size() <= 6 && digitCount(text) == text.size(); }

// True when every character of part occurs in whole, in the same order, among those that pass.
template <class Pass> bool isSubsequence(const QString& part, const QString& whole, Pass pass) {
    auto w = whole.cbegin();
    for (QChar c : part) {
        if (!pass(c))
            continue;
        while (w != whole.cend() && (!pass(*w) || *w != c))
            ++w;
        if (w == whole.cend())
            return false;
        ++w;
    }
    return true;
}

// Amounts: typing and pasting add digits only, up to six in all, and deleting always works. A text
// that came from elsewhere (a file written by another program) is shown and kept as it is until
// the user changes it, and no edit can add a non-digit or a seventh digit to it.
class AmountValidator : public QValidator {
public:
    explicit AmountValidator(QLineEdit* cell) : QValidator(cell), m_cell(cell) {}

    // Qt validates every new text of the cell, and takes back an edit found invalid; so the last
    // text found valid is the text before the next edit.
    State validate(QString& input, int&) const override {
        const State state = check(input);
        if (state != Invalid)
            m_before = input;
        return state;
    }

private:
    State check(const QString& input) const {
        if (isAmount(input))
            return Acceptable;
        // Not the user's edit: a text put in place by the program, or an undo back to it. It must
        // count as valid, or Qt would let the next edit through unchecked.
        if (!m_cell->isModified())
            return Intermediate;
        if (input.size() < m_before.size() && isSubsequence(input, m_before, [](QChar) { return true; }))
            return Intermediate; // only deleted
        const auto nonDigit = [](QChar c) { return !isDigit(c); };
        if (digitCount(input) <= 6 && isSubsequence(input, m_before, nonDigit))
            return Intermediate; // digits added, no non-digit
        return Invalid;
    }

    QLineEdit* m_cell;
    mutable QString m_before;
};

// A total: read-only, with its whole number in view. When the cell's own font is too wide for the
// number, the font's narrow face is taken, then smaller sizes of it down to three quarters of the
// size; what even that cannot show whole (only a file written elsewhere brings such a number)
// shows its leading digits and an ellipsis. The text itself stays the number.
class TotalCell : public QLineEdit {
public:
    explicit TotalCell(QWidget* parent) : QLineEdit(parent), m_own(font()) {
        setReadOnly(true);
        connect(this, &QLineEdit::textChanged, this, &TotalCell::fit);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLineEdit::resizeEvent(event);
        fit();
    }
    void changeEvent(QEvent* event) override {
        QLineEdit::changeEvent(event);
        if (event->type() == QEvent::FontChange && !m_fitting) {
            m_own = font();
            fit();
        }
    }
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the base class draws the text: within the contents, on a line 2 pixels inside them,
    // centred vertically with the font's height.
    QRect contents() const {
        QStyleOptionFrame option;
        initStyleOption(&option);
        return style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    }
    static QRect lineRect(const QRect& r, const QFontMetrics& metrics) {
        return QRect(r.x() + 2, r.y() + (r.height() - metrics.height() + 1) / 2, r.width() - 4, metrics.height());
    }
    // The base class shows a text from its start only when it needs at most the line's width.
    bool fits(const QFont& font, int room) const { return QFontMetrics(font).horizontalAdvance(text()) + 1 <= room; }
    void fit();

    QFont m_own; // the cell's font before any fitting
    bool m_fitting = false;
    bool m_elided = false;
};

void TotalCell::fit() {
    const int room = lineRect(contents(), QFontMetrics(m_own)).width();
    QFont chosen = m_own;
    bool elided = false;
    if (!fits(m_own, room)) {
        chosen.setStretch(QFont::Condensed);
        if (!fits(chosen, room)) {
            const QFont narrow = chosen;
            const int size = QFontInfo(m_own).pixelSize();
            bool found = false;
            for (int px = size - 1; px >= size * 3 / 4 && !found; --px) {
                chosen.setPixelSize(px);
                found = fits(chosen, room);
            }
            if (!found) {
                chosen = narrow;
                elided = true;
            }
        }
    }
    if (chosen != font()) {
        m_fitting = true;
        setFont(chosen);
        m_fitting = false;
    }
    if (elided != m_elided) {
        m_elided = elided;
        update();
    }
}

void TotalCell::paintEvent(QPaintEvent* event) {
    if (!m_elided) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    const QFontMetrics metrics = fontMetrics();
    const QRect r = contents();
    const QRect line = lineRect(r, metrics);
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, line.width() - 1);
    // Where the base class puts a text that fits: centred in the line, on the font's baseline.
    const int width = metrics.horizontalAdvance(shown) + 1;
    painter.setClipRect(r);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QPoint(line.x() - (width - line.width()) / 2, line.y() + metrics.ascent()), shown);
}

// Labels and fields: the line edit's maximum length cuts what typing, pasting and dropping bring
// to the characters allowed, and this check refuses an edit beyond the bytes allowed (only a text
// read longer than the limit can reach them: within the limit every character fits in 3 bytes).
class FieldLimit : public QValidator {
public:
    explicit FieldLimit(QLineEdit* field) : QValidator(field), m_field(field) {
        field->setMaxLength(int(SheetLimits::FieldChars));
        connect(field, &QLineEdit::inputRejected, this, [this] { tellTooLongLater(this, &m_pending, TooLong::Field); });
    }

    // The field's own, which the line edit hands out as const.
    static FieldLimit* of(const QLineEdit* field) {
        return dynamic_cast<FieldLimit*>(const_cast<QValidator*>(field->validator()));
    }

    // The field's text comes from a file: it stays whole, and edits may bring the field back to it.
    void keepWhole(const QString& text) {
        m_bytes = std::max(m_bytes, SheetLimits::allowedBytes(text, SheetLimits::FieldChars));
        if (text.size() > m_field->maxLength())
            m_field->setMaxLength(int(text.size()));
    }
    qint64 bytes() const { return m_bytes; }

    State validate(QString& input, int&) const override {
        return 3 * qint64(input.size()) <= m_bytes || SheetLimits::utf8Bytes(input) <= m_bytes ? Acceptable : Invalid;
    }

private:
    QLineEdit* m_field;
    qint64 m_bytes = 3 * SheetLimits::FieldChars;
    bool m_pending = false;
};

QString grouped(qsizetype number) { return QLocale(QLocale::English).toString(qlonglong(number)); }
} // namespace

void setText(QLineEdit* cell, const QString& text) {
    if (cell->text() == text)
        return;
    if (FieldLimit* limit = FieldLimit::of(cell))
        limit->keepWhole(text);
    // Amount cells keep the line edit's default limit until a text near it arrives: lifting it
    // costs a text layout per cell, and typing adds at most six digits to what a cell holds.
    else if (text.size() > cell->maxLength() - 6)
        Widgets::allowAnyLength(cell);
    cell->setText(text);
}

void limitEdits(QLineEdit* field) { field->setValidator(new FieldLimit(field)); }

bool putText(QLineEdit* field, const QString& text) {
    QString fitted = text;
    if (const FieldLimit* limit = FieldLimit::of(field))
        fitted = SheetLimits::cutToFit(text, field->maxLength(), limit->bytes());
    field->setText(fitted);
    return fitted.size() == text.size();
}

void tellTooLong(TooLong what) {
    if (what == TooLong::Labels) {
        MsgBox::message(QStringLiteral("Some labels were too long for this sheet and were cut."),
                        QStringLiteral("A label takes at most %1 characters.").arg(grouped(SheetLimits::FieldChars)));
        return;
    }
    const bool notes = what == TooLong::Notes;
    MsgBox::message(notes ? QStringLiteral("The text is too long for the notes.")
                          : QStringLiteral("The text is too long for this field."),
                    QStringLiteral("%1 at most %2 characters; what did not fit was left out. A longer text read from "
                                   "the file is kept, but cannot grow.")
                        .arg(notes ? QStringLiteral("The notes take") : QStringLiteral("A label or field takes"),
                             grouped(notes ? SheetLimits::NotesChars : SheetLimits::FieldChars)));
}

void tellTooLongLater(QObject* context, bool* pending, TooLong what) {
    if (*pending)
        return;
    *pending = true;
    QMetaObject::invokeMethod(
        context,
        [pending, what] {
            *pending = false;
            tellTooLong(what);
        },
        Qt::QueuedConnection);
}

void styleAsLabelCell(QLineEdit* cell) {
    Widgets::setBold(cell);
    QPalette palette = cell->palette();
    palette.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0x66));
    palette.setColor(QPalette::Text, Qt::black);
    cell->setPalette(palette);
}

QLineEdit* newCell(QWidget* parent, CellKind kind, std::vector<QLineEdit*>& set) {
    const bool total = kind == CellKind::MonthTotal || kind == CellKind::AnnualTotal;
    QLineEdit* cell = total ? new TotalCell(parent) : new QLineEdit(parent);
    if (total)
        Widgets::allowAnyLength(cell);
    else if (kind == CellKind::RowLabel)
        limitEdits(cell);
    // A sheet shows hundreds of fields: their frames come from a cache, with the same look.
    FieldStyle::applyTo(cell);
    switch (kind) {
    case CellKind::Amount:
        cell->resize(55, 22);
        cell->setAlignment(Qt::AlignCenter);
        cell->setValidator(new AmountValidator(cell));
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
        cell->setObjectName(QStringLiteral("SumCell"));
        break;
    case CellKind::AnnualTotal:
        cell->resize(90, 22);
        cell->setAlignment(Qt::AlignCenter);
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
