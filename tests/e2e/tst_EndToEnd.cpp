#include "E2eSupport.h"
#include "TestEnv.h"
#include "TestMain.h"

#include "core/AppIcon.h"
#include "core/PasswordStore.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <csignal>
#include <sys/stat.h>

namespace {
using namespace E2e;

// The icons a window offers its window manager (_NET_WM_ICON), by size; empty when it offers none.
QMap<int, QImage> windowIcons(const QString& window) {
    QMap<int, QImage> icons;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return icons;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(display, Window(window.toULong()), XInternAtom(display, "_NET_WM_ICON", False), 0, 1L << 24,
                           False, XA_CARDINAL, &type, &format, &count, &after, &data);
    if (status == Success && data && format == 32) {
        // Each icon: width, height, then its ARGB pixels row by row (one long each).
        const long* values = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i + 2 <= count;) {
            const int width = int(values[i]), height = int(values[i + 1]);
            i += 2;
            if (width <= 0 || height <= 0 || count - i < (unsigned long)(width)*height)
                break;
            QImage image(width, height, QImage::Format_ARGB32);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    image.setPixel(x, y, uint(values[i++]));
            icons.insert(width, image);
        }
    }
    if (data)
        XFree(data);
    XCloseDisplay(display);
    return icons;
}

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT
private slots:
    // A first launch as a user meets it: adopt a password, type one amount into the Income sheet
    // of the first year, quit from the Control Window; the program leaves its three files behind.
    void firstLaunchAdoptsPasswordAndSavesTypedAmount() {
        const QString executable = qEnvironmentVariable("DOMIVO_EXECUTABLE");
        if (executable.isEmpty())
            QFAIL("DOMIVO_EXECUTABLE is not set; it names the program to start.");
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QFAIL("DISPLAY is not set; the program needs an X server.");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QFAIL("xdotool is not installed.");

        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString prefs = home.path() + QStringLiteral("/.config");
        const QString password = QStringLiteral("Gate2026key");
        const int year = QDate::currentDate().year();

        Program program;
        QVERIFY2(program.start(executable, home.path()), qPrintable(program.process().errorString()));

        const QString passwordWindow = program.waitForWindow(QStringLiteral("^Domivo$"));
        QVERIFY2(!passwordWindow.isEmpty(), qPrintable("the password window did not appear\n" + program.output()));
        QVERIFY(focus(passwordWindow));
        QVERIFY(typeText(password));
        QVERIFY(pressKeys({QStringLiteral("Return")}));

        // The question "I don't see a password on file..." is the next window; it has no title of its own.
        // Cancel is its default and has the focus: Tab moves the focus to OK, and Space presses it.
        const QString question = program.waitForWindow(QString(), {passwordWindow});
        QVERIFY2(!question.isEmpty(),
                 qPrintable("the question about the missing password file did not appear\n" + program.output()));
        QVERIFY(focus(question));
        QVERIFY(pressKeys({QStringLiteral("Tab"), QStringLiteral("space")}));

        const QString control = program.waitForWindow(QStringLiteral("^Account 1 Control Window$"));
        QVERIFY2(!control.isEmpty(),
                 qPrintable("the Control Window did not appear (was OK chosen on the question?)\n" + program.output()));

        // The Control Window's controls sit below its menu bar: content height 39. The button of the
        // first year's Income sheet is 70 wide at left 107, top 8 of the content area.
        const Geometry controlSize = geometryOf(control);
        QCOMPARE(controlSize.width, 1000);
        const int controlBar = controlSize.height - 39;
        QVERIFY2(controlBar >= 0, "the Control Window is lower than its content area");
        QVERIFY(focus(control));
        QVERIFY(clickAt(control, 107 + 10, controlBar + 8 + 10));

        const QString sheet = program.waitForWindow(QStringLiteral("^Account 1: Income %1$").arg(year));
        QVERIFY2(!sheet.isEmpty(), qPrintable("the Income sheet did not open\n" + program.output()));

        // February, row 3 is amount cell 27: 55 wide at left 375, 22 high at top 84 of a 663 high content area.
        const Geometry sheetSize = geometryOf(sheet);
        QCOMPARE(sheetSize.width, 1000);
        const int sheetBar = sheetSize.height - 663;
        QVERIFY2(sheetBar >= 0, "the sheet is lower than its content area");
        QVERIFY(focus(sheet));
        QVERIFY(clickAt(sheet, 375 + 27, sheetBar + 84 + 11));
        QVERIFY(typeText(QStringLiteral("1234")));

        // No window manager draws a close button here, and destroying the X window (xdotool windowclose)
        // sends the program no close request: Ctrl+Q (Quit) on the Control Window closes it with every
        // other window, each saving as it closes.
        const int code = endByKeys(program, control, {QStringLiteral("ctrl+q")});
        QVERIFY2(code == 0,
                 qPrintable(QStringLiteral("the program did not end after Quit (%1)\n").arg(code) + program.output()));

        // The main data file: account 1 of 1 and five years from the current one.
        QString expectedPrefs = QStringLiteral("#AccountNum 1\n#AccountTotal 1\n");
        for (int k = 1; k <= 5; ++k)
            expectedPrefs += QStringLiteral("#Year%1 %2\n").arg(k).arg(year + k - 1);
        QCOMPARE(QString::fromUtf8(TestFiles::readAll(prefs + QStringLiteral("/domivo.txt"))), expectedPrefs);

        // The password file: one line, an Argon2id hash of the typed password, readable by its owner only.
        const QString passwordFile = prefs + QStringLiteral("/.CRKYQRYNSH.txt");
        const QByteArray passwordBytes = TestFiles::readAll(passwordFile);
        QVERIFY2(passwordBytes.startsWith("$argon2id$"), passwordBytes.constData());
        QVERIFY(passwordBytes.endsWith('\n'));
        QCOMPARE(passwordBytes.count('\n'), 1);
        QVERIFY(PasswordStore::matches(passwordBytes.chopped(1), password));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(passwordFile).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 07777), 0600);

        // The ledger file: the typed amount in field 27, February's total and the annual total with it.
        const QByteArray ledger = TestFiles::readAll(prefs + QStringLiteral("/Domivo/1/Income/%1").arg(year));
        const QStringList fields = QString::fromUtf8(TestFiles::scramble(ledger)).split(u'\t');
        QCOMPARE(fields.size(), 325);
        for (int n = 1; n <= 288; ++n)
            QCOMPARE(fields.at(n - 1), n == 27 ? QStringLiteral("1234") : QString());
        QCOMPARE(fields.at(288 + 24 + 1 - 1), QStringLiteral("0"));
        QCOMPARE(fields.at(288 + 24 + 2 - 1), QStringLiteral("1234"));
        QCOMPARE(fields.at(325 - 1), QStringLiteral("1234"));
    }

    // One copy at a time on the books: a second copy says that Domivo is already running and ends
    // without touching them; once the first is killed (kill -9), the next start opens them.
    void secondCopyLeavesTheBooksAlone() {
        const QString executable = qEnvironmentVariable("DOMIVO_EXECUTABLE");
        QVERIFY(!executable.isEmpty());
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString prefs = home.path() + QStringLiteral("/.config");
        const QString password = QStringLiteral("Gate2026key");
        TestFiles::writeAll(prefs + QStringLiteral("/domivo.txt"),
                            "#AccountNum 1\n#AccountTotal 2\n#Year1 2016\n#Year2 2017\n#Year3 2018\n#Year4 2019\n"
                            "#Year5 2020\n");
        TestFiles::writeAll(prefs + QStringLiteral("/.CRKYQRYNSH.txt"), PasswordStore::hash(password) + '\n');
        TestFiles::writeAll(prefs + QStringLiteral("/Domivo/1/Income/2016"), TestFiles::scramble("111\t\t0"));
        const QString lock = prefs + QStringLiteral("/domivo.lock");

        Program first;
        QVERIFY2(first.start(executable, home.path()), qPrintable(first.process().errorString()));
        QVERIFY2(!first.waitForWindow(QStringLiteral("^Domivo$")).isEmpty(),
                 qPrintable("the password window did not appear\n" + first.output()));
        const QByteArray held = TestFiles::readAll(lock);
        QVERIFY2(held.startsWith(QByteArray::number(first.process().processId()) + '\n'), held.constData());
        const QMap<QString, QString> books = snapshot(prefs);
        QCOMPARE(books.size(), 6); // three files in three folders

        // The second copy's only window is the message; OK (its default button) ends it.
        Program second;
        QVERIFY2(second.start(executable, home.path()), qPrintable(second.process().errorString()));
        const QString message = second.waitForWindow(QString());
        QVERIFY2(!message.isEmpty(), qPrintable("the second copy showed no message\n" + second.output()));
        const int code = endByKeys(second, message, {QStringLiteral("Return")});
        QVERIFY2(code == 1,
                 qPrintable(QStringLiteral("the second copy did not end after its message (%1)\n").arg(code) +
                            second.output()));
        QVERIFY2(second.output().contains(QStringLiteral("Domivo is already running.")), "no message on its output");
        QCOMPARE(snapshot(prefs), books);
        QCOMPARE(TestFiles::readAll(lock), held);
        QCOMPARE(first.process().state(), QProcess::Running);

        // Killed, the first copy leaves its lock behind; the next start takes it over.
        first.process().kill();
        QVERIFY(first.process().waitForFinished(StepTimeoutMs));
        QVERIFY(QFileInfo::exists(lock));
        Program third;
        QVERIFY2(third.start(executable, home.path()), qPrintable(third.process().errorString()));
        const QString passwordWindow = third.waitForWindow(QStringLiteral("^Domivo$"));
        QVERIFY2(!passwordWindow.isEmpty(), qPrintable("the password window did not appear\n" + third.output()));
        QVERIFY(TestFiles::readAll(lock).startsWith(QByteArray::number(third.process().processId()) + '\n'));
        QVERIFY(focus(passwordWindow));
        QVERIFY(typeText(password));
        QVERIFY(pressKeys({QStringLiteral("Return")}));
        const QString control = third.waitForWindow(QStringLiteral("^Account 1 Control Window$"));
        QVERIFY2(!control.isEmpty(), qPrintable("the stored password was not accepted\n" + third.output()));
        QCOMPARE(endByKeys(third, control, {QStringLiteral("ctrl+q")}), 0);
        // A copy that ends normally takes its lock with it.
        QVERIFY(!QFileInfo::exists(lock));
        QCOMPARE(TestFiles::readAll(prefs + QStringLiteral("/Domivo/1/Income/2016")), TestFiles::scramble("111\t\t0"));
    }

    // Logout, shutdown, a closed terminal and Ctrl+C end the program as File > Quit does: the open
    // sheet saves what was typed, the main data file is written and the lock is released. Two
    // signals at once quit once. A dialog waiting for the user inside a handler (here the print
    // dialog) is cancelled, so nothing is printed; its handler ends, and then the program quits
    // the same way.
    void signalsQuitAsQuitDoes_data() {
        QTest::addColumn<QList<int>>("signalsSent");
        QTest::addColumn<bool>("printDialogOpen");
        QTest::newRow("SIGTERM (logout, shutdown)") << QList<int>{SIGTERM} << false;
        QTest::newRow("SIGHUP (terminal closed)") << QList<int>{SIGHUP} << false;
        QTest::newRow("SIGINT (Ctrl+C)") << QList<int>{SIGINT} << false;
        QTest::newRow("two signals at once") << QList<int>{SIGTERM, SIGINT} << false;
        QTest::newRow("SIGTERM while the print dialog waits") << QList<int>{SIGTERM} << true;
    }
    void signalsQuitAsQuitDoes() {
        QFETCH(QList<int>, signalsSent);
        QFETCH(bool, printDialogOpen);
        const QString executable = qEnvironmentVariable("DOMIVO_EXECUTABLE");
        QVERIFY(!executable.isEmpty());
        QTemporaryDir home;
        const QString prefs = home.path() + QStringLiteral("/.config");
        writeBooks(prefs);
        Program program;
        QVERIFY2(program.start(executable, home.path()), qPrintable(program.process().errorString()));
        const QString control = logIn(program);
        QVERIFY2(!control.isEmpty(), qPrintable("the Control Window did not appear\n" + program.output()));
        QVERIFY2(typeIntoIncomeSheet(program, control, QStringLiteral("1234")),
                 qPrintable("the Income sheet did not take the amount\n" + program.output()));
        if (printDialogOpen) {
            QVERIFY(focus(control));
            QVERIFY(pressKeys({QStringLiteral("ctrl+p")}));
            QVERIFY2(!program.waitForWindow(QStringLiteral("^Print")).isEmpty(),
                     qPrintable("the print dialog did not appear\n" + program.output()));
        }

        for (const int number : signalsSent)
            QCOMPARE(::kill(pid_t(program.process().processId()), number), 0);
        const int code = exitCode(program);
        QVERIFY2(code == 0, qPrintable(QStringLiteral("the program did not quit (%1)\n").arg(code) + program.output()));
        QCOMPARE(savedAmount(prefs), (QStringList{"1234", "1234"}));
        QCOMPARE(TestFiles::readAll(prefs + QStringLiteral("/domivo.txt")), WrittenPrefs);
        QVERIFY(!QFileInfo::exists(prefs + QStringLiteral("/domivo.lock")));
        // The print dialog was cancelled, not accepted: nothing was printed (without a printer, a
        // print goes to print.pdf in the home folder).
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{".config"});
    }

    // A signal while the first launch asks whether to adopt the password: the question is answered
    // as Cancel would be, so no password is stored, and the program ends with its lock released.
    void signalAtThePasswordQuestion() {
        const QString executable = qEnvironmentVariable("DOMIVO_EXECUTABLE");
        QVERIFY(!executable.isEmpty());
        QTemporaryDir home;
        const QString prefs = home.path() + QStringLiteral("/.config");
        Program program;
        QVERIFY2(program.start(executable, home.path()), qPrintable(program.process().errorString()));
        const QString passwordWindow = program.waitForWindow(QStringLiteral("^Domivo$"));
        QVERIFY2(!passwordWindow.isEmpty(), qPrintable("the password window did not appear\n" + program.output()));
        QVERIFY(focus(passwordWindow));
        QVERIFY(typeText(Password));
        QVERIFY(pressKeys({QStringLiteral("Return")}));
        QVERIFY2(!program.waitForWindow(QString(), {passwordWindow}).isEmpty(),
                 qPrintable("the question did not appear\n" + program.output()));

        QCOMPARE(::kill(pid_t(program.process().processId()), SIGTERM), 0);
        const int code = exitCode(program);
        QVERIFY2(code == 0, qPrintable(QStringLiteral("the program did not quit (%1)\n").arg(code) + program.output()));
        QCOMPARE(QDir(prefs).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // A lock that a copy on another computer holds: the program asks, and Escape (like its default
    // button) quits without touching anything.
    void lockFromAnotherComputerAsks() {
        const QString executable = qEnvironmentVariable("DOMIVO_EXECUTABLE");
        QVERIFY(!executable.isEmpty());
        QTemporaryDir home;
        const QString prefs = home.path() + QStringLiteral("/.config");
        writeBooks(prefs);
        const QString lock = prefs + QStringLiteral("/domivo.lock");
        TestFiles::writeAll(lock, "4242\ndomivo\nledger-pc\n0123456789abcdef0123456789abcdef\nboot\n");
        const QMap<QString, QString> books = snapshot(prefs);
        const QByteArray held = TestFiles::readAll(lock);

        Program program;
        QVERIFY2(program.start(executable, home.path()), qPrintable(program.process().errorString()));
        const QString question = program.waitForWindow(QString());
        QVERIFY2(!question.isEmpty(), qPrintable("no question appeared\n" + program.output()));
        QVERIFY(program.waitForWindow(QStringLiteral("^Domivo$")).isEmpty());
        QCOMPARE(endByKeys(program, question, {QStringLiteral("Escape")}), 1);
        QCOMPARE(snapshot(prefs), books);
        QCOMPARE(TestFiles::readAll(lock), held);
    }

    // A home folder named in another encoding: the program says that it cannot locate its
    // preferences folder (the lock is not what is wrong), ends, and makes nothing.
    void homeNameNotUtf8() {
        const QString executable = qEnvironmentVariable("DOMIVO_EXECUTABLE");
        QVERIFY(!executable.isEmpty());
        QTemporaryDir base;
        const QByteArray home = QFile::encodeName(base.path()) + "/caf\xe9";
        QCOMPARE(::mkdir(home.constData(), 0700), 0);
        Program program;
        QVERIFY2(program.startInRawHome(executable, home), qPrintable(program.process().errorString()));
        const QString message = program.waitForWindow(QString());
        QVERIFY2(!message.isEmpty(), qPrintable("no message appeared\n" + program.output()));
        QCOMPARE(endByKeys(program, message, {QStringLiteral("Return")}), 1);
        const QString output = program.output();
        QVERIFY2(output.contains(QStringLiteral("Domivo cannot start: the preferences folder cannot be located.\n")) &&
                     !output.contains(QStringLiteral("lock")),
                 qPrintable(output));
        QCOMPARE(TestFiles::rawNamesBelow(QFile::encodeName(base.path())), QList<QByteArray>{QByteArray("caf\xe9")});
        // QTemporaryDir cannot remove a name that is not UTF-8.
        QCOMPARE(::rmdir(home.constData()), 0);
    }

    // The program's windows carry its own icon: the window manager is offered the picture at
    // the usual sizes, each as the icon itself draws it.
    void windowsCarryTheProgramIcon() {
        const QString executable = qEnvironmentVariable("DOMIVO_EXECUTABLE");
        QVERIFY(!executable.isEmpty());
        QTemporaryDir home;
        Program program;
        QVERIFY2(program.start(executable, home.path()), qPrintable(program.process().errorString()));
        const QString passwordWindow = program.waitForWindow(QStringLiteral("^Domivo$"));
        QVERIFY2(!passwordWindow.isEmpty(), qPrintable("the password window did not appear\n" + program.output()));

        const QMap<int, QImage> icons = windowIcons(passwordWindow);
        for (int size : {16, 32, 64}) {
            QVERIFY2(icons.contains(size), qPrintable(QStringLiteral("no %1 px icon").arg(size)));
            const QImage expected = appIcon().pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(icons.value(size), expected);
        }
        // Nothing was entered and nothing is kept: the program is simply ended when the test ends.
    }
};

DOMIVO_TEST(TestEndToEnd)
#include "tst_EndToEnd.moc"
