#include "platform/ScreenCapture.h"

#include "platform/SafeFile.h"

#include <QBuffer>
#include <QEventLoop>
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

    // A file that appeared under this name meanwhile is left alone.
    return SafeFile::createNew(path, bytes, error);
}

} // namespace ScreenCapture
