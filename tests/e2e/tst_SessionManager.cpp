#include "E2eSupport.h"
#include "SessionManager.h"
#include "TestEnv.h"
#include "TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <X11/SM/SM.h>
#include <csignal>

namespace {
using namespace E2e;

const QString IncomeSheet = QStringLiteral("^Account 1: Income 2016$");
const QString AccountInfo = QStringLiteral("^Account 1: Account Info$");
// How long a program that quit or closed a window at the request, but only once the request had
// returned, takes to show it.
constexpr int SettleMs = 300;

// The program started under a session manager of the test's own, on books with a stored password,
// in an empty working folder: logged in, 1234 typed into the Income sheet of 2016, the Account
// Info sheet open.
struct Session {
    QTemporaryDir home;
    SessionManager manager;
    Program program;
    QString prefs = home.path() + QStringLiteral("/.config");
    QString control;
    QString sheet;

    QString ledgerFile() const { return prefs + QStringLiteral("/Domivo/1/Income/2016"); }
    QString accountFile() const { return prefs + QStringLiteral("/Domivo/1/Account"); }
    QString prefsFile() const { return prefs + QStringLiteral("/domivo.txt"); }
    QString lockFile() const { return prefs + QStringLiteral("/domivo.lock"); }

    // Empty when the program is there as described, else what went wrong.
    QString start() {
        const QString executable = qEnvironmentVariable("DOMIVO_EXECUTABLE");
        if (executable.isEmpty())
            return QStringLiteral("DOMIVO_EXECUTABLE is not set");
        if (manager.address().isEmpty())
            return QStringLiteral("the session manager does not listen: ") + manager.error();
        writeBooks(prefs);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), prefs);
        env.insert(QStringLiteral("SESSION_MANAGER"), manager.address());
        // No authentication: the manager lets in what comes from this machine.
        env.remove(QStringLiteral("ICEAUTHORITY"));
        if (!QDir().mkpath(workFolder()))
            return QStringLiteral("no working folder");
        program.process().setWorkingDirectory(workFolder());
        if (!program.start(executable, env))
            return program.process().errorString();
        // The program registers while it starts, and waits for the answer.
        if (!manager.waitForClient(StepTimeoutMs))
            return QStringLiteral("the program did not register\n") + program.output();
        control = logIn(program);
        if (control.isEmpty())
            return QStringLiteral("the Control Window did not appear\n") + program.output();
        if (!typeIntoIncomeSheet(program, control, QStringLiteral("1234")))
            return QStringLiteral("the Income sheet did not take the amount\n") + program.output();
        sheet = program.waitForWindow(IncomeSheet);
        return sheet.isEmpty() ? QStringLiteral("the Income sheet is gone\n") + program.output() : QString();
    }

    // Sends a save request and looks at the disk the moment the program says it is done: empty
    // when it answered success with the typed amount (and its total) and the rewritten main data
    // file on disk, else what differed. The ledger file's bytes at that moment go to *ledger.
    QString saveAndLookAtDone(int saveType, bool shutdown, int interactStyle, QByteArray* ledger = nullptr) {
        QStringList amount;
        QByteArray prefsFileBytes;
        const bool sent = manager.saveYourself(saveType, shutdown, interactStyle, false, [&] {
            amount = savedAmount(prefs);
            prefsFileBytes = TestFiles::readAll(prefsFile());
            if (ledger)
                *ledger = TestFiles::readAll(ledgerFile());
        });
        if (!sent || !manager.waitForSaveDone(StepTimeoutMs))
            return QStringLiteral("no answer");
        if (amount != QStringList{"1234", "1234"})
            return QStringLiteral("the amount at done: ") + amount.join(u' ');
        if (prefsFileBytes != WrittenPrefs)
            return QStringLiteral("the main data file at done: ") + QString::fromUtf8(prefsFileBytes);
        if (manager.messages() != QStringList{QStringLiteral("SaveYourselfDone success")})
            return QStringLiteral("the manager saw: ") + manager.messages().join(QStringLiteral(", "));
        return QString();
    }

    // What the program has written so far, once it has written nothing for a moment.
    QString output() {
        while (program.process().waitForReadyRead(200)) {
        }
        return program.output();
    }

    // The program's working folder: a print dialog accepted without a printer prints to a file
    // there when it is in the home, else in the home.
    QString workFolder() const { return home.path() + QStringLiteral("/work"); }
    // Every file and folder in the home but the books and the working folder itself.
    QStringList strayFiles() const {
        QStringList found;
        QDirIterator it(home.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path != prefs && !path.startsWith(prefs + u'/') && path != workFolder())
                found << path;
        }
        return found;
    }
};

// Adds the text at the end of the amount in February, row 3 (cell 27) of the open Income sheet.
bool typeMore(const QString& sheet, const QString& text) {
    const int sheetBar = geometryOf(sheet).height - 663;
    return focus(sheet) && clickAt(sheet, 375 + 27, sheetBar + 84 + 11) && pressKeys({QStringLiteral("End")}) &&
           typeText(text);
}

QString report(Session& session) {
    return QStringLiteral("\nthe manager saw: ") + session.manager.messages().join(QStringLiteral(", ")) +
           QStringLiteral("\nthe program wrote:\n") + session.output();
}

} // namespace

class TestSessionManager : public QObject {
    Q_OBJECT
private slots:
    // A checkpoint (the user saves the session, or a logout that is cancelled later): every open
    // sheet and the main data file are on disk when the program says it is done, and the user
    // works on, with nothing closed, cancelled or quit.
    void checkpointSavesAndGoesOn_data() {
        QTest::addColumn<int>("saveType");
        QTest::addColumn<int>("interactStyle");
        QTest::newRow("save both, no interaction") << int(SmSaveBoth) << int(SmInteractStyleNone);
        QTest::newRow("save both, any interaction") << int(SmSaveBoth) << int(SmInteractStyleAny);
    }
    void checkpointSavesAndGoesOn() {
        QFETCH(int, saveType);
        QFETCH(int, interactStyle);
        Session session;
        const QString failure = session.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Nothing has been saved yet: what is on disk at "done" is the request's doing.
        QCOMPARE(savedAmount(session.prefs), QStringList());
        QCOMPARE(TestFiles::readAll(session.prefsFile()), HandEditedPrefs);

        const QString atDone = session.saveAndLookAtDone(saveType, false, interactStyle);
        QVERIFY2(atDone.isEmpty(), qPrintable(atDone + report(session)));

        // The sheet is still open and takes more, and File > Quit saves that as always.
        QVERIFY2(!session.program.process().waitForFinished(SettleMs),
                 qPrintable("the program ended" + report(session)));
        QCOMPARE(session.program.waitForWindow(IncomeSheet), session.sheet);
        QVERIFY(typeMore(session.sheet, QStringLiteral("5")));
        QCOMPARE(endByKeys(session.program, session.control, {QStringLiteral("ctrl+q")}), 0);
        QCOMPARE(savedAmount(session.prefs), (QStringList{"12345", "12345"}));
        QVERIFY(!QFileInfo::exists(session.lockFile()));
        QVERIFY2(session.manager.waitForClosed(StepTimeoutMs), qPrintable("the connection stayed" + report(session)));
    }

    // A shutdown save while the print dialog waits for the user: the data is on disk at "done"
    // and the dialog still waits (the session may yet go on). The Die that follows ends the
    // program as a logout's signal does: the dialog is cancelled, nothing is printed.
    void shutdownSaveWithPrintDialogOpen() {
        Session session;
        const QString failure = session.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(focus(session.control));
        QVERIFY(pressKeys({QStringLiteral("ctrl+p")}));
        const QString dialog = session.program.waitForWindow(QStringLiteral("^Print"));
        QVERIFY2(!dialog.isEmpty(), qPrintable("the print dialog did not appear" + report(session)));

        QByteArray ledgerAtDone;
        const QString atDone = session.saveAndLookAtDone(SmSaveBoth, true, SmInteractStyleAny, &ledgerAtDone);
        QVERIFY2(atDone.isEmpty(), qPrintable(atDone + report(session)));
        QVERIFY2(!session.program.process().waitForFinished(SettleMs),
                 qPrintable("the program ended" + report(session)));
        QCOMPARE(session.program.waitForWindow(QStringLiteral("^Print")), dialog);

        // The sheet's close writes its file again, byte for byte as the request did.
        QVERIFY(QFile::remove(session.ledgerFile()));
        QVERIFY(session.manager.die());
        const int code = exitCode(session.program);
        QVERIFY2(code == 0,
                 qPrintable(QStringLiteral("the program did not end well (%1)").arg(code) + report(session)));
        QVERIFY(!QFileInfo::exists(session.lockFile()));
        QCOMPARE(session.strayFiles().join(u' '), QString());
        QCOMPARE(TestFiles::readAll(session.ledgerFile()), ledgerAtDone);
        QVERIFY2(session.manager.waitForClosed(StepTimeoutMs), qPrintable("the connection stayed" + report(session)));
    }

    // A sheet that cannot save at the request: the failure is shown in a box only where the
    // session manager lets the program interact (asked for, then given back), else written to
    // standard error; the other sheet and the main data file are saved all the same. The Die
    // that follows ends the program, the rest saved again and the lock released, with status 1
    // when the sheet fails again then (and 0 when it can save by then).
    void failedSaveIsTold_data() {
        QTest::addColumn<int>("interactStyle");
        QTest::addColumn<bool>("shutdown");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("repairedBeforeDie");
        // The manager learns that the save failed.
        const QString done = QStringLiteral("SaveYourselfDone failure");
        const QString asked = QStringLiteral("InteractRequest Error");
        const QStringList interaction{asked, QStringLiteral("InteractDone"), done};
        QTest::newRow("no interaction: standard error")
            << int(SmInteractStyleNone) << false << QStringList{done} << false;
        QTest::newRow("errors may interact: a box") << int(SmInteractStyleErrors) << false << interaction << false;
        QTest::newRow("any interaction: a box") << int(SmInteractStyleAny) << false << interaction << false;
        // The user who was told is not logged out under the failure.
        QTest::newRow("a logout, any interaction: a box, and the logout stops")
            << int(SmInteractStyleAny) << true
            << QStringList{asked, QStringLiteral("InteractDone cancel shutdown"), done} << false;
        QTest::newRow("no interaction, repaired before the end")
            << int(SmInteractStyleNone) << false << QStringList{done} << true;
    }
    void failedSaveIsTold() {
        QFETCH(int, interactStyle);
        QFETCH(bool, shutdown);
        QFETCH(QStringList, messages);
        QFETCH(bool, repairedBeforeDie);
        const bool box = messages.size() > 1;
        Session session;
        const QString failure = session.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QString accountInfo = session.program.waitForWindow(AccountInfo);
        // The sheet found no file when it opened; now a folder stands where its file goes.
        QVERIFY(QDir().mkpath(session.ledgerFile()));
        const QString ledger = QDir::toNativeSeparators(session.ledgerFile());

        bool accountAtDone = false;
        QByteArray prefsAtDone;
        QVERIFY(session.manager.saveYourself(SmSaveBoth, shutdown, interactStyle, false, [&] {
            accountAtDone = QFileInfo::exists(session.accountFile());
            prefsAtDone = TestFiles::readAll(session.prefsFile());
        }));
        if (box) {
            QVERIFY2(session.manager.waitForInteractRequest(StepTimeoutMs),
                     qPrintable("the program did not ask to interact" + report(session)));
            const QString shown =
                session.program.waitForWindow(QString(), {session.control, session.sheet, accountInfo});
            QVERIFY2(!shown.isEmpty(), qPrintable("no box appeared" + report(session)));
            QVERIFY(focus(shown));
            QVERIFY(pressKeys({QStringLiteral("Return")}));
        }
        QVERIFY2(session.manager.waitForSaveDone(StepTimeoutMs), qPrintable("no answer" + report(session)));
        QCOMPARE(session.manager.messages(), messages);
        QVERIFY(accountAtDone);
        QCOMPARE(prefsAtDone, WrittenPrefs);
        const QString told = session.output();
        QCOMPARE(told.contains(ledger), !box);
        QVERIFY2(!session.program.process().waitForFinished(SettleMs),
                 qPrintable("the program ended" + report(session)));
        QCOMPARE(session.program.waitForWindow(IncomeSheet), session.sheet);

        // The quit goes on past a failed save: the rest is written again.
        QVERIFY(QFile::remove(session.accountFile()));
        TestFiles::writeAll(session.prefsFile(), HandEditedPrefs);
        if (repairedBeforeDie)
            QVERIFY(QDir().rmdir(session.ledgerFile()));
        QVERIFY(session.manager.die());
        const int code = exitCode(session.program);
        QVERIFY2(code == (repairedBeforeDie ? 0 : 1),
                 qPrintable(QStringLiteral("the program ended with %1").arg(code) + report(session)));
        QCOMPARE(session.output().mid(told.size()).contains(ledger), !repairedBeforeDie);
        QCOMPARE(savedAmount(session.prefs), repairedBeforeDie ? QStringList({"1234", "1234"}) : QStringList());
        QVERIFY(QFileInfo::exists(session.accountFile()));
        QCOMPARE(TestFiles::readAll(session.prefsFile()), WrittenPrefs);
        QVERIFY(!QFileInfo::exists(session.lockFile()));
        QVERIFY2(session.manager.waitForClosed(StepTimeoutMs), qPrintable("the connection stayed" + report(session)));
    }

    // A save fails at a logout, and the manager never gives its leave to tell the user (busy with
    // another program's dialog, say): the end of the session still ends the program, which does
    // not wait for that leave. The failure goes to standard error, the rest is saved.
    void endWhileTheLeaveToTellWaits_data() {
        QTest::addColumn<bool>("die");
        QTest::newRow("the session manager's Die") << true;
        QTest::newRow("SIGTERM") << false;
    }
    void endWhileTheLeaveToTellWaits() {
        QFETCH(bool, die);
        Session session;
        session.manager.setGrantInteraction(false);
        const QString failure = session.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(!session.program.waitForWindow(AccountInfo).isEmpty());
        QVERIFY(QDir().mkpath(session.ledgerFile()));
        QVERIFY(session.manager.saveYourself(SmSaveBoth, true, SmInteractStyleErrors, false));
        QVERIFY2(session.manager.waitForInteractRequest(StepTimeoutMs),
                 qPrintable("the program did not ask to interact" + report(session)));
        QVERIFY(QFile::remove(session.accountFile()));

        if (die)
            QVERIFY(session.manager.die());
        else
            QCOMPARE(::kill(pid_t(session.program.process().processId()), SIGTERM), 0);
        const int code = exitCode(session.program);
        QVERIFY2(code == 1, qPrintable(QStringLiteral("the program ended with %1").arg(code) + report(session)));
        QVERIFY2(session.output().contains(QDir::toNativeSeparators(session.ledgerFile()) +
                                           QStringLiteral("\nIt is a folder, not a file.")),
                 qPrintable(report(session)));
        QVERIFY(QFileInfo::exists(session.accountFile()));
        QCOMPARE(TestFiles::readAll(session.prefsFile()), WrittenPrefs);
        QVERIFY(!QFileInfo::exists(session.lockFile()));
        QVERIFY2(session.manager.waitForClosed(StepTimeoutMs), qPrintable("the connection stayed" + report(session)));
    }
};

DOMIVO_TEST(TestSessionManager)
#include "tst_SessionManager.moc"
