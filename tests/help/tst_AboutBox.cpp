/*
 * Tests the About box that the Help menu's HelpAbout command opens: its fixed layout, fonts and
 * texts, that a second request reuses the one window, and that its two buttons hand a mail address
 * and a web address to the desktop. Each test builds a TestEnv first and ends by requiring that
 * env.finish() returns an empty string. UrlCatcher stands in for the desktop's address handlers
 * for the length of a test, so clicks are recorded instead of opening programs, and openAboutBoxes
 * counts AboutBox windows in WindowRegistry.
 */
#include "TestEnv.h"
#include "TestMain.h"

#include "core/App.h"
#include "core/Settings.h"
#include "help/AboutBox.h"
#include "platform/Menus.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>

namespace {
// Takes the addresses the program asks the desktop to open, so that no browser or mail
// program ever starts.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Registers this object's open slot, by name, for each scheme, so QDesktopServices passes such
    // URLs to it rather than to an outside program.
    UrlCatcher() {
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // Gives the three schemes back to the desktop's own handling once the catcher goes away at the
    // end of its test.
    ~UrlCatcher() override {
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // URLs in the order they were asked to open, repeats kept, so two clicks on one button show up
    // as two entries.
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// Each window adds 1 if it is an AboutBox and 0 otherwise, so a result of 1 means exactly one box
// is open.
int openAboutBoxes() {
    int count = 0;
    for (AppWindow* window : WindowRegistry::all())
        count += qobject_cast<AboutBox*>(window) != nullptr;
    return count;
}
} // namespace

class TestAboutBox : public QObject {
    Q_OBJECT
private slots:
    void showsNameVersionAndCredits() {
        TestEnv env;
        QVERIFY(Menus::dispatch(QStringLiteral("HelpAbout")));
        AboutBox* about = openWindow<AboutBox>();
        QVERIFY(about);
        QVERIFY(about->isVisible());
        QCOMPARE(about->windowTitle(), QStringLiteral("About..."));
        // A 264 by 258 content area with equal minimum and maximum sizes means the box cannot be
        // resized, and no menu bar takes any height.
        QCOMPARE(about->content()->size(), QSize(264, 258));
        QCOMPARE(about->minimumSize(), about->maximumSize());
        QCOMPARE(about->menuBarHeight(), 0);

        // The version comes from the application from the first moment; the design text never shows.
        QCOMPARE(about->Label4()->text(), AppInstance()->LongVersion());
        QVERIFY(about->Label4()->text().contains(QStringLiteral("%1.%2.%3")
                                                     .arg(AppInstance()->MajorVersion())
                                                     .arg(AppInstance()->MinorVersion())
                                                     .arg(AppInstance()->BugVersion())));
        // Shown whole beside "Version:", not cut off by its 61-point label.
        QVERIFY(about->Label4()->fontMetrics().horizontalAdvance(about->Label4()->text()) <= about->Label4()->width());

        // One row per control; a pixelSize of 0 skips the family and size checks, leaving the
        // system font as it is.
        struct Expected {
            QWidget* widget;
            QRect geometry;
            QString text;
            int pixelSize; // 0: the system font
            bool bold;
        };
        const Expected controls[] = {
            {about->PushButton1(), {72, 180, 120, 21}, "Email Author", 0, true},
            {about->PushButton2(), {72, 217, 120, 21}, "Visit Web Site", 0, true},
            {about->Label2(), {80, 86, 104, 87}, "Developed by\nMartin Hale\n\nSr. Beta Tester\nAnna Ruiz", 0, false},
            {about->Label1(), {20, 20, 224, 45}, "Domivo", 30, true},
            {about->Label3(), {72, 60, 56, 20}, "Version:", 12, true},
        };
        for (const Expected& c : controls) {
            QCOMPARE(c.widget->geometry(), c.geometry);
            // Every widget in the table is a QLabel or a QPushButton; a widget of another kind
            // would make the second cast null.
            const QString text = qobject_cast<QLabel*>(c.widget) ? qobject_cast<QLabel*>(c.widget)->text()
                                                                 : qobject_cast<QPushButton*>(c.widget)->text();
            QCOMPARE(text, c.text);
            QCOMPARE(c.widget->font().bold(), c.bold);
            if (c.pixelSize) {
                QCOMPARE(c.widget->font().family(), QStringLiteral("Arial"));
                QCOMPARE(c.widget->font().pixelSize(), c.pixelSize);
            }
        }
        // Label4 is checked outside the table because its text comes from the application at run
        // time.
        QCOMPARE(about->Label4()->geometry(), QRect(131, 60, 61, 20));
        QCOMPARE(about->Label4()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(about->Label2()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        // The credits hold four carriage returns, which split them into five pieces.
        QCOMPARE(AboutBox::creditsText().split(u'\r').size(), 5);
        // Neither default nor autoDefault, so pressing Return in the box does not start a mail.
        QVERIFY(!about->PushButton1()->isDefault() && !about->PushButton1()->autoDefault());
        QCOMPARE(env.finish(), QString());
    }

    // About twice: one About box, brought to the front again.
    void aboutTwiceKeepsOneBox() {
        TestEnv env;
        Menus::dispatch(QStringLiteral("HelpAbout"));
        AboutBox* about = openWindow<AboutBox>();
        // The box must be active before the second request, so the later wait shows that it was
        // brought forward again.
        QVERIFY(QTest::qWaitForWindowActive(about));
        Menus::dispatch(QStringLiteral("HelpAbout"));
        QCOMPARE(openWindow<AboutBox>(), about);
        QCOMPARE(openAboutBoxes(), 1);
        QVERIFY(QTest::qWaitForWindowActive(about));
        QCOMPARE(env.finish(), QString());
    }

    // Each click opens its address once in the default program and leaves the box open.
    void buttonsOpenMailAndWebSite() {
        TestEnv env;
        UrlCatcher catcher;
        AboutBox* about = AboutBoxInstance();
        QTest::mouseClick(about->PushButton1(), Qt::LeftButton);
        // Clicked twice to show that every click opens the address again, not only the first.
        QTest::mouseClick(about->PushButton1(), Qt::LeftButton);
        QTest::mouseClick(about->PushButton2(), Qt::LeftButton);
        const QUrl mail(QStringLiteral("mailto:") + Settings::ContactMailAddress);
        QCOMPARE(catcher.opened, (QList<QUrl>{mail, mail, QUrl(Settings::WebSiteAddress)}));
        QCOMPARE(catcher.opened.first().toString(), QStringLiteral("mailto:support@domivo.com"));
        QCOMPARE(openWindow<AboutBox>(), about);
        QVERIFY(about->isVisible());
        QCOMPARE(env.finish(), QString());
    }
};

DOMIVO_TEST(TestAboutBox)
#include "tst_AboutBox.moc"
