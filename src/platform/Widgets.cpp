#include "platform/Widgets.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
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

namespace {

// The style options a widget paints itself with; their initStyleOption is protected.
template <class Widget, class Option> struct StyleOption : Widget {
    static Option of(const Widget* widget) {
        Option option;
        (widget->*&StyleOption::initStyleOption)(&option);
        return option;
    }
};

// What a text needs: the size of the widget that shows it whole, and the edges its text keeps.
struct Need {
    QSize size; // invalid when the widget shows no text it could cut
    Qt::Alignment align;
};

// A button's size with the room the style gives its caption widened to the caption; the
// caption is one line, vertically centred, so only its width can be short.
QSize buttonNeed(const QWidget* w, QSize box, QStyle::SubElement element, QStyleOptionButton option) {
    option.rect = QRect(QPoint(), box);
    const QRect room = w->style()->subElementRect(element, &option, w);
    return {box.width() - room.width() + w->fontMetrics().size(Qt::TextShowMnemonic, option.text).width(),
            box.height()};
}

// Measured at the layout size `box`, whatever size the widget has now.
Need need(const QWidget* w, QSize box) {
    const Qt::Alignment leading = Qt::AlignLeft | Qt::AlignVCenter;
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        const QString text = label->text();
        const bool rich =
            label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        if (text.isEmpty() || rich)
            return {};
        const QMargins m = label->contentsMargins();
        const int around = 2 * label->margin();
        const QSize size = label->fontMetrics().size(0, text);
        return {QSize(size.width() + m.left() + m.right() + around + std::max(0, label->indent()),
                      size.height() + m.top() + m.bottom() + around),
                label->alignment()};
    }
    if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        if (button->text().isEmpty())
            return {};
        return {
            buttonNeed(w, box, QStyle::SE_PushButtonContents, StyleOption<QPushButton, QStyleOptionButton>::of(button)),
            Qt::AlignCenter};
    }
    if (const auto* radio = qobject_cast<const QRadioButton*>(w)) {
        if (radio->text().isEmpty())
            return {};
        return {buttonNeed(w, box, QStyle::SE_RadioButtonContents,
                           StyleOption<QRadioButton, QStyleOptionButton>::of(radio)),
                leading};
    }
    if (const auto* check = qobject_cast<const QCheckBox*>(w)) {
        if (check->text().isEmpty())
            return {};
        return {buttonNeed(w, box, QStyle::SE_CheckBoxContents, StyleOption<QCheckBox, QStyleOptionButton>::of(check)),
                leading};
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
        if (group->title().isEmpty())
            return {};
        // The style sizes the title's rectangle to the text; the box grows by what sticks out.
        // It keeps its left edge, so that the controls inside stay where the layout put them.
        QStyleOptionGroupBox option = StyleOption<QGroupBox, QStyleOptionGroupBox>::of(group);
        option.rect = QRect(QPoint(), box);
        const QRect title = w->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, w);
        const int out = std::max(0, -title.left()) + std::max(0, title.right() - option.rect.right());
        return {QSize(box.width() + out, box.height()), Qt::AlignLeft | Qt::AlignTop};
    }
    return {};
}

// `box` grown to `size`, keeping the edge or the centre that the alignment names.
QRect grow(QRect box, QSize size, Qt::Alignment align) {
    const int width = std::max(box.width(), size.width());
    const int height = std::max(box.height(), size.height());
    int left = box.left();
    int top = box.top();
    if (align & Qt::AlignRight)
        left = box.left() + box.width() - width;
    else if (align & Qt::AlignHCenter)
        left = box.left() - (width - box.width()) / 2;
    if (align & Qt::AlignBottom)
        top = box.top() + box.height() - height;
    else if (!(align & Qt::AlignTop))
        top = box.top() - (height - box.height()) / 2;
    return {left, top, width, height};
}

// The boxes of the fitted widgets of one container, which it watches: a child whose text, font
// or visibility changes asks its container for a new layout before it is drawn again.
class TextBoxes : public QObject {
public:
    explicit TextBoxes(QWidget* container) : QObject(container) { container->installEventFilter(this); }

    static TextBoxes* of(QWidget* container) {
        for (QObject* child : container->children())
            if (auto* boxes = dynamic_cast<TextBoxes*>(child))
                return boxes;
        return new TextBoxes(container);
    }

    void add(QWidget* w) {
        for (const Entry& e : m_entries)
            if (e.widget == w)
                return;
        m_entries.push_back({w, w->geometry()});
        fit(m_entries.back());
    }

    void place(QWidget* w, QRect box) {
        for (Entry& e : m_entries)
            if (e.widget == w) {
                e.box = box;
                fit(e);
                return;
            }
        // Not fitted yet: fitTexts takes this box when it comes.
        w->setGeometry(box);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
            for (const Entry& e : m_entries)
                fit(e);
        return false;
    }

private:
    struct Entry {
        QPointer<QWidget> widget;
        QRect box;
    };

    static void fit(const Entry& e) {
        QWidget* w = e.widget;
        if (!w)
            return;
        const Need n = need(w, e.box.size());
        QRect place = e.box;
        if (n.size.isValid())
            place = grow(e.box, n.size, QStyle::visualAlignment(w->layoutDirection(), n.align));
        if (place != e.box) {
            // A grown box stays inside its container, where nothing cuts its text again.
            const QRect inside = w->parentWidget()->rect();
            if (place.right() > inside.right())
                place.moveRight(std::max(inside.right(), place.width() - 1));
            if (place.left() < 0 && place.width() <= inside.width())
                place.moveLeft(0);
        }
        if (w->geometry() != place)
            w->setGeometry(place);
    }

    std::vector<Entry> m_entries;
};

// Where each text of a line starts, as the line would be typeset as one text (fractions of a
// pixel included), and the width of its box; a text without one takes no room.
struct LinePlace {
    qreal start = 0;
    int width = 0;
};

// The places of a line's texts from 0, the width their boxes take and the typeset line's width.
std::vector<LinePlace> linePlaces(const QList<QLabel*>& texts, int* lineWidth, qreal* typesetWidth = nullptr) {
    std::vector<LinePlace> places;
    const QLabel* before = nullptr;
    qreal x = 0;
    *lineWidth = 0;
    for (const QLabel* text : texts) {
        const Need n = need(text, text->size());
        LinePlace place;
        if (n.size.isValid()) {
            const QFontMetricsF metrics(text->font());
            if (before && !before->text().back().isSpace() && !text->text().front().isSpace())
                x += QFontMetricsF(before->font()).horizontalAdvance(u' ');
            place = {x, n.size.width()};
            x += metrics.horizontalAdvance(text->text());
            *lineWidth = std::max(*lineWidth, qRound(place.start) + place.width);
            before = text;
        }
        places.push_back(place);
    }
    if (typesetWidth)
        *typesetWidth = x;
    return places;
}

bool showsText(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QGroupBox*>(w);
}
} // namespace

namespace Widgets {
void fitTexts(QWidget* root) {
    for (QWidget* w : root->findChildren<QWidget*>())
        if (showsText(w) && w->parentWidget())
            TextBoxes::of(w->parentWidget())->add(w);
}

int fittedWidth(const QWidget* widget) {
    const Need n = need(widget, widget->size());
    return std::max(widget->width(), n.size.isValid() ? n.size.width() : 0);
}

void setLayoutBox(QWidget* widget, QRect box) { TextBoxes::of(widget->parentWidget())->place(widget, box); }

int lineWidth(const QList<QLabel*>& texts) {
    int width = 0;
    linePlaces(texts, &width);
    return width;
}

void centreLine(const QList<QLabel*>& texts, qreal centre) {
    int width = 0;
    qreal typeset = 0;
    const std::vector<LinePlace> places = linePlaces(texts, &width, &typeset);
    const qreal left = centre - typeset / 2;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QLabel* text = texts[i];
        const LinePlace& place = places[size_t(i)];
        setLayoutBox(text, QRect(qRound(left + place.start), text->y(), place.width, text->height()));
    }
}
} // namespace Widgets
