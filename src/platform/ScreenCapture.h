#pragma once

#include <QImage>
#include <QRect>
#include <QString>

class QScreen;

// Pictures of the screen and the JPEG files they are saved in.
namespace ScreenCapture {

// Returns after the given time. Windows move and repaint meanwhile, but no key, mouse or close
// event is handled until it returns.
void delay(double seconds);

// A picture of a rectangle of the screen: its top left corner in points (screen coordinates),
// its size in device pixels, which is also the size of the picture. A null image when the
// screen cannot be read.
QImage grab(QScreen* screen, const QRect& rect);

// Writes the picture as a new JPEG file of the given quality (0 to 100). Never replaces an
// existing file and leaves no file behind when it fails; false, with the reason in *error.
bool saveJpeg(const QString& path, const QImage& image, int quality, QString* error);

} // namespace ScreenCapture
