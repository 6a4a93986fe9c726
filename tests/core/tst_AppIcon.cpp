#include "TestMain.h"

#include "core/AppIcon.h"

#include <QImage>
#include <QPixmap>
#include <QTest>

namespace {
// Whether two colours are alike, allowing for the soft edges of a scaled drawing.
bool near(QColor a, QColor b) {
    return qAbs(a.red() - b.red()) <= 24 && qAbs(a.green() - b.green()) <= 24 && qAbs(a.blue() - b.blue()) <= 24 &&
           qAbs(a.alpha() - b.alpha()) <= 24;
}
} // namespace

class TestAppIcon : public QObject {
    Q_OBJECT
private slots:
    // The icon is compiled into the program and drawn at every size a window asks for: the
    // corner outside the rounded tile stays clear, and tile, page and coin keep their colours.
    void drawsAtEverySize_data() {
        QTest::addColumn<int>("size");
        for (int size : {16, 32, 48, 64, 128, 256})
            QTest::newRow(qPrintable(QStringLiteral("%1 px").arg(size))) << size;
    }
    void drawsAtEverySize() {
        QFETCH(int, size);
        const QIcon icon = appIcon();
        QVERIFY(!icon.isNull());
        const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(size, size));
        auto at = [&](double x, double y) { return image.pixelColor(int(x * size), int(y * size)); };
        QCOMPARE(at(0, 0).alpha(), 0);
        if (size < 32)
            return; // too few pixels for the parts to keep clean colours
        QVERIFY2(near(at(0.1, 0.5), QColor(0x1f, 0x6f, 0x4a)), qPrintable(at(0.1, 0.5).name()));
        QVERIFY2(near(at(0.3, 0.43), Qt::white), qPrintable(at(0.3, 0.43).name()));
        QVERIFY2(near(at(0.62, 0.62), QColor(0xf2, 0xb7, 0x05)), qPrintable(at(0.62, 0.62).name()));
    }
};

DOMIVO_TEST(TestAppIcon)
#include "tst_AppIcon.moc"
