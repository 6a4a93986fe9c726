#include "platform/Widgets.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace Widgets {
namespace {
// Paints the selection of an unfocused text area (drawn in the palette's inactive colours) as
// plain text, and gives it back its colours with the focus.
class SelectionHider : public QObject {
public:
    explicit SelectionHider(QTextEdit* area)
        : QObject(area), m_area(area), m_highlight(area->palette().brush(QPalette::Inactive, QPalette::Highlight)),
          m_highlightedText(area->palette().brush(QPalette::Inactive, QPalette::HighlightedText)) {
        if (!area->hasFocus())
            show(false);
        area->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            show(true);
        else if (event->type() == QEvent::FocusOut &&
                 static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            show(false);
        return false;
    }

private:
    void show(bool shown) {
        QPalette palette = m_area->palette();
        palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                         shown ? m_highlight : palette.brush(QPalette::Inactive, QPalette::Base));
        palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                         shown ? m_highlightedText : palette.brush(QPalette::Inactive, QPalette::Text));
        m_area->setPalette(palette);
    }

    QTextEdit* m_area;
    const QBrush m_highlight, m_highlightedText;
};

// Wrapping at word boundaries, Qt measures the rest of an unbreakable run for every line before it
// breaks the run anywhere: the time grows with the square of the run's length (100,000 characters
// took seconds to open and each keystroke as long). Wrapping anywhere breaks such a run at the same
// places in one pass. No word is this long, so ordinary text keeps its word wrapping.
constexpr qsizetype LongestRun = 1000;

// Whether text[from, to) has a line break opportunity after from and before to. Qt's own line
// breaking decides, with a few characters before from for context.
bool breaksWithin(const QString& text, qsizetype from, qsizetype to, qsizetype* last) {
    const qsizetype start = std::max(from - 8, qsizetype(0));
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, QStringView(text).mid(start, to - start).toString());
    *last = -1;
    for (qsizetype at = breaks.toNextBoundary(); at >= 0 && start + at < to; at = breaks.toNextBoundary())
        if (start + at > from)
            *last = start + at;
    return *last >= 0;
}

// Whether text holds more than LongestRun characters without a line break opportunity. Prose takes
// one quick pass: a space between two letters or digits always allows a break. Only a stretch
// without one is asked of Qt's line breaking, a window of LongestRun characters at a time.
bool hasLongRun(const QString& text) {
    if (text.size() <= LongestRun)
        return false;
    qsizetype sure = 0; // a place known to allow a break, or the start
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u' ' && i > 0 && i + 1 < text.size() && text[i - 1].isLetterOrNumber() &&
            text[i + 1].isLetterOrNumber()) {
            sure = i + 1;
        } else if (i + 1 - sure > LongestRun) {
            qsizetype last = 0;
            if (!breaksWithin(text, sure, i + 1, &last))
                return true;
            sure = last;
        }
    }
    return false;
}

class LongRunWrapper : public QObject {
public:
    explicit LongRunWrapper(QTextEdit* area) : QObject(area), m_area(area) {
        // The document reports a change before it lays the text out again, so the new wrapping
        // applies to that layout.
        connect(area->document(), &QTextDocument::contentsChange, this, &LongRunWrapper::update);
        update();
    }

private:
    void update() {
        bool found = false;
        for (QTextBlock block = m_area->document()->begin(); block.isValid() && !found; block = block.next())
            found = block.length() > LongestRun && hasLongRun(block.text());
        const auto mode = found ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
        if (m_area->wordWrapMode() != mode)
            m_area->setWordWrapMode(mode);
    }

    QTextEdit* m_area;
};
} // namespace

void setBold(QWidget* widget) {
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

QLabel* boldLabel(QWidget* parent, const char* name, const QString& text, QRect geometry, Qt::Alignment align) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    setBold(label);
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

void hideSelectionWhileUnfocused(QTextEdit* area) { new SelectionHider(area); }

void wrapLongRunsAnywhere(QTextEdit* area) { new LongRunWrapper(area); }

void allowAnyLength(QLineEdit* field) { field->setMaxLength(std::numeric_limits<int>::max()); }
} // namespace Widgets
