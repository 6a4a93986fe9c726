#include "TestEnv.h"
#include "TestMain.h"

#include "control/CP.h"
#include "core/Globals.h"
#include "platform/MsgBox.h"
#include "platform/ScreenCapture.h"
#include "sheets/Account.h"
#include "sheets/LedgerSheets.h"
#include "sheets/Screenshots.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

QString screenshotFolder(const TestEnv& env) { return env.documentsFolder() + QStringLiteral("/Domivo"); }

// Every JPEG anywhere below the temporary home.
QStringList jpegsBelow(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, {QStringLiteral("*.jpg")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// True when every quantisation table of the JPEG holds only 1s, which is what quality 100 gives.
bool quantisedAtQuality100(const QByteArray& jpeg) {
    int tables = 0;
    for (qsizetype i = 2; i + 4 < jpeg.size();) {
        if (uchar(jpeg[i]) != 0xFF)
            return false;
        const uchar marker = uchar(jpeg[i + 1]);
        const int length = (uchar(jpeg[i + 2]) << 8) | uchar(jpeg[i + 3]);
        if (marker == 0xDA) // start of scan: no tables after it in a baseline file
            break;
        if (marker == 0xDB) {
            for (qsizetype p = i + 4; p < i + 2 + length;) {
                const bool wide = (uchar(jpeg[p]) >> 4) != 0;
                ++p;
                for (int k = 0; k < 64; ++k, p += wide ? 2 : 1) {
                    const int q = wide ? (uchar(jpeg[p]) << 8) | uchar(jpeg[p + 1]) : uchar(jpeg[p]);
                    if (q != 1)
                        return false;
                }
                ++tables;
            }
        }
        i += 2 + length;
    }
    return tables > 0;
}

bool near(QRgb actual, QRgb expected, int tolerance = 24) {
    return qAbs(qRed(actual) - qRed(expected)) <= tolerance && qAbs(qGreen(actual) - qGreen(expected)) <= tolerance &&
           qAbs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

const QString SavedMessage = QStringLiteral("Screenshot has been saved to the Domivo Folder in the Documents Folder!");
const QString NotSavedMessage = QStringLiteral("The screenshot could not be saved.");

} // namespace

class TestScreenshots : public QObject {
    Q_OBJECT
    FileOpener* m_opener = nullptr;

private slots:
    // No file is ever really opened: the "file" scheme goes to the stand-in viewer.
    void initTestCase() { m_opener = new FileOpener; }
    void cleanupTestCase() { delete m_opener; }
    void init() {
        m_opener->urls.clear();
        m_opener->boxesBefore = -1;
    }

    void names_data() {
        QTest::addColumn<int>("account");
        QTest::addColumn<QString>("piece");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("usable");
        QTest::newRow("income") << 1 << Screenshots::ledgerPiece(true, "2016") << 1
                                << "Domivo Account 1 Income 2016 1.jpg" << true;
        QTest::newRow("expense, two-digit account and number")
            << 12 << Screenshots::ledgerPiece(false, "2030") << 10 << "Domivo Account 12 Expense 2030 10.jpg" << true;
        QTest::newRow("account info: two blanks")
            << 2 << Screenshots::accountPiece() << 1 << "Domivo Account 2 Account  1.jpg" << true;
        QTest::newRow("empty year label")
            << 1 << Screenshots::ledgerPiece(true, "") << 3 << "Domivo Account 1 Income  3.jpg" << true;
        QTest::newRow("dots stay inside the name")
            << 1 << Screenshots::ledgerPiece(true, "..") << 1 << "Domivo Account 1 Income .. 1.jpg" << true;
        QTest::newRow("slash would leave the folder") << 1 << Screenshots::ledgerPiece(false, "/../../x") << 1
                                                      << "Domivo Account 1 Expense /../../x 1.jpg" << false;
        QTest::newRow("NUL") << 1 << Screenshots::ledgerPiece(true, QString(QChar(0))) << 1
                             << QString("Domivo Account 1 Income ") + QChar(0) + " 1.jpg" << false;
    }
    void names() {
        QFETCH(int, account);
        QFETCH(QString, piece);
        QFETCH(int, n);
        QFETCH(QString, name);
        QFETCH(bool, usable);
        QCOMPARE(Screenshots::fileName(account, piece, n), name);
        QCOMPARE(Screenshots::usablePiece(piece), usable);
    }

    // Left and top stay in points; only the size is scaled. The menu bars, which sit inside the
    // windows here, move the rectangle down (the Control Window's) and make it taller (the sheet's).
    void captureRect_data() {
        QTest::addColumn<int>("cpMenu");
        QTest::addColumn<int>("sheetMenu");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("scale 1") << 0 << 0 << 1.0 << QRect(20, 85, 1000, 690);
        QTest::newRow("scale 2") << 0 << 0 << 2.0 << QRect(20, 85, 2000, 1380);
        QTest::newRow("menu bars") << 24 << 22 << 1.0 << QRect(20, 109, 1000, 712);
        QTest::newRow("fractional scale") << 24 << 25 << 1.25 << QRect(20, 109, 1250, 893);
    }
    void captureRect() {
        QFETCH(int, cpMenu);
        QFETCH(int, sheetMenu);
        QFETCH(double, scale);
        QFETCH(QRect, rect);
        QCOMPARE(Screenshots::captureRect(20, 50, cpMenu, sheetMenu, scale), rect);
    }

    // The first name not yet present in the folder, whatever kind of item holds a name.
    void firstFree_data() {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<QStringList>("present"); // "dir:" and "link:" mark folders and broken links
        QTest::addColumn<QString>("expected");
        const QString income = Screenshots::ledgerPiece(true, "2016");
        QTest::newRow("empty folder") << income << QStringList() << "Domivo Account 1 Income 2016 1.jpg";
        QTest::newRow("next after the last")
            << income << QStringList{"Domivo Account 1 Income 2016 1.jpg", "Domivo Account 1 Income 2016 2.jpg"}
            << "Domivo Account 1 Income 2016 3.jpg";
        QTest::newRow("a deleted number is used again")
            << income << QStringList{"Domivo Account 1 Income 2016 1.jpg", "Domivo Account 1 Income 2016 3.jpg"}
            << "Domivo Account 1 Income 2016 2.jpg";
        QTest::newRow("other sheets, accounts and years keep their own numbers")
            << income
            << QStringList{"Domivo Account 1 Expense 2016 1.jpg", "Domivo Account 2 Income 2016 1.jpg",
                           "Domivo Account 1 Income 2017 1.jpg", "Domivo Account 1 Income 2016 1.jpeg"}
            << "Domivo Account 1 Income 2016 1.jpg";
        QTest::newRow("a folder or a broken link takes its number")
            << income
            << QStringList{"dir:Domivo Account 1 Income 2016 1.jpg", "link:Domivo Account 1 Income 2016 2.jpg"}
            << "Domivo Account 1 Income 2016 3.jpg";
        QTest::newRow("account info counts its two-blank names only")
            << Screenshots::accountPiece()
            << QStringList{"Domivo Account 1 Account 1.jpg", "Domivo Account 1 Account  1.jpg"}
            << "Domivo Account 1 Account  2.jpg";
    }
    void firstFree() {
        QFETCH(QString, piece);
        QFETCH(QStringList, present);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        for (const QString& entry : present) {
            const QString path = dir.path() + u'/' + entry.section(u':', -1);
            if (entry.startsWith("dir:"))
                QVERIFY(QDir().mkdir(path));
            else if (entry.startsWith("link:"))
                QVERIFY(QFile::link(dir.path() + "/nowhere", path));
            else
                TestFiles::writeAll(path, "old");
        }
        QCOMPARE(Screenshots::firstFreeFile(dir.path(), 1, piece), dir.path() + u'/' + expected);
    }

    // A picture of a ledger sheet that was dragged away: the sheet goes back below the Control
    // Window, the file holds what the screen shows there, the user is told, then the file opens.
    void ledgerSheet() {
        TestEnv env;
        const Umask usual(022);
        getPrefs();
        YearLabel(1) = QStringLiteral("2016");
        CP* cp = CPInstance();
        cp->RB2()->click();
        Income1* sheet = openWindow<Income1>();
        QVERIFY(sheet);
        sheet->setGeometry(sheet->geometry().translated(150, 200));

        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        sheet->Screenshot()->click();

        QCOMPARE(sheet->Left(), cp->Left());
        QCOMPARE(sheet->Top(), cp->Top() + cp->menuBarHeight() + 62);
        QCOMPARE(MsgBox::shown().size(), 1);
        QCOMPARE(MsgBox::shown().at(0).text, SavedMessage);
        QCOMPARE(MsgBox::shown().at(0).buttons, QList<MsgBox::Button>{MsgBox::Button::Ok});
        const QString path = screenshotFolder(env) + QStringLiteral("/Domivo Account 1 Income 2016 1.jpg");
        QCOMPARE(jpegsBelow(env.home()), QStringList{path});
        QCOMPARE(m_opener->urls, QList<QUrl>{QUrl::fromLocalFile(path)});
        QCOMPARE(m_opener->boxesBefore, 1); // opened once the message was dismissed
        // Pictures are made to be viewed and printed: the user's usual permissions, unlike the books.
        QCOMPARE(TestFiles::modeOf(screenshotFolder(env)), 0755);
        QCOMPARE(TestFiles::modeOf(path), 0644);
        QCOMPARE(TestFiles::modeOf(env.prefsFolder() + QStringLiteral("/Domivo")), 0700);

        const QByteArray bytes = TestFiles::readAll(path);
        QVERIFY(quantisedAtQuality100(bytes));
        const QImage picture = QImage::fromData(bytes, "JPEG");
        QVERIFY(!picture.isNull());
        const qreal s = sheet->devicePixelRatioF();
        QCOMPARE(picture.size(), QSize(int(1000 * s), int((690 + sheet->menuBarHeight()) * s)));

        // Content points of the sheet as pixels of the picture, whose corner is at the Control
        // Window's left, 35 points below its menu bar.
        const QPoint corner(cp->Left(), cp->Top() + cp->menuBarHeight() + 35);
        auto pixel = [&](int x, int y) {
            const QPoint p = (sheet->content()->mapToGlobal(QPoint(x, y)) - corner) * s;
            return picture.pixel(p);
        };
        const QRgb yellow = qRgb(0xFF, 0xFF, 0x66);
        QVERIFY(near(pixel(170, 51), yellow));  // row label 1
        QVERIFY(near(pixel(170, 557), yellow)); // row label 24
        QVERIFY(!near(pixel(170, 35), yellow)); // above the labels
        QVERIFY(!near(pixel(14, 51), yellow));  // left of the labels
        QVERIFY(near(pixel(952, 557), qRgb(0xFF, 0xFF, 0xFF)));
        // The last row of the picture is the sheet's last row.
        QVERIFY(near(pixel(952, 662), sheet->palette().window().color().rgb(), 12));
        QCOMPARE(env.finish(), QString());
    }

    // The Account Info sheet of account 2, where picture 1 exists already: the next number is
    // taken and the old picture stays as it was.
    void accountSheet() {
        TestEnv env;
        getPrefs();
        AccountTotal = 2;
        AccountNum = 2;
        const QString first = screenshotFolder(env) + QStringLiteral("/Domivo Account 2 Account  1.jpg");
        TestFiles::writeAll(first, "old picture");
        CP* cp = CPInstance();
        cp->RB1()->click();
        Account* sheet = openWindow<Account>();
        QVERIFY(sheet);

        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        sheet->Screenshot()->click();

        const QString second = screenshotFolder(env) + QStringLiteral("/Domivo Account 2 Account  2.jpg");
        QCOMPARE(MsgBox::shown().size(), 1);
        QCOMPARE(MsgBox::shown().at(0).text, SavedMessage);
        QCOMPARE(TestFiles::readAll(first), QByteArray("old picture"));
        const QImage picture(second, "JPEG");
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.width(), int(1000 * sheet->devicePixelRatioF()));
        QCOMPARE(m_opener->urls, QList<QUrl>{QUrl::fromLocalFile(second)});
        QCOMPARE(sheet->Top(), cp->Top() + cp->menuBarHeight() + 62);
        QCOMPARE(env.finish(), QString());
    }

    // A picture that cannot be saved is reported, writes no file anywhere and opens nothing.
    void failures_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("detailPart");
        QTest::newRow("a file where the folder should be") << "folder"
                                                           << "cannot be created";
        QTest::newRow("the disk refuses the bytes") << "write"
                                                    << "Domivo Account 1 Expense 2026 1.jpg";
        QTest::newRow("a year label that would leave the folder") << "label"
                                                                  << "year label";
        // Qt would take a relative HOME from the working folder (here, the test's home).
        QTest::newRow("HOME not a full path") << "home"
                                              << "The Documents folder cannot be located.";
    }
    void failures() {
        QFETCH(QString, failure);
        QFETCH(QString, detailPart);
        TestEnv env;
        getPrefs();
        CP* cp = CPInstance();
        cp->RB7()->click();
        Expense1* sheet = openWindow<Expense1>();
        QVERIFY(sheet);
        if (failure == "folder") {
            QDir().mkpath(env.documentsFolder());
            TestFiles::writeAll(screenshotFolder(env), "not a folder");
        } else if (failure == "label") {
            YearLabel(1) = QStringLiteral("/../../escaped");
        }
        const QString workingFolder = QDir::currentPath();
        const auto restore = [&] {
            QDir::setCurrent(workingFolder);
            qputenv("HOME", QFile::encodeName(env.home()));
        };
        const auto back = qScopeGuard(restore);
        if (failure == "home") {
            QVERIFY(QDir::setCurrent(env.home()));
            qputenv("HOME", "home");
        }

        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (failure == "write")
                limit = std::make_unique<FileSizeLimit>(4096);
            sheet->Screenshot()->click();
        }

        QCOMPARE(MsgBox::shown().size(), 1);
        QCOMPARE(MsgBox::shown().at(0).text, NotSavedMessage);
        QVERIFY2(MsgBox::shown().at(0).detail.contains(detailPart), qPrintable(MsgBox::shown().at(0).detail));
        QCOMPARE(jpegsBelow(env.home()), QStringList());
        QVERIFY(m_opener->urls.isEmpty());
        if (failure == "folder")
            QCOMPARE(TestFiles::readAll(screenshotFolder(env)), QByteArray("not a folder"));
        QCOMPARE(openWindow<Expense1>(), sheet);
        // The sheet saves as it closes.
        restore();
        QCOMPARE(env.finish(), QString());
    }

    // The writer never replaces a file, even one that appears after the free name was chosen.
    void writerNeverReplaces() {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/taken.jpg");
        TestFiles::writeAll(path, "old");
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::yellow);
        QString error;
        QVERIFY(!ScreenCapture::saveJpeg(path, picture, 100, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(TestFiles::readAll(path), QByteArray("old"));
    }
};

DOMIVO_TEST(TestScreenshots)
#include "tst_Screenshots.moc"
