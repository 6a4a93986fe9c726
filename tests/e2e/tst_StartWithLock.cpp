#include "E2eSupport.h"
#include "TestEnv.h"
#include "TestMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
using namespace E2e;

QProcessEnvironment environmentFor(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    return env;
}

// A sparse file of this many zero bytes: it takes no room on the disk, only a
// reader's time and memory.
bool makeSparseFile(const QString& path, qint64 size) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const bool made = fd >= 0 && ::ftruncate(fd, off_t(size)) == 0;
    if (fd >= 0)
        ::close(fd);
    return made;
}

// The password window has no Quit: a logout ends the program, as File > Quit
// would.
int endBySignal(Program& program) {
    if (::kill(pid_t(program.process().processId()), SIGTERM) != 0)
        return -1;
    return exitCode(program);
}

} // namespace

// What the start meets in the lock file: whatever it is, the program starts as
// it should.
class TestStartWithLock : public QObject {
    Q_OBJECT
private slots:
    // The lock is taken on a thread of its own while the application object is
    // built, and that thread reads a lock file that it finds through Qt. However
    // late the program's main thread runs and however long the lock's thread
    // lives (here, as on a loaded machine, a thread that starts another is held
    // up 30 ms, and a thread whose work is done lingers 100 ms), Qt's main thread
    // is the program's: Qt warns of nothing, and the books open, take an amount
    // and save it.
    void mainThreadStaysQtsMainThread_data() {
        QTest::addColumn<QString>("found");
        QTest::newRow("an empty lock (a power failure during a start)") << "empty";
        QTest::newRow("a lock left by a killed copy") << "killed";
    }
    void mainThreadStaysQtsMainThread() {
        QFETCH(QString, found);
        const QString executable = qEnvironmentVariable("DOMIVO_EXECUTABLE");
        QVERIFY(!executable.isEmpty());
        QTemporaryDir home;
        const QString prefs = home.path() + QStringLiteral("/.config");
        writeBooks(prefs);
        const QString lock = prefs + QStringLiteral("/domivo.lock");
        if (found == QLatin1String("empty")) {
            TestFiles::writeAll(lock, QByteArray());
        } else {
            Program killed;
            QVERIFY2(killed.start(executable, home.path()), qPrintable(killed.process().errorString()));
            QVERIFY2(!killed.waitForWindow(QStringLiteral("^Domivo$")).isEmpty(),
                     qPrintable("the first copy did not start\n" + killed.output()));
            const QByteArray pid = QByteArray::number(killed.process().processId());
            killed.process().kill();
            QVERIFY(killed.process().waitForFinished(StepTimeoutMs));
            QVERIFY(TestFiles::readAll(lock).startsWith(pid + '\n'));
        }

        QProcessEnvironment env = environmentFor(home.path());
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(SLOW_THREAD_START));
        Program program;
        QVERIFY2(program.start(executable, env), qPrintable(program.process().errorString()));
        const QString control = logIn(program);
        QVERIFY2(!control.isEmpty(), qPrintable("the Control Window did not appear\n" + program.output()));
        QVERIFY2(typeIntoIncomeSheet(program, control, QStringLiteral("1234")),
                 qPrintable("the Income sheet did not take the amount\n" + program.output()));
        const int code = endByKeys(program, control, {QStringLiteral("ctrl+q")});
        QVERIFY2(code == 0, qPrintable(QStringLiteral("the program did not quit (%1)\n").arg(code) + program.output()));
        const QString output = program.output();
        for (const char* warning : {"main() thread", "another thread", "different thread"})
            QVERIFY2(!output.contains(QLatin1String(warning)), qPrintable(output));
        QCOMPARE(savedAmount(prefs), (QStringList{"1234", "1234"}));
        QCOMPARE(TestFiles::readAll(prefs + QStringLiteral("/domivo.txt")), WrittenPrefs);
        // Nothing of the lock is left behind, neither the lock file nor QLockFile's
        // own.
        QVERIFY(!QFileInfo::exists(lock));
        QVERIFY(!QFileInfo::exists(lock + QStringLiteral(".rmlock")));
    }

    // A lock is a few short lines; a file larger than 4 KiB is none, but damaged,
    // as an empty one is: it is taken over at once, without being read (here no
    // live process of this computer holds it). A gigabyte of zero bytes costs the
    // start neither time nor memory; another computer's lines followed by stray
    // bytes do not keep the books shut for good.
    void lockLargerThanAnyLockIsTakenOver_data() {
        QTest::addColumn<bool>("gigabyte");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("1 GB of zero bytes (sparse)") << true << QByteArray();
        QTest::newRow("another computer's lock followed by 5,000 stray bytes")
            << false
            << QByteArray("4242\ndomivo\nledger-"
                          "pc\n0123456789abcdef0123456789abcdef\nboot\n") +
                   QByteArray(5000, '\x7f');
    }
    void lockLargerThanAnyLockIsTakenOver() {
        QFETCH(bool, gigabyte);
        QFETCH(QByteArray, content);
        const QString executable = qEnvironmentVariable("DOMIVO_EXECUTABLE");
        QVERIFY(!executable.isEmpty());
        QTemporaryDir home;
        const QString prefs = home.path() + QStringLiteral("/.config");
        writeBooks(prefs);
        const QString lock = prefs + QStringLiteral("/domivo.lock");
        const QMap<QString, QString> books = snapshot(prefs);

        // What a start without a lock file takes on this machine now, for time and
        // memory.
        qint64 plainMs = 0, plainKiB = 0;
        if (gigabyte) {
            Program plain;
            QElapsedTimer clock;
            clock.start();
            QVERIFY2(plain.start(executable, home.path()), qPrintable(plain.process().errorString()));
            const QString window = plain.waitForWindow(QStringLiteral("^Domivo$"));
            plainMs = clock.elapsed();
            QVERIFY2(!window.isEmpty(), qPrintable("the password window did not appear\n" + plain.output()));
            plainKiB = TestFiles::peakMemoryKiB(plain.process().processId());
            QVERIFY(plainKiB > 0);
            QCOMPARE(endBySignal(plain), 0);
            QVERIFY(!QFileInfo::exists(lock));
            QVERIFY(makeSparseFile(lock, qint64(1) << 30));
        } else {
            TestFiles::writeAll(lock, content);
        }

        Program program;
        QElapsedTimer clock;
        clock.start();
        QVERIFY2(program.start(executable, home.path()), qPrintable(program.process().errorString()));
        // The first window is the password window: no question about another
        // computer, no message.
        const QString window = program.waitForWindow(QString());
        const qint64 ms = clock.elapsed();
        QVERIFY2(!window.isEmpty(), qPrintable("no window appeared\n" + program.output()));
        QCOMPARE(xdotool({QStringLiteral("getwindowname"), window}), QStringLiteral("Domivo"));
        if (gigabyte) {
            const qint64 kiB = TestFiles::peakMemoryKiB(program.process().processId());
            QVERIFY2(ms - plainMs < 1000, qPrintable(QStringLiteral("the password window came after %1 "
                                                                    "ms, a start without a lock "
                                                                    "file took %2 ms")
                                                         .arg(ms)
                                                         .arg(plainMs)));
            QVERIFY2(kiB > 0 && kiB - plainKiB < 64 * 1024,
                     qPrintable(QStringLiteral("the program held up to %1 KiB, without a lock file %2 KiB")
                                    .arg(kiB)
                                    .arg(plainKiB)));
        }
        const QByteArray taken = TestFiles::readAll(lock);
        QVERIFY2(taken.startsWith(QByteArray::number(program.process().processId()) + '\n') && taken.size() < 4096,
                 taken.left(200).constData());
        QCOMPARE(endBySignal(program), 0);
        QVERIFY2(!program.output().contains(QStringLiteral("already running")), qPrintable(program.output()));
        QVERIFY(!QFileInfo::exists(lock));
        QCOMPARE(snapshot(prefs), books);
    }
};

DOMIVO_TEST(TestStartWithLock)
#include "tst_StartWithLock.moc"
