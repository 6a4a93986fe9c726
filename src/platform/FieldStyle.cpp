#include "platform/FieldStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>
#include <QtMath>

#include <cmath>

namespace {
// Enough for every size and state the windows show; the cache starts over when it is full.
constexpr qsizetype MaxPanels = 256;

// True when the painter puts a pixmap on whole device pixels, with nothing but a shift, fully
// opaque and blended normally: then a cached panel lands exactly where a drawn one would.
bool plainPainter(const QPainter* painter) {
    const QTransform& t = painter->transform();
    if (t.type() > QTransform::TxTranslate)
        return false;
    if (t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
        return false;
    return painter->opacity() == 1.0 && painter->compositionMode() == QPainter::CompositionMode_SourceOver;
}
} // namespace

FieldStyle::FieldStyle(QStyle* base)
    : QProxyStyle(base),
      // Only the Fusion style is known to draw a field's panel from its option alone (no
      // animations, nothing read from the widget); others are passed through untouched.
      m_cacheable(baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0) {}

FieldStyle* FieldStyle::instance() {
    static QPointer<FieldStyle> style;
    static bool unavailable = false;
    if (!style && !unavailable && qApp) {
        // The base must be a style of its own: a proxy owns and deletes its base.
        if (QStyle* base = QStyleFactory::create(QApplication::style()->name())) {
            style = new FieldStyle(base);
            style->setParent(qApp); // goes with the application, before the platform its pixmaps need
        } else {
            unavailable = true;
        }
    }
    return style;
}

void FieldStyle::applyTo(QWidget* field) {
    if (FieldStyle* style = instance())
        field->setStyle(style);
}

void FieldStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    if (element == PE_PanelLineEdit && m_cacheable && painter && plainPainter(painter)) {
        const QPixmap pixmap = panel(option, painter, widget);
        if (!pixmap.isNull()) {
            painter->drawPixmap(option->rect.topLeft(), pixmap);
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QPixmap FieldStyle::panel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const {
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    const QSize size = option->rect.size();
    if (!frame || size.isEmpty() || size.width() > 2000 || size.height() > 200)
        return QPixmap();
    const QPalette& palette = option->palette;
    const QPalette::ColorGroup group = palette.currentColorGroup();
    // A pattern or gradient depends on where it is drawn: such panels are not cached.
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Highlight})
        if (palette.brush(group, role).style() != Qt::SolidPattern)
            return QPixmap();
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;

    // Everything the panel is drawn from: size, state, frame, direction, pixel ratio, colours.
    QByteArray key;
    key.reserve(64 + int(sizeof(QRgba64)) * QPalette::NColorRoles);
    const auto add = [&key](auto value) { key.append(reinterpret_cast<const char*>(&value), sizeof value); };
    add(size.width());
    add(size.height());
    add(int(option->state));
    add(frame->lineWidth);
    add(frame->midLineWidth);
    add(int(frame->features));
    add(int(frame->frameShape));
    add(int(option->direction));
    add(ratio);
    for (int role = 0; role < QPalette::NColorRoles; ++role)
        add(palette.color(group, QPalette::ColorRole(role)).rgba64());

    if (const auto found = m_panels.constFind(key); found != m_panels.constEnd())
        return found.value();

    QPixmap pixmap(QSize(qCeil(size.width() * ratio), qCeil(size.height() * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter cachePainter(&pixmap);
        QStyleOptionFrame moved = *frame;
        moved.rect = QRect(QPoint(0, 0), size);
        QProxyStyle::drawPrimitive(PE_PanelLineEdit, &moved, &cachePainter, widget);
    }
    if (m_panels.size() >= MaxPanels)
        m_panels.clear();
    m_panels.insert(key, pixmap);
    return pixmap;
}
