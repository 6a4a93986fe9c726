#include "platform/Widgets.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QWidget>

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

void allowAnyLength(QLineEdit* field) { field->setMaxLength(std::numeric_limits<int>::max()); }
} // namespace Widgets
