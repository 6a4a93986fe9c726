#include "TestEnv.h"
#include "TestMain.h"

#include "core/Globals.h"
#include "platform/FieldStyle.h"
#include "sheets/LedgerSheets.h"
#include "sheets/SheetFiles.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>

#include <memory>

namespace {

// The largest difference of one colour channel between two images of one size; -1 when the
// sizes differ. Blending a cached panel onto the background rounds once more than drawing it
// there, so equal looks differ by a level or two at the antialiased corners at most.
int largestDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            largest =
                std::max({largest, std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                          std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
    }
    return largest;
}

// One field panel drawn by `style` at (3, 2) of an image filled with the window colour.
QImage drawPanel(const QStyle* style, const QStyleOptionFrame& option, qreal ratio, qreal scale) {
    QImage image(QSize(320, 30) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(option.palette.color(QPalette::Window));
    QPainter painter(&image);
    painter.scale(scale, scale);
    style->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter);
    return image;
}

QPalette labelPalette() {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0x66));
    palette.setColor(QPalette::Text, Qt::black);
    return palette;
}

} // namespace

class TestFieldStyle : public QObject {
    Q_OBJECT
private slots:
    // Every panel drawn from the cache looks as the base style draws it, whatever drew before it
    // into the cache: the rows share one cache and run in an order that would show a panel of
    // the wrong state, colour or size if the cache confused them.
    void panelsLookAsTheBaseStyleDrawsThem_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("yellow");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<qreal>("scale");
        const int on = QStyle::State_Enabled | QStyle::State_Sunken | QStyle::State_Active;
        QTest::newRow("amount") << QSize(55, 22) << on << false << 1.0 << 1.0;
        QTest::newRow("amount again, from the cache") << QSize(55, 22) << on << false << 1.0 << 1.0;
        QTest::newRow("amount with the focus")
            << QSize(55, 22) << (on | int(QStyle::State_HasFocus)) << false << 1.0 << 1.0;
        QTest::newRow("amount, window inactive")
            << QSize(55, 22) << (on & ~int(QStyle::State_Active)) << false << 1.0 << 1.0;
        QTest::newRow("amount disabled") << QSize(55, 22) << int(QStyle::State_Sunken) << false << 1.0 << 1.0;
        QTest::newRow("total, read-only") << QSize(55, 22) << (on | int(QStyle::State_ReadOnly)) << false << 1.0 << 1.0;
        QTest::newRow("annual total") << QSize(90, 22) << (on | int(QStyle::State_ReadOnly)) << false << 1.0 << 1.0;
        QTest::newRow("row label, yellow") << QSize(300, 22) << on << true << 1.0 << 1.0;
        QTest::newRow("amount-sized yellow") << QSize(55, 22) << on << true << 1.0 << 1.0;
        QTest::newRow("row label with the focus")
            << QSize(300, 22) << (on | int(QStyle::State_HasFocus)) << true << 1.0 << 1.0;
        QTest::newRow("high-density screen") << QSize(55, 22) << on << false << 2.0 << 1.0;
        QTest::newRow("scaled painter, drawn directly") << QSize(55, 22) << on << false << 1.0 << 1.5;
    }
    void panelsLookAsTheBaseStyleDrawsThem() {
        QFETCH(QSize, size);
        QFETCH(int, state);
        QFETCH(bool, yellow);
        QFETCH(qreal, ratio);
        QFETCH(qreal, scale);
        static const std::unique_ptr<QStyle> base(QStyleFactory::create(QApplication::style()->name()));
        QStyleOptionFrame option;
        option.rect = QRect(QPoint(3, 2), size);
        option.state = QStyle::State(state);
        option.palette = yellow ? labelPalette() : QApplication::palette();
        option.palette.setCurrentColorGroup(!(state & QStyle::State_Enabled) ? QPalette::Disabled
                                            : (state & QStyle::State_Active) ? QPalette::Active
                                                                             : QPalette::Inactive);
        option.lineWidth = 1;
        QVERIFY(FieldStyle::instance());
        const QImage cached = drawPanel(FieldStyle::instance(), option, ratio, scale);
        const QImage drawn = drawPanel(base.get(), option, ratio, scale);
        const int difference = largestDifference(cached, drawn);
        if (difference < 0 || difference > 2) {
            cached.save(QDir::temp().filePath(QStringLiteral("field-cached.png")));
            drawn.save(QDir::temp().filePath(QStringLiteral("field-drawn.png")));
        }
        QVERIFY2(difference >= 0 && difference <= 2, qPrintable(QStringLiteral("difference %1").arg(difference)));
    }

    // A whole sheet, loaded and with the focus in its first amount, looks the same when its
    // cells are drawn by the application's own style.
    void sheetLooksAsWithTheApplicationStyle() {
        TestEnv env;
        getPrefs();
        QStringList fields;
        for (int n = 1; n <= 325; ++n)
            fields << (n > 288 && n <= 312 ? QStringLiteral("Label %1").arg(n) : QString::number(n * 7));
        QString error;
        const QString folder = SheetFiles::accountFolder(QStringLiteral("Income"), &error);
        QVERIFY2(SheetFiles::save(folder + u'/' + Year1, fields, false, &error), qPrintable(error));
        Income1* sheet = Income1Instance();
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QCOMPARE(sheet->NormalCell(288)->text(), QStringLiteral("2016"));
        QCOMPARE(sheet->NormalCell(1)->style(), FieldStyle::instance());
        const QImage withCache = sheet->grab().toImage();

        for (QLineEdit* cell : sheet->findChildren<QLineEdit*>())
            cell->setStyle(QApplication::style());
        const QImage withAppStyle = sheet->grab().toImage();
        const int difference = largestDifference(withCache, withAppStyle);
        QVERIFY2(difference >= 0 && difference <= 2, qPrintable(QStringLiteral("difference %1").arg(difference)));
        QCOMPARE(env.finish(), QString());
    }
};

DOMIVO_TEST(TestFieldStyle)
#include "tst_FieldStyle.moc"
