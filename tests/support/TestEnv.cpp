/*
 * Gives each test an isolated HOME with a fixed clock and scripted message boxes, and tears it all
 * down again. It also provides file helpers, scoped guards for the umask, the file size limit and
 * blocked FIFO readers, and helpers for processes, pixels and X input. TestEnv points the
 * environment at the temporary folder before it creates the application object, and the destructor
 * undoes the setup in roughly reverse order.
 */
#include "TestEnv.h"

#include "core/App.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "platform/AppWindow.h"
#include "platform/Clock.h"
#include "platform/Menus.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPalette>
#include <QProcess>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

// HOME and XDG_CONFIG_HOME point into the temporary folder, and globals and quit state are reset,
// before CreateAppObject runs, so the application object only ever starts inside the prepared
// environment.
TestEnv::TestEnv() : m_dir(std::make_unique<QTemporaryDir>()) {
    qputenv("HOME", m_dir->path().toUtf8());
    qputenv("XDG_CONFIG_HOME", prefsFolder().toUtf8());
    QDir().mkpath(prefsFolder());
    MsgBox::setTestMode(true);
    MsgBox::resetTestState();
    // A fixed instant makes time-dependent output repeat identically across runs.
    Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 30, 0)));
    resetGlobals();
    Quit::resetForTests();
    CreateAppObject();
    BindAppMenuHandlers();
}

// Windows close while the application object still exists; only then is it released and the menu
// handlers, quit state, clock and message-box state reset.
TestEnv::~TestEnv() {
    closeAllWindows();
    ReleaseAppObject();
    Menus::clearAppHandlers();
    Quit::resetForTests();
    Clock::reset();
    MsgBox::resetTestState();
    // Qt cannot remove names that are not UTF-8 (it reads them with U+FFFD); the bytes can.
    std::error_code ignored;
    // The error_code overload reports failure through ignored instead of throwing, so teardown
    // never throws from the destructor.
    std::filesystem::remove_all(QFile::encodeName(m_dir->path()).toStdString(), ignored);
}

QString TestEnv::home() const { return m_dir->path(); }
QString TestEnv::prefsFolder() const { return m_dir->path() + QStringLiteral("/.config"); }
QString TestEnv::documentsFolder() const { return m_dir->path() + QStringLiteral("/Documents"); }

// Failures are taken after the windows close, so boxes raised while closing count too. Leftover
// queued answers are reported as well, e.g. two unused ones add "2 queued message box answer(s)
// left unused". Problems are joined with "; ", and the result is empty when there are none.
QString TestEnv::finish() {
    closeAllWindows();
    QStringList problems = MsgBox::takeFailures();
    if (MsgBox::pendingAnswers() > 0)
        problems << QStringLiteral("%1 queued message box answer(s) left unused").arg(MsgBox::pendingAnswers());
    MsgBox::resetTestState();
    return problems.join(QStringLiteral("; "));
}

FileOpener::FileOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
FileOpener::~FileOpener() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

void FileOpener::open(const QUrl& url) {
    urls << url;
    // This is overwritten on every call, so it holds the box count at the most recent open.
    boxesBefore = MsgBox::shown().size();
}

void processDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Waits at most 5 seconds and kills the tool on timeout. Returns true only for a normal exit with
// code 0, so a missing xdotool also yields false.
bool runXdotool(const QStringList& args) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), args);
    const bool done = tool.waitForFinished(5000);
    if (!done)
        tool.kill();
    return done && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// The && short-circuits, so activation is only awaited after xdotool succeeded.
bool focusOnX(QWidget* window) {
    return runXdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId())}) &&
           QTest::qWaitForWindowActive(window);
}

int selectionPixels(QTextEdit* area) {
    const QPalette palette = QApplication::palette(area);
    const QList<QColor> highlights{palette.color(QPalette::Active, QPalette::Highlight),
                                   palette.color(QPalette::Inactive, QPalette::Highlight)};
    const QImage image = area->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            for (const QColor& h : highlights) {
                const QColor c = image.pixelColor(x, y);
                // A pixel matches when the summed RGB distance is below 12, e.g. (100,150,200)
                // against (105,148,204) gives 5+2+4=11 and counts. The break keeps a pixel near
                // both colours from counting twice.
                if (qAbs(c.red() - h.red()) + qAbs(c.green() - h.green()) + qAbs(c.blue() - h.blue()) < 12) {
                    ++count;
                    break;
                }
            }
    return count;
}

void closeAllWindows() {
    // Closing may open nothing new, but loop until the list is empty to be safe.
    for (int round = 0; round < 5 && !WindowRegistry::all().isEmpty(); ++round) {
        // The loop runs over a copy because closing can change the registry. The contains check
        // skips windows that left it during this round.
        const QList<AppWindow*> windows = WindowRegistry::all();
        for (AppWindow* w : windows)
            if (WindowRegistry::all().contains(w))
                w->close();
    }
    processDeferredDeletes();
}

namespace TestFiles {
QByteArray readAll(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty, just like an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // An open failure is silent, so nothing is written.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data);
}

int modeOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type, e.g.
    // 0100644 becomes 0644.
    return int(info.st_mode & 07777);
}

qint64 peakMemoryKiB(qint64 pid) {
    QFile status(pid == 0 ? QStringLiteral("/proc/self/status") : QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

QList<QByteArray> rawNamesBelow(const QByteArray& folder) {
    QList<QByteArray> names;
    // The walk is breadth-first over relative paths, starting from the empty one that stands for
    // the folder itself. A folder that cannot be opened is skipped.
    QList<QByteArray> pending{QByteArray()};
    while (!pending.isEmpty()) {
        const QByteArray relative = pending.takeFirst();
        DIR* dir = ::opendir((folder + '/' + relative).constData());
        if (!dir)
            continue;
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            const QByteArray path = relative.isEmpty() ? name : relative + '/' + name;
            names << path;
            struct stat info {};
            // lstat does not follow links, so a link to a folder is listed but not descended into.
            if (::lstat((folder + '/' + path).constData(), &info) == 0 && S_ISDIR(info.st_mode))
                pending << path;
        }
        ::closedir(dir);
    }
    // Byte-wise order keeps the result independent of readdir order.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {
// Where a link "to /dev/zero" points. Root gets a private node of the same device in the test's
// HOME, so that a program fault that writes through the link cannot replace the system's.
QString zeroDevice() {
    if (::geteuid() != 0)
        return QStringLiteral("/dev/zero");
    const QString node = QString::fromLocal8Bit(qgetenv("HOME")) + QStringLiteral("/.zero-device");
    struct stat st {};
    const QByteArray native = QFile::encodeName(node);
    // A node is only made when nothing exists at that path yet, so later calls reuse it.
    if (::lstat(native.constData(), &st) != 0)
        ::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 5));
    return node;
}
} // namespace

void place(NotAFile kind, const QString& path, qint64 limit) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
    case NotAFile::Folder:
        QDir().mkdir(path);
        // The file inside lets stillThere tell the original folder from a replacement.
        writeAll(path + QStringLiteral("/inside"), "kept");
        break;
    case NotAFile::Fifo:
        ::mkfifo(native.constData(), 0600);
        break;
    case NotAFile::LinkToZero:
        QFile::link(zeroDevice(), path);
        break;
    case NotAFile::Oversized:
        writeAll(path, QByteArray(limit + 1, '#'));
        break;
    }
}

void addNotAFileRows() {
    QTest::addColumn<NotAFile>("kind");
    QTest::newRow("folder") << NotAFile::Folder;
    QTest::newRow("FIFO") << NotAFile::Fifo;
    QTest::newRow("link to /dev/zero") << NotAFile::LinkToZero;
    QTest::newRow("larger than the limit") << NotAFile::Oversized;
}

bool stillThere(NotAFile kind, const QString& path, qint64 limit) {
    const QFileInfo info(path);
    struct stat st {};
    switch (kind) {
    case NotAFile::Folder:
        return info.isDir() && readAll(path + QStringLiteral("/inside")) == "kept";
    case NotAFile::Fifo:
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
    case NotAFile::LinkToZero:
        // Both the link's target and the followed stat must still match, so redirecting the link
        // or replacing the device fails the check.
        return info.isSymLink() && info.symLinkTarget() == zeroDevice() &&
               ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
    case NotAFile::Oversized:
        return !info.isSymLink() && readAll(path) == QByteArray(limit + 1, '#');
    }
    return false;
}

QByteArray scramble(const QByteArray& plain) {
    QByteArray out = plain;
    for (char& c : out)
        c = char(static_cast<unsigned char>(c) ^ Settings::ScrambleByte);
    return out;
}

QByteArray accountBytes(const QStringList& fields) {
    QByteArray plain;
    for (const QString& f : fields)
        plain += f.toUtf8() + '\t';
    return scramble(plain);
}
} // namespace TestFiles

FileSizeLimit::FileSizeLimit(unsigned long long bytes) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    m_oldSoft = limit.rlim_cur;
    // SIGXFSZ is ignored, so a write past the limit fails with an error instead of killing the
    // test process.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes, and the constructor keeps the old value so the destructor can
    // restore it.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = m_oldSoft;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_oldHandler);
}

int exitCodeWithoutRoot(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // The group is dropped before the user, because setgid no longer works once root is gone.
        // A failed drop exits with 10.
        if (::geteuid() == 0 && (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
            ::_exit(10);
        ::_exit(body());
    }
    int status = 0;
    // Returns -1 when the fork failed, the wait failed, or the child died from a signal.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// umask returns the previous mask, and that value is restored on destruction.
Umask::Umask(mode_t mask) : m_old(::umask(mask)) {}
Umask::~Umask() { ::umask(m_old); }

FifoWatch::FifoWatch(const QString& path) {
    m_thread = std::thread([this, native = QFile::encodeName(path)] {
        std::unique_lock lock(m_mutex);
        // Returns without touching the FIFO when the test ends within 3 seconds.
        if (m_done.wait_for(lock, std::chrono::seconds(3), [this] { return m_stop; }))
            return;
        // Still running: free the reader, as often as it takes, until the test ends.
        while (!m_stop) {
            // A non-blocking write open only succeeds while a reader holds the FIFO open, so
            // m_fired is set only when a reader was waiting.
            const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_fired = true;
                ::close(fd);
            }
            m_done.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_stop; });
        }
    });
}

FifoWatch::~FifoWatch() {
    {
        std::lock_guard lock(m_mutex);
        // Setting m_stop under the mutex means the thread's predicate check cannot miss the notify
        // that follows. join then waits for the thread to return.
        m_stop = true;
    }
    m_done.notify_all();
    m_thread.join();
}
