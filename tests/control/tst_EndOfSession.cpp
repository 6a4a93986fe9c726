#include "TestEnv.h"
#include "TestMain.h"

#include "control/CP.h"
#include "control/ManageAccounts.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "help/SelfTest.h"
#include "help/UpdateWindow.h"
#include "platform/EndOfSession.h"
#include "platform/Menus.h"
#include "platform/MsgBox.h"
#include "sheets/Account.h"
#include "sheets/LedgerSheets.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QtGui/private/qguiapplication_p.h>

namespace {
// The Control Window of account 2 of 3, with the Income sheet of the first year open and an
// amount typed into it; the sheet's file is not written yet.
CP* startWithTypedAmount() {
    for (int k = 1; k <= 5; ++k)
        YearLabel(k) = QString::number(2025 + k);
    AccountTotal = 3;
    AccountNum = 2;
    CP* cp = CPInstance();
    cp->RB2()->click();
    QTest::keyClicks(openWindow<Income1>()->NormalCell(1), QStringLiteral("150"));
    return cp;
}

QString ledgerFile(const TestEnv& env, int account) {
    return env.prefsFolder() + QStringLiteral("/Domivo/%1/Income/2026").arg(account);
}

// The amount saved in January, row 1 of a ledger file; empty when there is no file.
QString savedAmount(const QString& path) {
    return QString::fromUtf8(TestFiles::scramble(TestFiles::readAll(path))).section(u'\t', 0, 0);
}

QString savedPrefs() { return QString::fromUtf8(TestFiles::readAll(prefsFilePath())); }

// Also Income 2027 (nothing typed, and a folder where its file goes, so that its save fails) and
// Expense 2026 (55 typed): the sheet that cannot save stands between two that can. The blocked
// path, or empty when the sheets did not open.
QString startWithTheMiddleSheetBlocked(const TestEnv& env) {
    startWithTypedAmount();
    const QString blocked = env.prefsFolder() + QStringLiteral("/Domivo/2/Income/2027");
    CPInstance()->RB3()->click();
    CPInstance()->RB7()->click();
    if (!openWindow<Income2>() || !openWindow<Expense1>() || !QDir().mkpath(blocked))
        return QString();
    QTest::keyClicks(openWindow<Expense1>()->NormalCell(1), QStringLiteral("55"));
    return blocked;
}

// The two sheets around the blocked one and the main data file are saved, and the failure was
// written to standard error with the file and the reason, once.
void checkOthersSavedAndFailureTold(const TestEnv& env, const QString& blocked) {
    QCOMPARE(savedAmount(ledgerFile(env, 2)), QStringLiteral("150"));
    QCOMPARE(savedAmount(env.prefsFolder() + QStringLiteral("/Domivo/2/Expense/2026")), QStringLiteral("55"));
    QVERIFY(savedPrefs().startsWith(QStringLiteral("#AccountNum 2\n")));
    const QList<MsgBox::Message> told = MsgBox::writtenToStandardError();
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.at(0).text, QStringLiteral("File could not be created!"));
    QVERIFY2(told.at(0).detail.startsWith(blocked + QStringLiteral("\nIt is a folder, not a file.")),
             qPrintable(told.at(0).detail));
}

// Runs the program's main loop until something ends it: 0 when the code under test did (with
// exit(0)), 1 when it was still running after the deadline.
int runMainLoop(int deadlineMs) {
    QTimer::singleShot(deadlineMs, qApp, [] { QCoreApplication::exit(1); });
    return QCoreApplication::exec();
}

// The session manager's request to save, raised through Qt's own path.
void commitData() { static_cast<QGuiApplicationPrivate*>(QObjectPrivate::get(qApp))->commitData(); }
} // namespace

// What a logout or shutdown asks of the program: the session's request to save saves in place, and
// its end ends the program as File > Quit does, with no box waiting for a person.
class TestEndOfSession : public QObject {
    Q_OBJECT
private slots:
    // Signals are the end-to-end test's: caught here, they would quit in the middle of later tests.
    void initTestCase() { EndOfSession::followSessionManager(); }

    // The session manager's request to save: when it returns, every open sheet and the main data
    // file are on disk, as their close would write them, and nothing is closed or cancelled, a
    // dialog open at that moment included. Manage Accounts is open with another account chosen,
    // and a sheet was opened meanwhile: it saves under the account it shows. The user works on.
    void sessionRequestSavesInPlace_data() {
        QTest::addColumn<bool>("dialogOpen");
        QTest::newRow("nothing waits") << false;
        QTest::newRow("a dialog waits") << true;
    }
    void sessionRequestSavesInPlace() {
        QFETCH(bool, dialogOpen);
        TestEnv env;
        startWithTypedAmount();
        Menus::dispatch(QStringLiteral("AccountsManageAccounts"));
        ManageAccounts* m = openWindow<ManageAccounts>();
        QVERIFY(m);
        CPInstance()->RB2()->click();
        QTest::keyClicks(openWindow<Income1>()->NormalCell(1), QStringLiteral("7"));
        m->ComboBox1()->setCurrentIndex(m->ComboBox1()->findText(QStringLiteral("3")));
        const QList<AppWindow*> open = WindowRegistry::all();

        bool dialogStillOpen = false;
        int dialogResult = -1;
        if (dialogOpen) {
            QTimer::singleShot(0, qApp, [&] {
                QDialog dialog(CPInstance());
                QTimer::singleShot(0, &dialog, [&] {
                    commitData();
                    dialogStillOpen = dialog.isVisible();
                    dialog.done(7);
                });
                dialogResult = dialog.exec();
                QCoreApplication::exit(0);
            });
            QCOMPARE(runMainLoop(10000), 0);
            QVERIFY(dialogStillOpen);
            QCOMPARE(dialogResult, 7);
        } else {
            commitData();
        }

        QVERIFY(!Quit::quitting());
        QCOMPARE(WindowRegistry::all(), open);
        QCOMPARE(m->ComboBox1()->currentText(), QStringLiteral("3"));
        QCOMPARE(AccountNum, 2);
        QCOMPARE(savedAmount(ledgerFile(env, 2)), QStringLiteral("1507"));
        QVERIFY(!QFileInfo::exists(ledgerFile(env, 3)));
        QCOMPARE(savedPrefs(), QStringLiteral("#AccountNum 2\n#AccountTotal 3\n#Year1 2026\n#Year2 2027\n#Year3 "
                                              "2028\n#Year4 2029\n#Year5 2030\n"));
        QVERIFY(MsgBox::writtenToStandardError().isEmpty());

        // The close writes the same bytes; what is typed after the request is saved by the close.
        const QByteArray saved = TestFiles::readAll(ledgerFile(env, 2));
        openWindow<Income1>()->close();
        QCOMPARE(TestFiles::readAll(ledgerFile(env, 2)), saved);
        CPInstance()->RB2()->click();
        QTest::keyClicks(openWindow<Income1>()->NormalCell(1), QStringLiteral("5"));
        openWindow<Income1>()->close();
        QCOMPARE(savedAmount(ledgerFile(env, 2)), QStringLiteral("15075"));
        QCOMPARE(env.finish(), QString());
    }

    // A save that fails at the session manager's request: the others are saved all the same, and
    // without the manager's leave to interact (none here) no box is shown: the file and the
    // reason go to standard error. The program goes on.
    void sessionRequestWithAFailedSave() {
        TestEnv env;
        const QString blocked = startWithTheMiddleSheetBlocked(env);
        QVERIFY(!blocked.isEmpty());

        commitData();

        QVERIFY(!Quit::quitting());
        QVERIFY(openWindow<Income2>());
        checkOthersSavedAndFailureTold(env, blocked);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!MsgBox::savesFailedUnattended());
        // Put right, the close saves it.
        QVERIFY(QDir(blocked).removeRecursively());
        QTest::keyClicks(openWindow<Income2>()->NormalCell(1), QStringLiteral("77"));
        openWindow<Income2>()->close();
        QCOMPARE(savedAmount(blocked), QStringLiteral("77"));
        QCOMPARE(env.finish(), QString());
    }

    // A quit from outside with a sheet that cannot save between two that can: no box waits for a
    // person; the failure goes to standard error with the file and the reason, the others save,
    // the main data file is written, and the failure is kept for the exit status.
    void quitFromOutsideWithAFailedSave() {
        TestEnv env;
        const QString blocked = startWithTheMiddleSheetBlocked(env);
        QVERIFY(!blocked.isEmpty());

        EndOfSession::quit();

        QVERIFY(Quit::hasQuit());
        QVERIFY(WindowRegistry::all().isEmpty());
        checkOthersSavedAndFailureTold(env, blocked);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(MsgBox::savesFailedUnattended());
        QCOMPARE(env.finish(), QString());
    }

    // A request while a handler, run by the program's main loop, waits: for the user in a dialog, a
    // message box or a menu, which is cancelled, or in a short wait of its own (a screenshot's
    // pause). The handler runs to its end with every window still open; then the program quits,
    // saving the sheet, and its main loop ends.
    void requestWhileAHandlerWaits_data() {
        QTest::addColumn<QString>("waiting");
        QTest::addColumn<bool>("die");
        for (const bool die : {false, true}) {
            const char* asked = die ? "session's end" : "signal";
            QTest::addRow("dialog, %s", asked) << "dialog" << die;
            QTest::addRow("message box, %s", asked) << "message box" << die;
            QTest::addRow("menu, %s", asked) << "menu" << die;
            QTest::addRow("a short wait of its own, %s", asked) << "pause" << die;
        }
    }
    void requestWhileAHandlerWaits() {
        QFETCH(QString, waiting);
        QFETCH(bool, die);
        TestEnv env;
        CP* cp = startWithTypedAmount();
        bool handlerEnded = false;
        bool openAtTheEnd = false;
        QTimer::singleShot(0, cp, [&] {
            // Asked once the wait has begun: the quit a signal asks for, or the session manager's
            // Die, which Qt passes on as the application's Quit event.
            QTimer::singleShot(0, cp, [die] {
                if (die) {
                    QEvent quitEvent(QEvent::Quit);
                    QCoreApplication::sendEvent(qApp, &quitEvent);
                } else {
                    EndOfSession::quit();
                }
            });
            if (waiting == QLatin1String("dialog")) {
                QDialog dialog(cp);
                // Cancelled, as Escape would: a dialog accepted here would go on to do its work
                // (the print dialog would print).
                QCOMPARE(dialog.exec(), int(QDialog::Rejected));
            } else if (waiting == QLatin1String("message box")) {
                QMessageBox::information(cp, QStringLiteral("Domivo"), QStringLiteral("Waiting."));
            } else if (waiting == QLatin1String("menu")) {
                QMenu menu;
                menu.addAction(QStringLiteral("Item"));
                menu.exec(cp->geometry().center());
            } else {
                QEventLoop pause;
                QTimer::singleShot(200, &pause, &QEventLoop::quit);
                pause.exec(QEventLoop::ExcludeUserInputEvents);
            }
            openAtTheEnd = openWindow<CP>() && openWindow<Income1>() && !Quit::quitting();
            handlerEnded = true;
        });
        QCOMPARE(runMainLoop(10000), 0);
        QVERIFY(handlerEnded);
        QVERIFY(openAtTheEnd);
        QVERIFY(Quit::hasQuit());
        QCOMPARE(savedAmount(ledgerFile(env, 2)), QStringLiteral("150"));
        QVERIFY(savedPrefs().startsWith(QStringLiteral("#AccountNum 2\n")));
        QCOMPARE(env.finish(), QString());
    }

    // A quit from outside while a failed save's box is up: the box is cancelled, for nobody may
    // be there to read it, so its message goes to standard error and counts for the exit status;
    // the quit goes on. The box came from File > Quit, or from a sheet closed by itself, whose
    // edits nothing saves afterwards.
    void requestWhileAFailedSaveIsShown_data() {
        QTest::addColumn<bool>("fileQuit");
        QTest::newRow("File > Quit") << true;
        QTest::newRow("a sheet's own close") << false;
    }
    void requestWhileAFailedSaveIsShown() {
        QFETCH(bool, fileQuit);
        TestEnv env;
        startWithTypedAmount();
        CPInstance()->RB7()->click();
        QTest::keyClicks(openWindow<Expense1>()->NormalCell(1), QStringLiteral("55"));
        // The Account Info file cannot be written: the newest window, it closes first on Quit.
        CPInstance()->RB1()->click();
        const QString blocked = env.prefsFolder() + QStringLiteral("/Domivo/2/Account");
        QVERIFY(QDir().mkpath(blocked));
        MsgBox::setTestMode(false);
        const auto testModeBack = qScopeGuard([] { MsgBox::setTestMode(true); });
        QStringList boxes;
        int waited = 0;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            if (!boxes.contains(box->informativeText())) {
                boxes << box->informativeText();
                EndOfSession::quit();
            } else if (++waited > 100) {
                // Still waiting a second after the request: answered here, so that the test ends.
                box->accept();
            }
        });
        poll.start();

        if (fileQuit) {
            Quit::quitApplication();
        } else {
            openWindow<Account>()->close();
            // The quit runs once the close has ended, from the program's main loop.
            QCOMPARE(runMainLoop(5000), 0);
        }

        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.at(0).startsWith(blocked + u'\n'), qPrintable(boxes.at(0)));
        QCOMPARE(waited, 0);
        QVERIFY(Quit::hasQuit());
        QVERIFY(WindowRegistry::all().isEmpty());
        QCOMPARE(savedAmount(ledgerFile(env, 2)), QStringLiteral("150"));
        QCOMPARE(savedAmount(env.prefsFolder() + QStringLiteral("/Domivo/2/Expense/2026")), QStringLiteral("55"));
        QVERIFY(savedPrefs().startsWith(QStringLiteral("#AccountNum 2\n")));
        const QList<MsgBox::Message> told = MsgBox::writtenToStandardError();
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.at(0).text, QStringLiteral("File could not be created!"));
        QCOMPARE(told.at(0).detail, boxes.at(0));
        QVERIFY(MsgBox::savesFailedUnattended());
        QCOMPARE(env.finish(), QString());
    }

    // A request while the update check waits for the web site: the Update window closes with the
    // rest, its request goes unheard, and the sheet saves.
    void requestWhileTheUpdateCheckWaits() {
        TestEnv env;
        // A site that takes the connection and never answers.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const QString savedAddress = Settings::WebSiteAddress;
        const auto restore = qScopeGuard([&] { Settings::WebSiteAddress = savedAddress; });
        Settings::WebSiteAddress = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
        startWithTypedAmount();
        Menus::dispatch(QStringLiteral("CheckforUpdateCheckNow"));
        QVERIFY(openWindow<selfTest>());
        openWindow<selfTest>()->PushButton1()->click();
        QVERIFY(openWindow<updateWindow>());
        QTRY_VERIFY(silent.hasPendingConnections());

        EndOfSession::quit();

        QVERIFY(Quit::hasQuit());
        QVERIFY(WindowRegistry::all().isEmpty());
        QCOMPARE(savedAmount(ledgerFile(env, 2)), QStringLiteral("150"));
        QVERIFY(savedPrefs().startsWith(QStringLiteral("#AccountNum 2\n")));
        QCOMPARE(env.finish(), QString());
    }
};

DOMIVO_TEST(TestEndOfSession)
#include "tst_EndOfSession.moc"
