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
} // namespace

// What a logout or shutdown asks of the program ends it as File > Quit does.
class TestEndOfSession : public QObject {
    Q_OBJECT
private slots:
    // Signals are the end-to-end test's: caught here, they would quit in the middle of later tests.
    void initTestCase() { EndOfSession::followSessionManager(); }

    // The session manager's request to commit the data: when it returns, everything is saved.
    // Manage Accounts is open with another account chosen, and a sheet was opened meanwhile: the
    // sheet saves under the account it was opened for, as on Quit.
    void sessionRequestSavesBeforeItReturns() {
        TestEnv env;
        startWithTypedAmount();
        Menus::dispatch(QStringLiteral("AccountsManageAccounts"));
        ManageAccounts* m = openWindow<ManageAccounts>();
        QVERIFY(m);
        QVERIFY(!Income1Open); // Manage Accounts closed it, saving the amount
        QCOMPARE(savedAmount(ledgerFile(env, 2)), QStringLiteral("150"));
        CPInstance()->RB2()->click();
        QTest::keyClicks(openWindow<Income1>()->NormalCell(1), QStringLiteral("0"));
        m->ComboBox1()->setCurrentIndex(m->ComboBox1()->findText(QStringLiteral("3")));

        static_cast<QGuiApplicationPrivate*>(QObjectPrivate::get(qApp))->commitData();

        QVERIFY(Quit::hasQuit());
        QVERIFY(WindowRegistry::all().isEmpty());
        QCOMPARE(savedAmount(ledgerFile(env, 2)), QStringLiteral("1500"));
        QVERIFY(!QFileInfo::exists(ledgerFile(env, 3)));
        QCOMPARE(savedPrefs(), QStringLiteral("#AccountNum 3\n#AccountTotal 3\n#Year1 2026\n#Year2 2027\n#Year3 "
                                              "2028\n#Year4 2029\n#Year5 2030\n"));
        QCOMPARE(env.finish(), QString());
    }

    // A request while a handler, run by the program's main loop, waits: for the user in a dialog, a
    // message box or a menu, which is cancelled, or in a short wait of its own (a screenshot's
    // pause). The handler runs to its end with every window still open; then the program quits,
    // saving the sheet, and its main loop ends.
    void requestWhileAHandlerWaits_data() {
        QTest::addColumn<QString>("waiting");
        QTest::newRow("dialog") << "dialog";
        QTest::newRow("message box") << "message box";
        QTest::newRow("menu") << "menu";
        QTest::newRow("a short wait of its own") << "pause";
    }
    void requestWhileAHandlerWaits() {
        QFETCH(QString, waiting);
        TestEnv env;
        CP* cp = startWithTypedAmount();
        bool handlerEnded = false;
        bool openAtTheEnd = false;
        QTimer::singleShot(0, cp, [&] {
            // Asked once the wait has begun.
            QTimer::singleShot(0, cp, &EndOfSession::quit);
            if (waiting == QLatin1String("dialog")) {
                QDialog dialog(cp);
                dialog.exec();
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
        // Ends the main loop should the quit never come.
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(handlerEnded);
        QVERIFY(openAtTheEnd);
        QVERIFY(Quit::hasQuit());
        QCOMPARE(savedAmount(ledgerFile(env, 2)), QStringLiteral("150"));
        QVERIFY(savedPrefs().startsWith(QStringLiteral("#AccountNum 2\n")));
        QCOMPARE(env.finish(), QString());
    }

    // A second request during the quit changes nothing: a sheet whose save fails shows its message
    // box on the way out, and the box stays until the user answers it.
    void secondRequestDuringTheQuitChangesNothing() {
        TestEnv env;
        startWithTypedAmount();
        // A folder where the sheet's file goes: its save fails, with a message.
        QVERIFY(QDir().mkpath(ledgerFile(env, 2)));
        MsgBox::setTestMode(false);
        const auto testModeBack = qScopeGuard([] { MsgBox::setTestMode(true); });
        QString shownAfterSecondRequest;
        bool secondAsked = false;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            if (!secondAsked) {
                EndOfSession::quit();
                secondAsked = true;
                return;
            }
            shownAfterSecondRequest = box->text();
            poll.stop();
            box->accept();
        });
        poll.start();

        EndOfSession::quit();

        QVERIFY(secondAsked);
        QCOMPARE(shownAfterSecondRequest, QStringLiteral("File could not be created!"));
        QVERIFY(Quit::hasQuit());
        QVERIFY(WindowRegistry::all().isEmpty());
        QVERIFY(savedPrefs().startsWith(QStringLiteral("#AccountNum 2\n")));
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
