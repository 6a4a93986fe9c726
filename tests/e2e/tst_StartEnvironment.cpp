#include "E2eSupport.h"
#include "TestEnv.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <sys/stat.h>

namespace {
using namespace E2e;

// A variable's value in the tables below that stands for "not set at all".
const QByteArray Unset = QByteArrayLiteral("(unset)");

// This process's environment with HOME and XDG_CONFIG_HOME set to these bytes (UTF-8 or not) or
// removed: QProcessEnvironment keeps the bytes that it reads from the environment.
QProcessEnvironment environmentWith(const QByteArray& home, const QByteArray& config) {
    const char* names[] = {"HOME", "XDG_CONFIG_HOME"};
    const QByteArray values[] = {home, config};
    QByteArray old[2];
    bool had[2];
    for (int i = 0; i < 2; ++i) {
        had[i] = qEnvironmentVariableIsSet(names[i]);
        old[i] = qgetenv(names[i]);
        if (values[i] == Unset)
            qunsetenv(names[i]);
        else
            qputenv(names[i], values[i]);
    }
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (int i = 0; i < 2; ++i) {
        if (had[i])
            qputenv(names[i], old[i]);
        else
            qunsetenv(names[i]);
    }
    return env;
}

// What a start could make outside the test's folders: the root folder's entries, and what the
// program keeps in a preferences folder there (which may be in place already: as root, a
// program that took "/" for the home folder kept its books in "/.config").
QStringList outsideTheTest() {
    QStringList state =
        QDir(QStringLiteral("/")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const char* name :
         {"/.config/domivo.lock", "/.config/domivo.txt", "/.config/.CRKYQRYNSH.txt", "/.config/Domivo"}) {
        struct stat info {};
        if (::lstat(name, &info) == 0)
            state << QStringLiteral("%1 %2 %3.%4")
                         .arg(QLatin1String(name))
                         .arg(info.st_ino)
                         .arg(info.st_mtim.tv_sec)
                         .arg(info.st_mtim.tv_nsec);
    }
    return state;
}

} // namespace

// What the program takes from the environment to find the user's preferences folder.
class TestStartEnvironment : public QObject {
    Q_OBJECT
private slots:
    // Without a home folder named by a full path in UTF-8, and with an XDG_CONFIG_HOME that names
    // a full path not in UTF-8, the program cannot locate its preferences folder: the box says so
    // and why (the lock is not what is wrong), the program ends with status 1, and nothing is made,
    // neither in the root folder, nor beside the test's folders, nor in the working folder (where
    // a relative name would lead). "<base>" is the test's temporary folder, whose "home" exists.
    void preferencesFolderNotLocated_data() {
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("detail");
        const QString unset =
            QStringLiteral("No home folder is set (the environment variable HOME is unset or empty).");
        QTest::newRow("HOME unset") << Unset << Unset << unset;
        QTest::newRow("HOME empty") << QByteArray("") << Unset << unset;
        // XDG_CONFIG_HOME alone does not make a home: the Documents folder needs one too.
        QTest::newRow("HOME unset, XDG_CONFIG_HOME a full path") << Unset << QByteArray("<base>/home/.config") << unset;
        QTest::newRow("HOME empty, XDG_CONFIG_HOME empty") << QByteArray("") << QByteArray("") << unset;
        QTest::newRow("HOME relative") << QByteArray("home") << Unset
                                       << QStringLiteral(
                                              "The home folder is not named by a full path (the environment "
                                              "variable HOME is \"home\", not a path that begins with \"/\").");
        QTest::newRow("home folder's name not UTF-8")
            << QByteArray("<base>/caf\xe9") << QByteArray("<base>/caf\xe9/.config")
            << QStringLiteral("The name of the home folder (the environment variable HOME) is not UTF-8 text.");
        QTest::newRow("XDG_CONFIG_HOME's name not UTF-8")
            << QByteArray("<base>/home") << QByteArray("<base>/caf\xe9")
            << QStringLiteral("The name of the settings folder that the environment variable XDG_CONFIG_HOME gives "
                              "is not UTF-8 text.");
    }
    void preferencesFolderNotLocated() {
        QFETCH(QByteArray, home);
        QFETCH(QByteArray, config);
        QFETCH(QString, detail);
        const QString executable = qEnvironmentVariable("DOMIVO_EXECUTABLE");
        QVERIFY(!executable.isEmpty());
        QTemporaryDir temp;
        const QByteArray base = QFile::encodeName(temp.path());
        // QTemporaryDir cannot remove a name that is not UTF-8; the bytes can.
        const auto removeAll = qScopeGuard([&] {
            std::error_code ignored;
            std::filesystem::remove_all(base.toStdString(), ignored);
        });
        for (const char* folder : {"/home", "/caf\xe9", "/work"})
            QCOMPARE(::mkdir((base + folder).constData(), 0700), 0);
        home.replace("<base>", base);
        config.replace("<base>", base);
        const QList<QByteArray> names = TestFiles::rawNamesBelow(base);
        const QStringList outside = outsideTheTest();

        Program program;
        program.process().setWorkingDirectory(temp.path() + QStringLiteral("/work"));
        QVERIFY2(program.start(executable, environmentWith(home, config)), qPrintable(program.process().errorString()));
        const QString message = program.waitForWindow(QString());
        QVERIFY2(!message.isEmpty(), qPrintable("no message appeared\n" + program.output()));
        QCOMPARE(endByKeys(program, message, {QStringLiteral("Return")}), 1);
        const QString output = program.output();
        QVERIFY2(output.contains(QStringLiteral("Domivo cannot start: the preferences folder cannot be located.\n") +
                                 detail +
                                 QStringLiteral(" Domivo keeps your accounts in the preferences folder, so it leaves "
                                                "everything as it is.\n")),
                 qPrintable(output));
        QCOMPARE(TestFiles::rawNamesBelow(base), names);
        QCOMPARE(outsideTheTest(), outside);
    }

    // A relative XDG_CONFIG_HOME counts as unset, as the XDG base directory rules have it: the
    // books are in ~/.config, and nothing is made in the working folder.
    void relativeConfigHomeIgnored() {
        const QString executable = qEnvironmentVariable("DOMIVO_EXECUTABLE");
        QVERIFY(!executable.isEmpty());
        QTemporaryDir home, work;
        writeBooks(home.path() + QStringLiteral("/.config"));
        Program program;
        program.process().setWorkingDirectory(work.path());
        QVERIFY2(program.start(executable, environmentWith(QFile::encodeName(home.path()), "settings")),
                 qPrintable(program.process().errorString()));
        // The password gate opens on the books in ~/.config.
        const QString control = logIn(program);
        QVERIFY2(!control.isEmpty(), qPrintable("the Control Window did not appear\n" + program.output()));
        QVERIFY(QFileInfo::exists(home.path() + QStringLiteral("/.config/domivo.lock")));
        QCOMPARE(TestFiles::rawNamesBelow(QFile::encodeName(work.path())), QList<QByteArray>());
        // Quit writes domivo.txt where it was read.
        QCOMPARE(endByKeys(program, control, {QStringLiteral("ctrl+q")}), 0);
        QCOMPARE(TestFiles::readAll(home.path() + QStringLiteral("/.config/domivo.txt")), WrittenPrefs);
        QCOMPARE(TestFiles::rawNamesBelow(QFile::encodeName(work.path())), QList<QByteArray>());
    }
};

DOMIVO_TEST(TestStartEnvironment)
#include "tst_StartEnvironment.moc"
