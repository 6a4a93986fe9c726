#include "TestEnv.h"
#include "TestMain.h"

#include "Version.h"
#include "control/CP.h"
#include "control/MenuBars.h"
#include "core/App.h"
#include "core/Settings.h"
#include "help/SelfTest.h"
#include "help/UpdateDescriptor.h"
#include "help/UpdateWindow.h"
#include "platform/MsgBox.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

// A minimal HTTP server on 127.0.0.1: answers every request with one fixed response, or holds it
// unanswered. Records the request lines and how many connections the client dropped.
class DescriptorServer : public QObject {
    Q_OBJECT
public:
    DescriptorServer() {
        connect(&m_server, &QTcpServer::newConnection, this, &DescriptorServer::accept);
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    void answer(int status, const QByteArray& body) {
        m_status = status;
        m_body = body;
    }
    void hold() { m_status = 0; }

    QStringList requests;
    int connections = 0;
    int dropped = 0;

private:
    void accept() {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            ++connections;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                ++dropped;
                socket->deleteLater();
            });
        }
    }
    void read(QTcpSocket* socket) {
        QByteArray& pending = m_pending[socket];
        pending += socket->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        requests << QString::fromLatin1(pending.left(pending.indexOf("\r\n")));
        pending.clear();
        if (m_status == 0)
            return;
        const QByteArray reason = m_status == 200 ? "OK" : m_status == 404 ? "Not Found" : "Error";
        socket->write("HTTP/1.1 " + QByteArray::number(m_status) + " " + reason +
                      "\r\nContent-Type: text/xml\r\nContent-Length: " + QByteArray::number(m_body.size()) +
                      "\r\nConnection: close\r\n\r\n" + m_body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
    int m_status = 200;
    QByteArray m_body;
};

// Receives every address the program asks the desktop to open, so that no browser starts.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// The web site pointed at a local server and the desktop's address handlers intercepted, for one test.
struct Web {
    DescriptorServer server;
    UrlCatcher urls;
    const QString savedAddress = Settings::WebSiteAddress;
    Web() {
        Settings::WebSiteAddress = server.address();
        for (const char* scheme : {"http", "https", "file", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &urls, "open");
    }
    ~Web() {
        for (const char* scheme : {"http", "https", "file", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        Settings::WebSiteAddress = savedAddress;
    }
};

QString versionText(int major, int minor, int bug) { return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(bug); }

QString dialogText(const QString& version, bool free) {
    return QStringLiteral("Version ") + version + QStringLiteral(" is now available. (You are using version ") +
           QString::fromLatin1(Version::ShortText) + QStringLiteral(".) ") +
           (free ? QStringLiteral("This is a free upgrade. Would you like to automatically download this update "
                                  "(using your web browser)?")
                 : QStringLiteral("This is a paid upgrade. Would you like to automatically download the trial "
                                  "version (using your web browser)?"));
}

const QString CurrentText = QStringLiteral("You are using the current version. No update is available.");
const QString UpgradeTitle = QStringLiteral("New version available!");

QString errorText(int code) {
    return QStringLiteral("There was a communication error with the website. Please try again later. (Code: %1)")
        .arg(code);
}

// Check for Update > Check Now in the Control Window's menu bar.
selfTest* checkNow() {
    CPMenuBarInstance()->item(QStringLiteral("CheckforUpdateCheckNow"))->trigger();
    return openWindow<selfTest>();
}

// Check Now, then "Check for Updates" in the Self Test window.
void checkForUpdates() {
    selfTest* test = checkNow();
    QVERIFY(test);
    QTest::mouseClick(test->PushButton1(), Qt::LeftButton);
}

// Until the Update window has closed or shown a box.
void waitForOutcome() { QTRY_VERIFY_WITH_TIMEOUT(!openWindow<updateWindow>() || !MsgBox::shown().isEmpty(), 3000); }

// Turns message boxes into real, modal ones for one test.
struct RealBoxes {
    RealBoxes() { MsgBox::setTestMode(false); }
    ~RealBoxes() { MsgBox::setTestMode(true); }
};

} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT
private slots:
    void returnValue_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "<Update><CurrentVersion>1.2.3</CurrentVersion></Update>"
                               << "CurrentVersion"
                               << "1.2.3";
        QTest::newRow("no root, no declaration") << "junk<Free>Yes</Free>junk"
                                                 << "Free"
                                                 << "Yes";
        QTest::newRow("tags in any case") << "<currentversion>1.2.3</CURRENTVERSION>"
                                          << "CurrentVersion"
                                          << "1.2.3";
        QTest::newRow("taken unchanged") << "<Description> a &amp; b\n<b>c</b> </Description>"
                                         << "Description"
                                         << " a &amp; b\n<b>c</b> ";
        QTest::newRow("first of two") << "<Free>no</Free><Free>Yes</Free>"
                                      << "Free"
                                      << "no";
        QTest::newRow("end tag before start tag") << "</Free>x<Free>Yes</Free>"
                                                  << "Free"
                                                  << "Yes";
        QTest::newRow("start without end") << "<CurrentVersion>1.2.3"
                                           << "CurrentVersion"
                                           << "";
        QTest::newRow("missing") << "<html>404 Not Found</html>"
                                 << "CurrentVersion"
                                 << "";
        QTest::newRow("attributes") << "<Free lang=\"en\">Yes</Free>"
                                    << "Free"
                                    << "";
        QTest::newRow("blank inside brackets") << "< Free>Yes</Free>"
                                               << "Free"
                                               << "";
        QTest::newRow("longer name") << "<FreeUpgrade>Yes</FreeUpgrade>"
                                     << "Free"
                                     << "";
        QTest::newRow("empty element") << "<Free></Free>"
                                       << "Free"
                                       << "";
    }
    void returnValue() {
        QFETCH(QString, content);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QCOMPARE(updateWindow::returnValue(content, name), value);
    }

    void isCurrent_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("bug");
        QTest::addColumn<bool>("current");
        QTest::newRow("same") << "1.2.3" << 1 << 2 << 3 << true;
        QTest::newRow("fourth field ignored") << "1.2.3.4" << 1 << 2 << 3 << true;
        QTest::newRow("missing field is 0") << "1.2" << 1 << 2 << 0 << true;
        QTest::newRow("leading zeros") << "01.02.003" << 1 << 2 << 3 << true;
        QTest::newRow("text after the number") << "1.2.3beta" << 1 << 2 << 3 << true;
        QTest::newRow("not a number is 0") << "1.x.3" << 1 << 0 << 3 << true;
        QTest::newRow("empty is 0.0.0") << "" << 0 << 0 << 0 << true;
        QTest::newRow("empty against 1.0.0") << "" << 1 << 0 << 0 << false;
        QTest::newRow("higher") << "1.2.4" << 1 << 2 << 3 << false;
        QTest::newRow("lower") << "1.2.0" << 1 << 3 << 0 << false;
        QTest::newRow("negative") << "-1.2.3" << 1 << 2 << 3 << false;
        QTest::newRow("beyond 32 bits") << "4294967297.0.0" << 1 << 0 << 0 << false;
    }
    void isCurrent() {
        QFETCH(QString, version);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, bug);
        QFETCH(bool, current);
        QCOMPARE(UpdateDescriptor::isCurrent(version, major, minor, bug), current);
    }

    void isFree() {
        for (const char* yes : {"Yes", "yes", "YES"})
            QVERIFY2(UpdateDescriptor::isFree(QString::fromLatin1(yes)), yes);
        for (const char* no : {" Yes", "Yes ", "No", "", "true"})
            QVERIFY2(!UpdateDescriptor::isFree(QString::fromLatin1(no)), no);
    }

    void selfTestWindow() {
        TestEnv env;
        Web web;
        CPInstance();
        selfTest* test = checkNow();
        QVERIFY(test);
        QCOMPARE(checkNow(), test);
        QCOMPARE(test->windowTitle(), QStringLiteral("Self Test"));
        QCOMPARE(test->content()->size(), QSize(212, 102));
        QCOMPARE(test->minimumSize(), test->maximumSize());
        QCOMPARE(test->Label1()->text(), QStringLiteral("Version:"));
        QCOMPARE(test->Label2()->text(), AppInstance()->LongVersion());
        QCOMPARE(test->PushButton1()->text(), QStringLiteral("Check for Updates"));
        QVERIFY(test->isVisible());

        // Return presses "Check for Updates".
        web.server.answer(200, "<CurrentVersion>" +
                                   versionText(Version::Major, Version::Minor, Version::Bug).toLatin1() +
                                   "</CurrentVersion>");
        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        QVERIFY(QTest::qWaitForWindowActive(test));
        QTest::keyClick(test, Qt::Key_Return);
        QVERIFY(!openWindow<selfTest>());
        updateWindow* update = openWindow<updateWindow>();
        QVERIFY(update);
        QCOMPARE(update->windowTitle(), QStringLiteral("Update"));
        QCOMPARE(update->Label1()->text(), QStringLiteral("Checking for update..."));
        QCOMPARE(update->ProgressBar1()->maximum(), 0);
        QCOMPARE(update->windowModality(), Qt::ApplicationModal);
        waitForOutcome();
        QCOMPARE(MsgBox::shown().size(), 1);
        QCOMPARE(MsgBox::shown().at(0).text, CurrentText);
        QTRY_VERIFY(!openWindow<updateWindow>());
        QCOMPARE(web.server.requests, QStringList{QStringLiteral("GET /Updates/domivo.xml HTTP/1.1")});
        QCOMPARE(env.finish(), QString());
    }

    // What each answer of the web site leads to. Upgrade dialogs are cancelled here.
    void answers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title"); // of the box shown; none when the text is empty
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");
        const QByteArray current = versionText(Version::Major, Version::Minor, Version::Bug).toLatin1();
        const QString higher = versionText(Version::Major, Version::Minor + 1, 0);
        const QString lower = versionText(Version::Major - 1, 99, 99);
        QTest::newRow("current") << 200
                                 << "<?xml version=\"1.0\"?>\n<Update>\n<CurrentVersion>" + current +
                                        "</CurrentVersion>\n<Description>Nothing new.</Description>\n</Update>\n"
                                 << "" << CurrentText << "";
        QTest::newRow("current, in a server error page") << 500 << "<CurrentVersion>" + current + "</CurrentVersion>"
                                                         << "" << CurrentText << "";
        QTest::newRow("higher, free")
            << 200
            << "<CurrentVersion>" + higher.toLatin1() +
                   "</CurrentVersion><Description>Faster totals.</Description><Free>yes</Free>"
            << UpgradeTitle << dialogText(higher, true) << "Faster totals.";
        QTest::newRow("lower, paid") << 200
                                     << "<CurrentVersion>" + lower.toLatin1() +
                                            "</CurrentVersion><Description>Older.</Description><Free>No</Free>"
                                     << UpgradeTitle << dialogText(lower, false) << "Older.";
        QTest::newRow("malformed") << 200 << QByteArray("<CurrentVersion>9.9.9<CurrentVersion><Description>cut")
                                   << UpgradeTitle << dialogText("", false) << "";
        QTest::newRow("not found page") << 404 << QByteArray("<html><body><h1>404 Not Found</h1></body></html>")
                                        << UpgradeTitle << dialogText("", false) << "";
        QTest::newRow("empty") << 200 << QByteArray() << ""
                               << ""
                               << "";
        QTest::newRow("empty not found") << 404 << QByteArray() << ""
                                         << ""
                                         << "";
    }
    void answers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        TestEnv env;
        Web web;
        web.server.answer(status, body);
        CPInstance();
        if (!text.isEmpty())
            MsgBox::setNextAnswer(title.isEmpty() ? MsgBox::Button::Ok : MsgBox::Button::Cancel);
        checkForUpdates();
        waitForOutcome();
        QTRY_VERIFY(!openWindow<updateWindow>());
        QVERIFY(!openWindow<selfTest>());
        const QList<MsgBox::Shown> shown = MsgBox::shown();
        QCOMPARE(shown.size(), text.isEmpty() ? 0 : 1);
        if (!text.isEmpty()) {
            QCOMPARE(shown.at(0).title, title);
            QCOMPARE(shown.at(0).text, text);
            QCOMPARE(shown.at(0).detail, detail);
        }
        QCOMPARE(web.urls.opened, QList<QUrl>());
        QCOMPARE(web.server.requests.size(), 1);
        QCOMPARE(env.finish(), QString());
    }

    void upgradeButtons_data() {
        QTest::addColumn<MsgBox::Button>("answer");
        QTest::addColumn<QString>("opened"); // path on the web site, or "-" for nothing
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("OK downloads") << MsgBox::Button::Action << "/download" << false;
        QTest::newRow("Go to Website") << MsgBox::Button::Alternate << "" << true;
        QTest::newRow("Cancel") << MsgBox::Button::Cancel << "-" << false;
    }
    void upgradeButtons() {
        QFETCH(MsgBox::Button, answer);
        QFETCH(QString, opened);
        QFETCH(bool, staysOpen);
        TestEnv env;
        Web web;
        web.server.answer(200,
                          "<CurrentVersion>" + versionText(Version::Major + 1, 0, 0).toLatin1() + "</CurrentVersion>");
        CPInstance();
        MsgBox::setNextAnswer(answer);
        checkForUpdates();
        QTRY_COMPARE_WITH_TIMEOUT(MsgBox::shown().size(), 1, 3000);
        QCOMPARE(MsgBox::shown().at(0).buttons,
                 (QList<MsgBox::Button>{MsgBox::Button::Action, MsgBox::Button::Alternate, MsgBox::Button::Cancel}));
        const QList<QUrl> expected =
            opened == QLatin1String("-") ? QList<QUrl>() : QList<QUrl>{QUrl(web.server.address() + opened)};
        QCOMPARE(web.urls.opened, expected);
        updateWindow* update = openWindow<updateWindow>();
        QCOMPARE(update != nullptr, staysOpen);
        if (update) {
            // Still waiting in its last state; its Cancel closes it and asks nothing more.
            QCOMPARE(update->Label1()->text(), QStringLiteral("Checking for update..."));
            QVERIFY(update->ProgressBar1()->isHidden());
            QTest::mouseClick(update->PushButton1(), Qt::LeftButton);
            QVERIFY(!openWindow<updateWindow>());
        }
        QCOMPARE(web.server.requests.size(), 1);
        QCOMPARE(env.finish(), QString());
    }

    // No answer at all: beep and message, both windows closed, the Control Window in front.
    void communicationError_data() {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("code");
        QTest::newRow("port closed") << true << int(QNetworkReply::ConnectionRefusedError);
        // Far too large for a descriptor, even though it begins like one.
        QTest::newRow("oversized answer") << false << int(QNetworkReply::UnknownContentError);
    }
    void communicationError() {
        QFETCH(bool, refused);
        QFETCH(int, code);
        TestEnv env;
        Web web;
        if (refused) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            Settings::WebSiteAddress = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        } else {
            const QByteArray current = versionText(Version::Major, Version::Minor, Version::Bug).toLatin1();
            web.server.answer(200, "<CurrentVersion>" + current + "</CurrentVersion>" +
                                       QByteArray(int(UpdateDescriptor::MaxSize) * 4, ' '));
        }
        CP* cp = CPInstance();
        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        checkForUpdates();
        waitForOutcome();
        QCOMPARE(MsgBox::shown().size(), 1);
        QCOMPARE(MsgBox::shown().at(0).text, errorText(code));
        QVERIFY(!openWindow<updateWindow>());
        QVERIFY(!openWindow<selfTest>());
        QCOMPARE(openWindow<CP>(), cp);
        QTRY_COMPARE(QApplication::activeWindow(), cp);
        QCOMPARE(env.finish(), QString());
    }

    // Escape before the answer: the request goes with the window and nothing is shown later.
    // Asking again while the window waits brings the same window and no second request.
    void cancelWhileWaiting() {
        TestEnv env;
        Web web;
        web.server.hold();
        CPInstance();
        checkForUpdates();
        updateWindow* update = openWindow<updateWindow>();
        QVERIFY(update);
        QTRY_COMPARE(web.server.requests.size(), 1);
        checkForUpdates();
        QCOMPARE(openWindow<updateWindow>(), update);
        QVERIFY(!openWindow<selfTest>());
        QVERIFY(QTest::qWaitForWindowActive(update));
        QTest::keyClick(update, Qt::Key_Escape);
        QVERIFY(!openWindow<updateWindow>());
        QTRY_COMPARE(web.server.dropped, 1);
        QCOMPARE(web.server.connections, 1);
        QVERIFY(MsgBox::shown().isEmpty());
        QCOMPARE(env.finish(), QString());
    }

    // The descriptor comes from outside: the real dialog shows its text as typed, never as
    // markup with links that a click would open.
    void upgradeDialogShowsPlainText() {
        TestEnv env;
        Web web;
        const QString description = QStringLiteral("<a href=\"file:///etc/passwd\">Read me</a>");
        web.server.answer(200, "<CurrentVersion><b>2</b></CurrentVersion><Description>" + description.toUtf8() +
                                   "</Description>");
        CPInstance();
        // Texts shown with markup in them, and whether each is shown as plain text.
        QList<std::pair<QString, bool>> marked;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll.stop();
            for (QLabel* label : box->findChildren<QLabel*>())
                if (label->text().contains(u'<'))
                    marked.append({label->text(), label->textFormat() == Qt::PlainText});
            for (QPushButton* button : box->findChildren<QPushButton*>())
                if (button->text() == QLatin1String("Cancel"))
                    button->click();
        });
        {
            RealBoxes real;
            poll.start(10);
            checkForUpdates();
            QTRY_VERIFY_WITH_TIMEOUT(!openWindow<updateWindow>(), 3000);
        }
        QCOMPARE(marked.size(), 2);
        QCOMPARE(marked.at(0), std::pair(dialogText(QStringLiteral("<b>2</b>"), false), true));
        QCOMPARE(marked.at(1), std::pair(description, true));
        QCOMPARE(web.urls.opened, QList<QUrl>());
        QCOMPARE(env.finish(), QString());
    }
};

DOMIVO_TEST(TestUpdateCheck)
#include "tst_UpdateCheck.moc"
