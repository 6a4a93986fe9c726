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
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkReply>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// A minimal HTTP server on a loopback address: answers every request with a fixed response (or
// one fixed for its path), or holds it unanswered until told the answer. Records the request
// lines and the connections the client dropped.
class DescriptorServer : public QObject {
    Q_OBJECT
public:
    explicit DescriptorServer(const QHostAddress& host = QHostAddress(QHostAddress::LocalHost)) {
        connect(&m_server, &QTcpServer::newConnection, this, &DescriptorServer::accept);
        m_server.listen(host, 0);
    }
    // A connection still open goes with the server; what it reports on its way out is not heard.
    ~DescriptorServer() override {
        for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>())
            socket->disconnect(this);
    }
    bool listening() const { return m_server.isListening(); }
    QString address() const {
        return QStringLiteral("http://%1:%2").arg(m_server.serverAddress().toString()).arg(m_server.serverPort());
    }
    // headers: further header lines, each ending in CRLF.
    void answer(int status, const QByteArray& body, const QByteArray& headers = QByteArray()) {
        m_default = {status, body, headers};
    }
    void answerAt(const QByteArray& path, int status, const QByteArray& body) { m_paths[path] = {status, body, {}}; }
    void hold() { answer(0, QByteArray()); }
    // Answers the requests held so far, and those to come.
    void release(int status, const QByteArray& body) {
        answer(status, body);
        for (QTcpSocket* socket : std::exchange(m_held, {}))
            if (socket)
                respond(socket, m_default);
    }

    QStringList requests;
    int connections = 0;
    int dropped = 0;

private:
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray headers;
    };

    void accept() {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            ++connections;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                ++dropped;
                m_pending.remove(socket);
                socket->deleteLater();
            });
        }
    }
    void read(QTcpSocket* socket) {
        QByteArray& pending = m_pending[socket];
        pending += socket->readAll();
        if (pending.indexOf("\r\n\r\n") < 0)
            return;
        const QByteArray line = pending.left(pending.indexOf("\r\n"));
        requests << QString::fromLatin1(line);
        pending.clear();
        const Response response = m_paths.value(line.split(' ').value(1), m_default);
        if (response.status == 0)
            m_held << socket;
        else
            respond(socket, response);
    }
    void respond(QTcpSocket* socket, const Response& response) {
        const QByteArray reason = response.status == 200   ? "OK"
                                  : response.status == 302 ? "Found"
                                  : response.status == 404 ? "Not Found"
                                                           : "Error";
        socket->write("HTTP/1.1 " + QByteArray::number(response.status) + " " + reason + "\r\n" + response.headers +
                      "Content-Type: text/xml\r\nContent-Length: " + QByteArray::number(response.body.size()) +
                      "\r\nConnection: close\r\n\r\n" + response.body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
    Response m_default;
    QHash<QByteArray, Response> m_paths;
    QList<QPointer<QTcpSocket>> m_held;
};

// The bytes in a socket's queue: its receive queue (FIONREAD, not yet read by its owner) or its
// send queue (TIOCOUTQ, not yet taken in by the other end); -1 for a descriptor that is no socket.
int queued(int fd, unsigned long request) {
    int bytes = 0;
    return ::ioctl(fd, request, &bytes) == 0 ? bytes : -1;
}

// The port of the local or the peer end of a TCP descriptor; 0 when it has none.
quint16 portOf(int fd, bool peer) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    auto* any = reinterpret_cast<sockaddr*>(&address);
    if ((peer ? ::getpeername(fd, any, &size) : ::getsockname(fd, any, &size)) != 0 || address.sin_family != AF_INET)
        return 0;
    return ntohs(address.sin_port);
}

// Streams one answer without end, from a thread of its own: the status line and headers, then
// chunk after chunk for as long as the client reads them, up to limit chunks. The client is this
// process, so the server sees the client's end of the connection: a chunk goes out only once the
// client has read every byte before it. None waits in the kernel's socket buffers, so the chunks
// that went out are those the client read, and at most the one last sent.
class StreamServer {
public:
    StreamServer(QByteArray head, QByteArray chunk, int limit)
        : m_head(std::move(head)), m_chunk(std::move(chunk)), m_limit(limit) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(m_listener, 1) == 0)
            m_port = portOf(m_listener, false);
        m_thread = std::thread([this] { run(); });
    }
    ~StreamServer() {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    int chunks() const { return m_chunks; }
    // The client has closed the connection.
    bool dropped() const { return m_dropped; }

private:
    // Waits up to a millisecond for fd to become readable; false when the server is to stop.
    bool wait(int fd) {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 1) >= 0 && !m_stop;
    }
    void run() {
        int fd = -1;
        while (fd < 0 && wait(m_listener))
            fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n") && wait(fd)) {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got > 0)
                request.append(buffer, got);
            else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                break;
        }
        const quint16 clientPort = portOf(fd, true);
        int client = -1;
        for (int other = 0; other < 4096 && client < 0; ++other)
            if (other != fd && portOf(other, false) == clientPort && portOf(other, true) == m_port)
                client = other;
        if (client >= 0 && send(fd, m_head + m_chunk))
            m_chunks = 1;
        while (m_chunks > 0 && wait(fd)) {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                m_dropped = true;
                break;
            }
            // The client's end is still that descriptor (not one that took its number since) and
            // has read everything.
            const bool allRead = portOf(client, false) == clientPort && portOf(client, true) == m_port &&
                                 queued(client, FIONREAD) == 0 && queued(fd, TIOCOUTQ) == 0;
            if (allRead && m_chunks < m_limit && send(fd, m_chunk))
                ++m_chunks;
        }
        ::close(fd);
    }
    static bool send(int fd, const QByteArray& bytes) {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t put = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (put < 0 && errno != EAGAIN)
                return false;
            done += std::max<ssize_t>(put, 0);
        }
        return true;
    }

    const QByteArray m_head;
    const QByteArray m_chunk;
    const int m_limit;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<int> m_chunks{0};
    std::atomic<bool> m_dropped{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// How the web site's server answers in a test of a failed check. Page: with the row's status and body.
enum class Serve { Refused, OneByteOver, Oversized, Chunked, HugeLength, UntilClosed, Page };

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

// True when the screen shows the widget as it draws itself now, i.e. it has been painted since it
// last changed.
bool screenShows(QWidget* widget) {
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    const QImage onScreen = widget->screen()
                                ->grabWindow(0, at.x(), at.y(), widget->width(), widget->height())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
    return onScreen == widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The most this process has held in memory since the last reset, in bytes.
qint64 peakMemory() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}
void resetPeakMemory() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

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

    // What each answer that names a version leads to (the others: see communicationError).
    // Upgrade dialogs are cancelled here. A Self Test window is open again when the answer
    // arrives: the current version closes it, an upgrade leaves it alone.
    void answers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title"); // of the box shown; empty for a message
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("label"); // what the Update window shows behind the box
        QTest::addColumn<bool>("selfTestStays");
        const QByteArray current = versionText(Version::Major, Version::Minor, Version::Bug).toLatin1();
        const QString higher = versionText(Version::Major, Version::Minor + 1, 0);
        const QString lower = versionText(Version::Major - 1, 99, 99);
        const QString isCurrent = QStringLiteral("This version is current.");
        const QString checking = QStringLiteral("Checking for update...");
        QTest::newRow("current") << 200
                                 << "<?xml version=\"1.0\"?>\n<Update>\n<CurrentVersion>" + current +
                                        "</CurrentVersion>\n<Description>Nothing new.</Description>\n</Update>\n"
                                 << "" << CurrentText << "" << isCurrent << false;
        // The highest status that is not an error (400 and above: see communicationError).
        QTest::newRow("current, status 399") << 399 << "<CurrentVersion>" + current + "</CurrentVersion>"
                                             << "" << CurrentText << "" << isCurrent << false;
        // An answer is taken when it holds at most 64 KiB (one byte more: see communicationError).
        QByteArray largest = "<CurrentVersion>" + current + "</CurrentVersion>";
        largest += QByteArray(65536 - largest.size(), ' ');
        QTest::newRow("current, 65,536 bytes") << 200 << largest << "" << CurrentText << "" << isCurrent << false;
        QTest::newRow("higher, free")
            << 200
            << "<CurrentVersion>" + higher.toLatin1() +
                   "</CurrentVersion><Description>Faster totals.</Description><Free>yes</Free>"
            << UpgradeTitle << dialogText(higher, true) << "Faster totals." << checking << true;
        QTest::newRow("lower, paid") << 200
                                     << "<CurrentVersion>" + lower.toLatin1() +
                                            "</CurrentVersion><Description>Older.</Description><Free>No</Free>"
                                     << UpgradeTitle << dialogText(lower, false) << "Older." << checking << true;
        // Named, though no number: it counts as 0.0.0 and is offered.
        QTest::newRow("not a number") << 200 << QByteArray("<CurrentVersion>beta</CurrentVersion>") << UpgradeTitle
                                      << dialogText("beta", false) << "" << checking << true;
    }
    void answers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        QFETCH(QString, label);
        QFETCH(bool, selfTestStays);
        TestEnv env;
        Web web;
        web.server.hold();
        CPInstance();
        MsgBox::setNextAnswer(title.isEmpty() ? MsgBox::Button::Ok : MsgBox::Button::Cancel);
        // What the Update window shows, on the screen, at the moment the box comes up.
        QString labelText;
        bool labelOnScreen = false;
        bool barHidden = false;
        MsgBox::setWhileShown([&](const MsgBox::Shown&) {
            updateWindow* update = openWindow<updateWindow>();
            QVERIFY(update);
            labelText = update->Label1()->text();
            labelOnScreen = screenShows(update->Label1());
            barHidden = update->ProgressBar1()->isHidden();
        });
        checkForUpdates();
        // The answer is handled from the event loop, so this window is open when it arrives; kept
        // behind the Update window so that the screen shows the Update window whole.
        selfTest* again = checkNow();
        QVERIFY(again);
        again->lower();
        // The answer comes once the Update window is on the screen, as it is before any answer of
        // a web site far away.
        updateWindow* update = openWindow<updateWindow>();
        QVERIFY(update);
        QVERIFY(QTest::qWaitForWindowExposed(update));
        QTRY_VERIFY(screenShows(update->Label1()));
        QTRY_COMPARE(web.server.requests.size(), 1);
        web.server.release(status, body);
        waitForOutcome();
        QTRY_VERIFY(!openWindow<updateWindow>());
        QCOMPARE(openWindow<selfTest>() == again, selfTestStays);
        const QList<MsgBox::Shown> shown = MsgBox::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).title, title);
        QCOMPARE(shown.at(0).text, text);
        QCOMPARE(shown.at(0).detail, detail);
        QCOMPARE(labelText, label);
        QVERIFY2(labelOnScreen, "the Update window's label is not drawn behind the box");
        QVERIFY(barHidden);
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
        const MsgBox::Shown dialog = MsgBox::shown().at(0);
        QCOMPARE(dialog.buttons,
                 (QList<MsgBox::Button>{MsgBox::Button::Action, MsgBox::Button::Alternate, MsgBox::Button::Cancel}));
        QCOMPARE(dialog.captions,
                 (QStringList{QStringLiteral("OK"), QStringLiteral("Go to Website"), QStringLiteral("Cancel")}));
        QCOMPARE(dialog.defaultButton, MsgBox::Button::Action);
        QCOMPARE(dialog.icon, MsgBox::Icon::Question);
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

    // No usable answer: beep and message, never the upgrade dialog, both windows closed (a Self
    // Test window open again when the failure arrives included), the Control Window in front. An
    // answer too large for a descriptor is refused while it streams in: the client stops taking it
    // at the cap, so neither what the server gets out nor the memory grows with what it would send.
    // An answer with a status of 400 or more shows the status, whatever its page holds; one that
    // names no version is unreadable content.
    void communicationError_data() {
        QTest::addColumn<Serve>("serve");
        QTest::addColumn<int>("status"); // of a Page
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("code");
        const int unreadable = int(QNetworkReply::UnknownContentError);
        const auto failed = [](const char* tag, Serve serve, int code) {
            QTest::newRow(tag) << serve << 0 << QByteArray() << code;
        };
        const auto page = [](const char* tag, int status, const QByteArray& body, int code) {
            QTest::newRow(tag) << Serve::Page << status << body << code;
        };
        failed("port closed", Serve::Refused, int(QNetworkReply::ConnectionRefusedError));
        // Too large for a descriptor, even though it begins like one: 64 KiB and one byte, and far more.
        failed("65,537 bytes", Serve::OneByteOver, unreadable);
        failed("oversized answer", Serve::Oversized, unreadable);
        failed("endless chunked answer", Serve::Chunked, unreadable);
        failed("huge Content-Length", Serve::HugeLength, unreadable);
        failed("endless answer until closed", Serve::UntilClosed, unreadable);

        const QByteArray current = "<CurrentVersion>" +
                                   versionText(Version::Major, Version::Minor, Version::Bug).toLatin1() +
                                   "</CurrentVersion>";
        const QByteArray higher = "<CurrentVersion>" + versionText(Version::Major + 1, 0, 0).toLatin1() +
                                  "</CurrentVersion><Description>Faster.</Description><Free>Yes</Free>";
        page("not found page", 404, "<html><body><h1>404 Not Found</h1></body></html>", 404);
        page("not found, holding a newer version", 404, higher, 404);
        page("not found, empty", 404, QByteArray(), 404);
        page("not found, oversized", 404, current + QByteArray(1024 * 1024, ' '), 404);
        page("status 400, holding the current version", 400, current, 400);
        page("server error, holding the current version", 500, current, 500);
        page("login page", 200,
             "<!DOCTYPE html>\n<html><head><title>Sign in to the network</title></head><body>"
             "<form method=\"post\" action=\"/login\"><input name=\"user\"><input type=\"password\" "
             "name=\"password\"><button>Sign in</button></form></body></html>\n",
             unreadable);
        page("empty", 200, QByteArray(), unreadable);
        page("blank version", 200, "<CurrentVersion> \r\n\t </CurrentVersion><Description>Faster.</Description>",
             unreadable);
        page("empty version", 200, "<CurrentVersion></CurrentVersion><Free>Yes</Free>", unreadable);
        page("start tag without end tag", 200, "<CurrentVersion>9.9.9<CurrentVersion><Description>cut", unreadable);
    }
    void communicationError() {
        QFETCH(Serve, serve);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, code);
        TestEnv env;
        Web web;
        const QByteArray start = "<CurrentVersion>" +
                                 versionText(Version::Major, Version::Minor, Version::Bug).toLatin1() +
                                 "</CurrentVersion>";
        const QByteArray filler(16 * 1024, ' ');
        // As good as endless for the client: 64 MiB.
        const int streamed = 4096;
        std::unique_ptr<StreamServer> stream;
        QTcpServer closed;
        switch (serve) {
        case Serve::Refused:
            // A port that was just in use and is closed again.
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            Settings::WebSiteAddress = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
            closed.close();
            break;
        case Serve::OneByteOver:
            web.server.answer(200, start + QByteArray(65537 - start.size(), ' '));
            break;
        case Serve::Oversized:
            web.server.answer(200, start + QByteArray(1024 * 1024, ' '));
            break;
        case Serve::Chunked:
            stream = std::make_unique<StreamServer>("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                                        QByteArray::number(start.size(), 16) + "\r\n" + start + "\r\n",
                                                    QByteArray::number(filler.size(), 16) + "\r\n" + filler + "\r\n",
                                                    streamed);
            break;
        case Serve::HugeLength:
            stream = std::make_unique<StreamServer>("HTTP/1.1 200 OK\r\nContent-Length: 1099511627776\r\n\r\n" + start,
                                                    filler, streamed);
            break;
        case Serve::UntilClosed:
            stream = std::make_unique<StreamServer>("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + start, filler,
                                                    streamed);
            break;
        case Serve::Page:
            web.server.answer(status, body);
            break;
        }
        if (stream)
            Settings::WebSiteAddress = stream->address();
        CP* cp = CPInstance();
        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        resetPeakMemory();
        const qint64 memoryBefore = peakMemory();
        checkForUpdates();
        QVERIFY(checkNow());
        // The program's reader waits a while, as on a busy machine: the HTTP client goes on
        // taking in only what it holds for the reader.
        QThread::msleep(100);
        waitForOutcome();
        QCOMPARE(MsgBox::shown().size(), 1);
        QCOMPARE(MsgBox::shown().at(0).title, QString());
        QCOMPARE(MsgBox::shown().at(0).text, errorText(code));
        QCOMPARE(MsgBox::shown().at(0).buttons, QList<MsgBox::Button>{MsgBox::Button::Ok});
        QCOMPARE(web.urls.opened, QList<QUrl>());
        QVERIFY(!openWindow<updateWindow>());
        QVERIFY(!openWindow<selfTest>());
        QCOMPARE(openWindow<CP>(), cp);
        QTRY_COMPARE(QApplication::activeWindow(), cp);
        if (stream) {
            QTRY_VERIFY(stream->dropped());
            // The bytes of the body that went out, the header and the chunk framing not counted.
            // The client takes in the cap and one byte for its reader; it holds at most
            // ReadBufferSize more for the reader, and its HTTP thread one read from the socket (a
            // chunk); the server sends one chunk more while the client stops.
            const qint64 body = start.size() + qint64(stream->chunks()) * filler.size();
            const qint64 bound = UpdateDescriptor::MaxSize + 1 + UpdateDescriptor::ReadBufferSize + 2 * filler.size();
            QVERIFY2(body <= bound, qPrintable(QStringLiteral("%1 bytes of the body went out").arg(body)));
            const qint64 grown = peakMemory() - memoryBefore;
            QVERIFY2(grown < 8 * 1024 * 1024, qPrintable(QStringLiteral("memory grew by %1 bytes").arg(grown)));
        }
        QCOMPARE(env.finish(), QString());
    }

    // Only the web site itself may answer: a redirect is followed within the same scheme, host and
    // port, and refused as a communication error elsewhere. The other servers would offer an
    // upgrade if they were asked.
    void redirects_data() {
        QTest::addColumn<QString>("location"); // {site}: the web site, {host}, {port}: other servers
        QTest::addColumn<bool>("followed");
        QTest::newRow("same site, path") << "/Updates/moved.xml" << true;
        QTest::newRow("same site, full address") << "{site}/Updates/moved.xml" << true;
        QTest::newRow("another host") << "{host}/Updates/domivo.xml" << false;
        QTest::newRow("another port") << "{port}/Updates/domivo.xml" << false;
        QTest::newRow("another scheme") << "{site}/Updates/moved.xml" << false;
    }
    void redirects() {
        QFETCH(QString, location);
        QFETCH(bool, followed);
        TestEnv env;
        Web web;
        DescriptorServer otherHost(QHostAddress(QStringLiteral("127.0.0.2")));
        DescriptorServer otherPort;
        QVERIFY(otherHost.listening() && otherPort.listening());
        const QByteArray higher =
            "<CurrentVersion>" + versionText(Version::Major + 1, 0, 0).toLatin1() + "</CurrentVersion>";
        otherHost.answer(200, higher);
        otherPort.answer(200, higher);
        QString site = web.server.address();
        if (QString::fromLatin1(QTest::currentDataTag()) == QLatin1String("another scheme"))
            site.replace(QStringLiteral("http:"), QStringLiteral("https:"));
        location.replace(QStringLiteral("{site}"), site)
            .replace(QStringLiteral("{host}"), otherHost.address())
            .replace(QStringLiteral("{port}"), otherPort.address());
        web.server.answer(302, QByteArray(), "Location: " + location.toLatin1() + "\r\n");
        web.server.answerAt("/Updates/moved.xml", 200,
                            "<CurrentVersion>" + versionText(Version::Major, Version::Minor, Version::Bug).toLatin1() +
                                "</CurrentVersion>");
        CPInstance();
        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        checkForUpdates();
        waitForOutcome();
        QTRY_VERIFY(!openWindow<updateWindow>());
        QCOMPARE(MsgBox::shown().size(), 1);
        QCOMPARE(MsgBox::shown().at(0).text,
                 followed ? CurrentText : errorText(int(QNetworkReply::InsecureRedirectError)));
        QStringList asked{QStringLiteral("GET /Updates/domivo.xml HTTP/1.1")};
        if (followed)
            asked << QStringLiteral("GET /Updates/moved.xml HTTP/1.1");
        QCOMPARE(web.server.requests, asked);
        QCOMPARE(otherHost.connections, 0);
        QCOMPARE(otherPort.connections, 0);
        QCOMPARE(env.finish(), QString());
    }

    // The maker's site is asked over an encrypted connection; the tests above point it at a local server.
    void webSiteIsEncrypted() {
        const QUrl site(Settings::WebSiteAddress);
        QCOMPARE(site.scheme(), QStringLiteral("https"));
        QVERIFY(!site.host().isEmpty());
        QCOMPARE(site.path(), QString());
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
