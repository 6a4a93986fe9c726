#include "core/AppIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace {

// The sizes drawn from the SVG when the program is built; windows offer these to the window manager.
constexpr int PrerenderedSizes[] = {16, 32, 64, 128};

bool isPrerendered(const QSize& size) {
    if (size.width() != size.height())
        return false;
    for (int s : PrerenderedSizes)
        if (s == size.width())
            return true;
    return false;
}

// Serves the pictures drawn at build time; any other size or mode is drawn from the SVG, whose
// plug-ins are loaded only then, so that they cost nothing at start-up.
class AppIconEngine : public QIconEngine {
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        if (mode == QIcon::Normal && isPrerendered(size)) {
            QPixmap picture(QStringLiteral(":/icon/domivo-%1.png").arg(size.width()));
            if (!picture.isNull())
                return picture;
        }
        return scalable().pixmap(size, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State) override {
        QList<QSize> sizes;
        if (mode == QIcon::Normal)
            for (int s : PrerenderedSizes)
                sizes.append(QSize(s, s));
        return sizes;
    }
    QIconEngine* clone() const override { return new AppIconEngine; }

private:
    QIcon& scalable() {
        if (m_scalable.isNull())
            m_scalable = QIcon(QStringLiteral(":/domivo.svg"));
        return m_scalable;
    }
    QIcon m_scalable;
};

} // namespace

QIcon appIcon() { return QIcon(new AppIconEngine); }
