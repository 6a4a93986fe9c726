#include "platform/TextFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <vector>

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
