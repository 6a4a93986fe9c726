#include "E2eSupport.h"
#include "TestEnv.h"
#include "TestMain.h"

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

namespace {
using namespace E2e;

QProcessEnvironment environmentFor(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    return env;
}

} // namespace

// What the start meets in the lock file: whatever it is, the program starts as it should.
class TestStartWithLock : public QObject {
    Q_OBJECT
private slots:
    // The lock is taken on a thread of its own while the application object is built, and that
    // thread reads a lock file that it finds through Qt. However late the program's main thread
    // runs and however long the lock's thread lives (here, as on a loaded machine, a thread that
    // starts another is held up 30 ms, and a thread whose work is done lingers 100 ms), Qt's main
    // thread is the program's: Qt warns of nothing, and the books open, take an amount and save it.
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
        // Nothing of the lock is left behind, neither the lock file nor QLockFile's own.
        QVERIFY(!QFileInfo::exists(lock));
        QVERIFY(!QFileInfo::exists(lock + QStringLiteral(".rmlock")));
    }
};

DOMIVO_TEST(TestStartWithLock)
#include "tst_StartWithLock.moc"
