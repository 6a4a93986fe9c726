#include "E2eSupport.h"
#include "TestEnv.h"
#include "TestMain.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace E2e;

namespace {

// The Control Window's buttons (70 or 72 wide, at top 8 of its 39 high content area): Income 2017
// and Expense 2016 and 2017 of the books that writeBooks makes.
constexpr int Income2017Left = 195;
constexpr int Expense2016Left = 550;
constexpr int Expense2017Left = 641;

// Clicks a button of the Control Window and waits for its sheet: the sheet's window, or empty.
QString openSheet(Program& program, const QString& control, int buttonLeft, const QString& title) {
    const int controlBar = geometryOf(control).height - 39;
    if (!focus(control) || !clickAt(control, buttonLeft + 10, controlBar + 8 + 10))
        return QString();
    return program.waitForWindow(QStringLiteral("^%1$").arg(title));
}

// Types an amount into January, row 1 of an open ledger sheet (amount cell 1 at left 320, top 40).
bool typeIntoFirstCell(const QString& sheet, const QString& amount) {
    const int sheetBar = geometryOf(sheet).height - 663;
    return focus(sheet) && clickAt(sheet, 320 + 27, sheetBar + 40 + 11) && typeText(amount);
}

// The amount in January, row 1 of a ledger file; empty when there is none.
QString firstAmount(const QString& path) {
    return QString::fromUtf8(TestFiles::scramble(TestFiles::readAll(path))).section(u'\t', 0, 0);
}

} // namespace

// The end of a run that nobody attends: a signal from a logout or a closed terminal.
class TestEndFromOutside : public QObject {
    Q_OBJECT
private slots:
    // A sheet that cannot save, opened between two that can: no box waits for a person. The
    // failure is written to standard error with the file and the reason, the other sheets save,
    // the main data file is written, the lock is released, and the exit status tells the failure.
    void failedSaveHoldsUpNothing_data() {
        QTest::addColumn<QList<int>>("signalsSent");
        QTest::newRow("SIGTERM") << QList<int>{SIGTERM};
        QTest::newRow("SIGHUP, then SIGTERM") << QList<int>{SIGHUP, SIGTERM};
    }
    void failedSaveHoldsUpNothing() {
        QFETCH(QList<int>, signalsSent);
        const QString executable = qEnvironmentVariable("DOMIVO_EXECUTABLE");
        QVERIFY(!executable.isEmpty());
        QTemporaryDir home;
        const QString prefs = home.path() + QStringLiteral("/.config");
        writeBooks(prefs);
        Program program;
        QVERIFY2(program.start(executable, home.path()), qPrintable(program.process().errorString()));
        const QString control = logIn(program);
        QVERIFY2(!control.isEmpty(), qPrintable("the Control Window did not appear\n" + program.output()));
        QVERIFY2(typeIntoIncomeSheet(program, control, QStringLiteral("150")),
                 qPrintable("the Income sheet did not take the amount\n" + program.output()));
        QVERIFY(!openSheet(program, control, Income2017Left, QStringLiteral("Account 1: Income 2017")).isEmpty());
        // A folder where the sheet's file goes: its save fails.
        const QString blocked = prefs + QStringLiteral("/Domivo/1/Income/2017");
        QVERIFY(QDir().mkpath(blocked));
        const QString expense = openSheet(program, control, Expense2016Left, QStringLiteral("Account 1: Expense 2016"));
        QVERIFY(!expense.isEmpty());
        QVERIFY(typeIntoFirstCell(expense, QStringLiteral("55")));
        // Once a sheet opened by a click after the keys is on the screen, the keys have been handled.
        QVERIFY(!openSheet(program, control, Expense2017Left, QStringLiteral("Account 1: Expense 2017")).isEmpty());

        for (const int number : signalsSent)
            QCOMPARE(::kill(pid_t(program.process().processId()), number), 0);
        const int code = exitCode(program);
        QVERIFY2(code == 1, qPrintable(QStringLiteral("exit code %1\n").arg(code) + program.output()));
        const QString output = program.output();
        QVERIFY2(output.contains(QStringLiteral("File could not be created!\n") + blocked +
                                 QStringLiteral("\nIt is a folder, not a file.\n")),
                 qPrintable(output));
        QCOMPARE(output.count(QStringLiteral("File could not be created!")), 1);
        QCOMPARE(savedAmount(prefs), (QStringList{"150", "150"}));
        QCOMPARE(firstAmount(prefs + QStringLiteral("/Domivo/1/Expense/2016")), QStringLiteral("55"));
        QCOMPARE(TestFiles::readAll(prefs + QStringLiteral("/domivo.txt")), WrittenPrefs);
        QVERIFY(!QFileInfo::exists(prefs + QStringLiteral("/domivo.lock")));
        QVERIFY(QFileInfo(blocked).isDir());
    }

    // Started with SIGHUP ignored (nohup), the program outlives the terminal it was started from;
    // a logout still ends it as Quit does.
    void ignoredSignalStaysIgnored() {
        const QString executable = qEnvironmentVariable("DOMIVO_EXECUTABLE");
        QVERIFY(!executable.isEmpty());
        QTemporaryDir home;
        const QString prefs = home.path() + QStringLiteral("/.config");
        writeBooks(prefs);
        Program program;
        program.process().setChildProcessModifier([] { ::signal(SIGHUP, SIG_IGN); });
        QVERIFY2(program.start(executable, home.path()), qPrintable(program.process().errorString()));
        const QString control = logIn(program);
        QVERIFY2(!control.isEmpty(), qPrintable("the Control Window did not appear\n" + program.output()));
        QVERIFY2(typeIntoIncomeSheet(program, control, QStringLiteral("150")),
                 qPrintable("the Income sheet did not take the amount\n" + program.output()));

        QCOMPARE(::kill(pid_t(program.process().processId()), SIGHUP), 0);
        // A sheet opened by a click after the signal: the program has handled what came before it.
        QVERIFY2(!openSheet(program, control, Income2017Left, QStringLiteral("Account 1: Income 2017")).isEmpty(),
                 qPrintable("the program did not go on after SIGHUP\n" + program.output()));
        QCOMPARE(program.process().state(), QProcess::Running);
        QVERIFY(QFileInfo::exists(prefs + QStringLiteral("/domivo.lock")));

        QCOMPARE(::kill(pid_t(program.process().processId()), SIGTERM), 0);
        QCOMPARE(exitCode(program), 0);
        QCOMPARE(savedAmount(prefs), (QStringList{"150", "150"}));
        QCOMPARE(TestFiles::readAll(prefs + QStringLiteral("/domivo.txt")), WrittenPrefs);
    }
};

DOMIVO_TEST(TestEndFromOutside)
#include "tst_EndFromOutside.moc"
