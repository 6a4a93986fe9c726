#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/types.h>
#include <thread>

// Per-test environment: a fresh temporary HOME (and XDG_CONFIG_HOME), message boxes answered
// from a queue, a fixed clock, reset globals, and an application object. finish() closes every
// window and reports unexpected or unanswered message boxes.
class TestEnv {
public:
    TestEnv();
    ~TestEnv();

    QString home() const;
    QString prefsFolder() const;     // $HOME/.config
    QString documentsFolder() const; // $HOME/Documents
    // Closes all windows, lets deferred deletes run; returns problems found ("" when none).
    QString finish();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Helpers for tests.
namespace TestFiles {
// A password file's line for the password "secret123" (any case), hashed at the least cost so that
// a test that passes the gate stays fast.
inline const QByteArray CheapPasswordLine = "$argon2id$v=19$m=8,t=1,p=1$dGlueXNhbHR0aW55c2FsdA$"
                                            "hzeJtfScwthNzvAmAVpM44tM/WHigm3RU9d/0uT4RPw";
QByteArray readAll(const QString& path);
void writeAll(const QString& path, const QByteArray& data);
QByteArray scramble(const QByteArray& plain);
// The bytes of an Account Info file holding these fields: each one followed by a TAB, scrambled.
QByteArray accountBytes(const QStringList& fields);
// The permission bits of a path (not following a link), or -1 when there is nothing.
int modeOf(const QString& path);
// Every file and folder below a folder (links not followed) by its name's bytes relative to it
// ("a/b"), sorted: a name that is not UTF-8 stays as it is, where Qt would show U+FFFD.
QList<QByteArray> rawNamesBelow(const QByteArray& folder);
// The most memory a process (this one for 0) has held at any one time so far, its peak resident
// set, in KiB; -1 when it cannot be read.
qint64 peakMemoryKiB(qint64 pid = 0);

// Things that are not a data file a reader may take, placed at a path (with its folders):
// a folder, a FIFO, a link to /dev/zero (for root, to a node of that device in HOME), and a
// regular file one byte over the reader's limit.
enum class NotAFile { Folder, Fifo, LinkToZero, Oversized };
void place(NotAFile kind, const QString& path, qint64 limit);
// A QtTest table of them: the column "kind" and one row each.
void addNotAFileRows();
// The same thing is still there, unchanged.
bool stillThere(NotAFile kind, const QString& path, qint64 limit);
} // namespace TestFiles

Q_DECLARE_METATYPE(TestFiles::NotAFile)

// Sets the process umask while it lives.
class Umask {
public:
    explicit Umask(mode_t mask);
    ~Umask();
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_old;
};

// Guards a test against a reader blocked on a FIFO: after a few seconds it opens the FIFO at
// the path for writing and closes it again, which ends a waiting open() or read(); fired() then
// tells the test that the reader had blocked.
class FifoWatch {
public:
    explicit FifoWatch(const QString& path);
    ~FifoWatch();
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;
    bool fired() const { return m_fired; }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_stop = false;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

// Makes every file write beyond `bytes` fail while it lives: root ignores permissions, but not
// the file size limit.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long long m_oldSoft = 0;
    void (*m_oldHandler)(int) = nullptr;
};

// Stands in for the desktop's default viewer while it lives: the "file" scheme's addresses come
// here and nothing is opened. Records each address, and how many message boxes had been shown by then.
class FileOpener : public QObject {
    Q_OBJECT
public:
    FileOpener();
    ~FileOpener() override;
    QList<QUrl> urls;
    qsizetype boxesBefore = -1;
public slots:
    void open(const QUrl& url);
};

// Runs body in a child process that has given up root (for the user nobody, 65534) when this
// one is root: root reads and writes whatever the permissions say. Returns the child's exit
// code, or -1 when it did not exit normally.
inline constexpr uid_t Nobody = 65534;
int exitCodeWithoutRoot(const std::function<int()>& body);

class QTextEdit;
class QWidget;
// The pixels of a text area drawn in a selection colour of the application's palette (the
// focused or the unfocused one), as the area paints itself now.
int selectionPixels(QTextEdit* area);

// Runs xdotool, which makes the X server send real input to the window with its focus; true when
// it ran and succeeded.
bool runXdotool(const QStringList& args);
// Gives the window the X server's keyboard focus (there is no window manager to do it).
bool focusOnX(QWidget* window);

// Close all open windows and process deferred deletions.
void closeAllWindows();
void processDeferredDeletes();
