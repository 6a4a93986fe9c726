#include "TestEnv.h"
#include "TestMain.h"

#include "core/App.h"
#include "platform/InstanceLock.h"
#include "platform/MsgBox.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class Found {
    Nothing,
    RunningCopy,
    LongRunningCopy,
    KilledCopy,
    Empty,
    Damaged,
    EmptyHeldOpen,
    OtherProgram,
    Folder,
    Fifo,
    Link,
    OtherUsers
};

// Another process that holds the lock file the way a running copy does (QLockFile), or that
// keeps its own lock on whatever file is there (as a copy does from the moment it creates it).
class Holder {
public:
    enum class How { LockFile, FileLock, Nothing };
    Holder(const QString& path, How how) {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            bool held = false;
            if (how == How::LockFile) {
                auto* lock = new QLockFile(path); // kept until the process is killed
                lock->setStaleLockTime(0);
                held = lock->tryLock(0);
            } else if (how == How::FileLock) {
                const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
                held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            } else {
                held = true;
            }
            const char answer = held ? 'y' : 'n';
            if (::write(ready[1], &answer, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char answer = 'n';
        m_held = m_pid > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    ~Holder() { kill(); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    bool held() const { return m_held; }
    pid_t pid() const { return m_pid; }
    // Ends the process at once, as kill -9 does: nothing of it runs any more.
    void kill() {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_held = false;
};

QString lockPath(const TestEnv& env) { return env.prefsFolder() + QStringLiteral("/domivo.lock"); }

// A lock file as QLockFile writes it, naming a process, its program and its computer (this one
// unless told otherwise).
void writeLockFile(const QString& path, qint64 pid, const QByteArray& program,
                   const QByteArray& host = QSysInfo::machineHostName().toUtf8(),
                   const QByteArray& machine = QSysInfo::machineUniqueId()) {
    TestFiles::writeAll(path, QByteArray::number(pid) + '\n' + program + '\n' + host + '\n' + machine + '\n' +
                                  QSysInfo::bootUniqueId() + '\n');
}

// Starts the count of the peak memory afresh, from what this process holds now.
bool resetPeakMemory() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

} // namespace
Q_DECLARE_METATYPE(Found)
Q_DECLARE_METATYPE(InstanceLock::Result)
Q_DECLARE_METATYPE(MsgBox::Button)

// One copy at a time on the books: the lock of a live copy holds, and nothing else ever keeps
// the next start from taking it.
class TestInstanceLock : public QObject {
    Q_OBJECT
private slots:
    void take_data() {
        QTest::addColumn<Found>("found");
        QTest::addColumn<InstanceLock::Result>("result");
        QTest::addColumn<QString>("error");
        using R = InstanceLock::Result;
        const QString notOrdinary = QStringLiteral("It is not an ordinary file.");
        QTest::newRow("nothing") << Found::Nothing << R::Locked << QString();
        QTest::newRow("held by a running copy") << Found::RunningCopy << R::Held << QString();
        // Named in the file, alive, but without a lock on the file (as on a network file system).
        QTest::newRow("held by a copy running for an hour") << Found::LongRunningCopy << R::Held << QString();
        QTest::newRow("left by a killed copy") << Found::KilledCopy << R::Locked << QString();
        QTest::newRow("left empty") << Found::Empty << R::Locked << QString();
        QTest::newRow("damaged") << Found::Damaged << R::Locked << QString();
        QTest::newRow("empty, held by a running process") << Found::EmptyHeldOpen << R::Held << QString();
        QTest::newRow("its process number now another program's") << Found::OtherProgram << R::Locked << QString();
        QTest::newRow("folder") << Found::Folder << R::Failed << QStringLiteral("It is a folder, not a file.");
        QTest::newRow("FIFO") << Found::Fifo << R::Failed << notOrdinary;
        QTest::newRow("link to a file") << Found::Link << R::Failed << notOrdinary;
        // Left by a copy that ran as another user (root): never removed, and not taken for a running copy.
        if (::geteuid() == 0)
            QTest::newRow("another user's")
                << Found::OtherUsers << R::Failed << QStringLiteral("It belongs to another user.");
    }
    void take() {
        QFETCH(Found, found);
        QFETCH(InstanceLock::Result, result);
        QFETCH(QString, error);
        TestEnv env;
        const QString path = lockPath(env);
        const QString target = env.home() + QStringLiteral("/target");
        std::unique_ptr<Holder> holder;
        QProcess other;
        switch (found) {
        case Found::Nothing:
            break;
        case Found::RunningCopy:
        case Found::KilledCopy:
            holder = std::make_unique<Holder>(path, Holder::How::LockFile);
            QVERIFY(holder->held());
            if (found == Found::KilledCopy)
                holder->kill();
            break;
        case Found::LongRunningCopy: {
            holder = std::make_unique<Holder>(path, Holder::How::Nothing);
            QVERIFY(holder->held());
            writeLockFile(path, holder->pid(), QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8());
            const timeval anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
            QCOMPARE(::utimes(QFile::encodeName(path).constData(), anHourAgo), 0);
            break;
        }
        case Found::Empty:
        case Found::EmptyHeldOpen:
            TestFiles::writeAll(path, QByteArray());
            if (found == Found::EmptyHeldOpen) {
                holder = std::make_unique<Holder>(path, Holder::How::FileLock);
                QVERIFY(holder->held());
            }
            break;
        case Found::Damaged:
            TestFiles::writeAll(path, "\x01\xff garbage\n");
            break;
        case Found::OtherProgram:
            other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
            QVERIFY(other.waitForStarted());
            writeLockFile(path, other.processId(), "domivo");
            break;
        case Found::Folder:
            TestFiles::place(TestFiles::NotAFile::Folder, path, 0);
            break;
        case Found::Fifo:
            TestFiles::place(TestFiles::NotAFile::Fifo, path, 0);
            break;
        case Found::Link:
            TestFiles::writeAll(target, "kept");
            QVERIFY(QFile::link(target, path));
            break;
        case Found::OtherUsers:
            writeLockFile(path, 999999, "domivo");
            QCOMPARE(::chown(QFile::encodeName(path).constData(), Nobody, Nobody), 0);
            break;
        }
        // Never read a FIFO here: that would wait for a writer.
        const bool readable = found != Found::Fifo;
        const QByteArray before = readable ? TestFiles::readAll(path) : QByteArray();
        const int modeBefore = TestFiles::modeOf(path);
        // The lock file is the user's alone, whatever the umask.
        const Umask anyMask(0);

        QString reason;
        InstanceLock::Result got;
        {
            FifoWatch watch(path);
            got = InstanceLock::take(path, &reason);
            QVERIFY2(!watch.fired(), "taking the lock waited on the FIFO");
        }
        QCOMPARE(got, result);
        QCOMPARE(reason, error);
        if (result == InstanceLock::Result::Locked) {
            QCOMPARE(TestFiles::modeOf(path), 0600);
            QVERIFY(TestFiles::readAll(path).startsWith(QByteArray::number(::getpid()) + '\n'));
            // Another copy now finds it held.
            QLockFile second(path);
            second.setStaleLockTime(0);
            QVERIFY(!second.tryLock(0));
            InstanceLock::release();
            QVERIFY(!QFileInfo::exists(path));
        } else {
            // What was there stays as it was.
            QCOMPARE(TestFiles::modeOf(path), modeBefore);
            if (readable)
                QCOMPARE(TestFiles::readAll(path), before);
            if (found == Found::Link)
                QCOMPARE(TestFiles::readAll(target), QByteArray("kept"));
        }
        QCOMPARE(
            QDir(env.prefsFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            result == InstanceLock::Result::Locked ? QStringList() : QStringList{"domivo.lock"});
        other.kill();
        other.waitForFinished();
        QCOMPARE(env.finish(), QString());
    }

    // A lock that names another computer: no process there can be checked from here, so it is
    // neither taken over silently (a home shared between computers) nor a wall (a crash there, a
    // renamed computer, a home restored from a backup). The user is asked; Quit is the default.
    void heldOnAnotherComputer_data() {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<QByteArray>("machine");
        QTest::addColumn<InstanceLock::Result>("result");
        QTest::addColumn<QString>("where");
        using R = InstanceLock::Result;
        const QByteArray thisHost = QSysInfo::machineHostName().toUtf8();
        const QByteArray thisMachine = QSysInfo::machineUniqueId();
        QVERIFY(!thisMachine.isEmpty());
        QTest::newRow("another computer") << QByteArray("ledger-pc") << QByteArray("0123456789abcdef0123456789abcdef")
                                          << R::Elsewhere << "on the computer \"ledger-pc\"";
        QTest::newRow("another computer without a machine id")
            << QByteArray("ledger-pc") << QByteArray() << R::Elsewhere << "on the computer \"ledger-pc\"";
        QTest::newRow("this computer's name, another machine id")
            << thisHost << QByteArray("0123456789abcdef0123456789abcdef") << R::Elsewhere
            << QStringLiteral("on another computer named \"%1\"").arg(QString::fromUtf8(thisHost));
        // This computer under its old name: its copy is gone, so the lock is taken over.
        QTest::newRow("this computer, renamed") << QByteArray("old-name") << thisMachine << R::Locked << QString();
    }
    void heldOnAnotherComputer() {
        QFETCH(QByteArray, host);
        QFETCH(QByteArray, machine);
        QFETCH(InstanceLock::Result, result);
        QFETCH(QString, where);
        TestEnv env;
        const QString path = lockPath(env);
        // A process number that is free here, as it would be on this computer after a crash.
        writeLockFile(path, 999999, "domivo", host, machine);
        const QDateTime since(QDate(2026, 3, 14), QTime(9, 26));
        const timeval times[2] = {{since.toSecsSinceEpoch(), 0}, {since.toSecsSinceEpoch(), 0}};
        QCOMPARE(::utimes(QFile::encodeName(path).constData(), times), 0);
        const QByteArray before = TestFiles::readAll(path);

        QString reason;
        InstanceLock::Holder holder;
        QCOMPARE(InstanceLock::take(path, &reason, &holder), result);
        QCOMPARE(reason, QString());
        if (result == InstanceLock::Result::Locked) {
            QVERIFY(TestFiles::readAll(path).startsWith(QByteArray::number(::getpid()) + '\n'));
            InstanceLock::release();
            QCOMPARE(env.finish(), QString());
            return;
        }
        QCOMPARE(holder.host, QString::fromUtf8(host));
        QCOMPARE(holder.since, since);
        QCOMPARE(TestFiles::readAll(path), before);

        // The question, as the start-up asks it: Quit leaves the lock as it was.
        const BooksLock lock{result, path, reason, holder};
        MsgBox::setNextAnswer(MsgBox::Button::Cancel);
        QVERIFY(!booksLocked(lock));
        QCOMPARE(MsgBox::shown().size(), 1);
        const MsgBox::Shown box = MsgBox::shown().at(0);
        QCOMPARE(box.text, QStringLiteral("Domivo may be open on another computer."));
        QVERIFY2(box.detail.contains(where), qPrintable(box.detail));
        QVERIFY2(box.detail.contains(QStringLiteral("Since ") + QLocale().toString(since, QLocale::ShortFormat)),
                 qPrintable(box.detail));
        QCOMPARE(box.captions, (QStringList{"Open Anyway", "Quit"}));
        QCOMPARE(box.buttons, (QList<MsgBox::Button>{MsgBox::Button::Action, MsgBox::Button::Cancel}));
        QCOMPARE(box.defaultButton, MsgBox::Button::Cancel);
        QCOMPARE(TestFiles::readAll(path), before);

        // Open Anyway takes the lock over: it is this copy's, and another copy now finds it held.
        MsgBox::clearShown();
        MsgBox::setNextAnswer(MsgBox::Button::Action);
        QVERIFY(booksLocked(lock));
        QCOMPARE(MsgBox::shown().size(), 1);
        QVERIFY(TestFiles::readAll(path).startsWith(QByteArray::number(::getpid()) + '\n'));
        QCOMPARE(TestFiles::modeOf(path), 0600);
        QLockFile second(path);
        second.setStaleLockTime(0);
        QVERIFY(!second.tryLock(0));
        InstanceLock::release();
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(env.finish(), QString());
    }

    // A lock is a few short lines. A file larger than 4 KiB is none, whatever it begins with: it
    // is damaged, as an empty one is, and taken over unless a live process holds it. It is never
    // read: a gigabyte of zero bytes would cost a gigabyte of memory.
    void largerThanAnyLock_data() {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("heldByLiveProcess");
        QTest::addColumn<InstanceLock::Result>("result");
        using R = InstanceLock::Result;
        const QByteArray elsewhere = "4242\ndomivo\nledger-pc\n0123456789abcdef0123456789abcdef\nboot\n";
        const qint64 gigabyte = qint64(1) << 30;
        QTest::newRow("another computer's lock, 4,096 bytes") << elsewhere << qint64(4096) << false << R::Elsewhere;
        QTest::newRow("another computer's lock, 4,097 bytes") << elsewhere << qint64(4097) << false << R::Locked;
        QTest::newRow("1 GB of zero bytes") << QByteArray() << gigabyte << false << R::Locked;
        QTest::newRow("1 GB of zero bytes, held by a running process") << QByteArray() << gigabyte << true << R::Held;
    }
    void largerThanAnyLock() {
        QFETCH(QByteArray, lines);
        QFETCH(qint64, size);
        QFETCH(bool, heldByLiveProcess);
        QFETCH(InstanceLock::Result, result);
        TestEnv env;
        const QString path = lockPath(env);
        const QByteArray native = QFile::encodeName(path);
        // What follows the lines is zero bytes, sparse: they take no room on the disk.
        TestFiles::writeAll(path, lines);
        QCOMPARE(::truncate(native.constData(), off_t(size)), 0);
        std::unique_ptr<Holder> holder;
        if (heldByLiveProcess) {
            holder = std::make_unique<Holder>(path, Holder::How::FileLock);
            QVERIFY(holder->held());
        }
        struct stat before {};
        QCOMPARE(::lstat(native.constData(), &before), 0);
        QVERIFY(resetPeakMemory());
        const qint64 peakBefore = TestFiles::peakMemoryKiB();

        QString reason;
        InstanceLock::Holder found;
        QCOMPARE(InstanceLock::take(path, &reason, &found), result);
        QCOMPARE(reason, QString());
        const qint64 grown = TestFiles::peakMemoryKiB() - peakBefore;
        QVERIFY2(grown < 16 * 1024, qPrintable(QStringLiteral("the peak memory grew by %1 KiB").arg(grown)));
        if (result == InstanceLock::Result::Locked) {
            const QByteArray taken = TestFiles::readAll(path);
            QVERIFY2(taken.startsWith(QByteArray::number(::getpid()) + '\n') && taken.size() < 4096,
                     taken.left(200).constData());
            QCOMPARE(TestFiles::modeOf(path), 0600);
            InstanceLock::release();
            QVERIFY(!QFileInfo::exists(path));
        } else {
            // What was there stays as it was.
            struct stat after {};
            QCOMPARE(::lstat(native.constData(), &after), 0);
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(qint64(after.st_size), size);
            QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
            QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
            if (result == InstanceLock::Result::Elsewhere)
                QCOMPARE(found.host, QStringLiteral("ledger-pc"));
        }
        QCOMPARE(env.finish(), QString());
    }

    // A folder that its owner may not write to: the lock cannot be taken, and the reason says so.
    // Root writes there all the same, so the attempt runs in a child process that has given up root.
    void folderNotWritable() {
        TestEnv env;
        if (::geteuid() == 0) {
            QCOMPARE(::chmod(QFile::encodeName(env.home()).constData(), 0755), 0);
            QCOMPARE(::chown(QFile::encodeName(env.prefsFolder()).constData(), Nobody, Nobody), 0);
        }
        QCOMPARE(::chmod(QFile::encodeName(env.prefsFolder()).constData(), 0555), 0);
        QCOMPARE(exitCodeWithoutRoot([&] {
                     QString reason;
                     const InstanceLock::Result got = InstanceLock::take(lockPath(env), &reason);
                     return got == InstanceLock::Result::Failed && reason == QStringLiteral("Permission denied") ? 0
                                                                                                                 : 1;
                 }),
                 0);
        QVERIFY(QDir(env.prefsFolder()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        QCOMPARE(env.finish(), QString());
    }

    // At start-up: a second copy is told that Domivo is already running, a lock that cannot be
    // taken is explained, and the program goes on only with the lock in hand. A preferences folder
    // that is missing is made first, with the usual permissions.
    void lockBooks_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");
        QTest::newRow("free") << "free" << true << QString() << QString();
        QTest::newRow("no preferences folder yet") << "no folder" << true << QString() << QString();
        QTest::newRow("held by another copy")
            << "held" << false << "Domivo is already running."
            << "Only one copy of Domivo at a time may work on your accounts. Use the copy that is open, or quit it "
               "and start Domivo again.";
        QTest::newRow("a folder in its place")
            << "folder" << false << "Domivo cannot start: it cannot lock its files."
            << "The lock file \"%1\" cannot be created: It is a folder, not a file.\nThe lock keeps a second copy of "
               "Domivo from overwriting the work of the first.";
        // Where the preferences folder cannot be located, the lock is not what is wrong: the detail
        // says what is, and nothing is made.
        const QString unlocated = QStringLiteral("Domivo cannot start: the preferences folder cannot be located.");
        const QString leaves =
            QStringLiteral(" Domivo keeps your accounts in the preferences folder, so it leaves everything as it is.");
        QTest::newRow("home folder's name not UTF-8")
            << "home not UTF-8" << false << unlocated
            << "The name of the home folder (the environment variable HOME) is not UTF-8 text." + leaves;
        QTest::newRow("HOME unset") << "home unset" << false << unlocated
                                    << "No home folder is set (the environment variable HOME is unset or empty)." +
                                           leaves;
        QTest::newRow("HOME empty") << "home empty" << false << unlocated
                                    << "No home folder is set (the environment variable HOME is unset or empty)." +
                                           leaves;
        QTest::newRow("HOME relative")
            << "home relative" << false << unlocated
            << "The home folder is not named by a full path (the environment variable HOME is \"home\", not a path "
               "that begins with \"/\")." +
                   leaves;
        QTest::newRow("XDG_CONFIG_HOME's name not UTF-8")
            << "config not UTF-8" << false << unlocated
            << "The name of the settings folder that the environment variable XDG_CONFIG_HOME gives is not UTF-8 "
               "text." +
                   leaves;
        // A relative XDG_CONFIG_HOME counts as unset: the books stay in ~/.config.
        QTest::newRow("XDG_CONFIG_HOME relative") << "config relative" << true << QString() << QString();
    }
    void lockBooks() {
        QFETCH(QString, setup);
        QFETCH(bool, locked);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        TestEnv env;
        const QString path = lockPath(env);
        std::unique_ptr<Holder> holder;
        if (setup == QLatin1String("no folder"))
            QVERIFY(QDir(env.prefsFolder()).removeRecursively());
        if (setup == QLatin1String("held")) {
            holder = std::make_unique<Holder>(path, Holder::How::LockFile);
            QVERIFY(holder->held());
        }
        if (setup == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        const QByteArray home = QFile::encodeName(env.home()) + "/caf\xe9";
        if (setup == QLatin1String("home not UTF-8")) {
            QCOMPARE(::mkdir(home.constData(), 0700), 0);
            qputenv("HOME", home);
            qputenv("XDG_CONFIG_HOME", home + "/.config");
        }
        // A relative name would be taken from the working folder: the test's home, where it shows.
        const QString workingFolder = QDir::currentPath();
        const auto back = qScopeGuard([&] { QDir::setCurrent(workingFolder); });
        QVERIFY(QDir::setCurrent(env.home()));
        if (setup == QLatin1String("home unset"))
            qunsetenv("HOME");
        if (setup == QLatin1String("home empty"))
            qputenv("HOME", "");
        if (setup == QLatin1String("home relative"))
            qputenv("HOME", "home");
        if (setup == QLatin1String("config not UTF-8"))
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(env.home()) + "/conf\xe9");
        if (setup == QLatin1String("config relative"))
            qputenv("XDG_CONFIG_HOME", "settings");
        const QList<QByteArray> names = TestFiles::rawNamesBelow(QFile::encodeName(env.home()));
        const Umask usual(022);
        if (!locked)
            MsgBox::setNextAnswer(MsgBox::Button::Ok);

        QCOMPARE(booksLocked(takeBooksLock()), locked);
        if (locked) {
            QCOMPARE(MsgBox::shown().size(), 0);
            if (setup == QLatin1String("no folder"))
                QCOMPARE(TestFiles::modeOf(env.prefsFolder()), 0755);
            QCOMPARE(TestFiles::modeOf(path), 0600);
            InstanceLock::release();
        } else {
            QCOMPARE(MsgBox::shown().size(), 1);
            QCOMPARE(MsgBox::shown().at(0).text, text);
            QCOMPARE(MsgBox::shown().at(0).detail, detail.contains(u'%') ? detail.arg(path) : detail);
            QCOMPARE(MsgBox::shown().at(0).buttons, QList<MsgBox::Button>{MsgBox::Button::Ok});
        }
        if (setup != QLatin1String("no folder"))
            QCOMPARE(TestFiles::rawNamesBelow(QFile::encodeName(env.home())), names);
        QCOMPARE(env.finish(), QString());
    }
};

DOMIVO_TEST(TestInstanceLock)
#include "tst_InstanceLock.moc"
