#include "platform/Widgets.h"

#include <QWidget>

namespace Widgets {
void setBold(QWidget* widget) {
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}
} // namespace Widgets
