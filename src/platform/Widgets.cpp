#include "platform/Widgets.h"

#include <QLabel>
#include <QWidget>

namespace Widgets {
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
} // namespace Widgets
