#include "platform/ScreenCapture.h"

#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace ScreenCapture {

void delay(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(std::max(0, int(std::lround(seconds * 1000))), &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

QImage grab(QScreen* screen, const QRect& rect) {
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen || rect.width() <= 0 || rect.height() <= 0)
        return QImage();
    // Qt takes the size in points; round up so that no device pixel of the rectangle is lost.
    const qreal ratio = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    const int width = int(std::ceil(rect.width() / ratio));
    const int height = int(std::ceil(rect.height() / ratio));
    QImage image = screen->grabWindow(0, rect.x(), rect.y(), width, height).toImage();
    if (image.isNull())
        return QImage();
    image.setDevicePixelRatio(1);
    if (image.width() > rect.width() || image.height() > rect.height())
        image = image.copy(0, 0, std::min(image.width(), rect.width()), std::min(image.height(), rect.height()));
    return image;
}

bool saveJpeg(const QString& path, const QImage& image, int quality, QString* error) {
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // Encode first, so that a picture the encoder refuses never creates a file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image))
        return fail(writer.errorString());
    buffer.close();

    // NewOnly: a file that appeared under this name meanwhile is left alone.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(file.errorString());
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    const QString reason = file.errorString();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        const QString why = written ? file.errorString() : reason;
        file.remove(); // only ever the file created just above
        return fail(why);
    }
    return true;
}

} // namespace ScreenCapture
