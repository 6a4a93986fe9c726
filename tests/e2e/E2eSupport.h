#pragma once

// What the end-to-end tests share: the real program started with its own home, driven through
// the X server with xdotool, and what it leaves on disk.

#include "TestEnv.h"

#include "core/PasswordStore.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <sys/stat.h>

namespace E2e {

inline constexpr int StepTimeoutMs = 15000;

// Runs one xdotool command; its standard output, trimmed. *ok tells whether it ran and succeeded
// (a search that finds nothing exits with 1).
inline QString xdotool(const QStringList& args, bool* ok = nullptr) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), args);
    const bool done = tool.waitForFinished(5000);
    if (!done)
        tool.kill();
    if (ok)
        *ok = done && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

struct Geometry {
    int width = 0;
    int height = 0;
};

inline Geometry geometryOf(const QString& window) {
    Geometry g;
    const QStringList lines = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window})
                                  .split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("WIDTH=")))
            g.width = line.mid(6).toInt();
        else if (line.startsWith(QLatin1String("HEIGHT=")))
            g.height = line.mid(7).toInt();
    }
    return g;
}

// The program under test, started with its own home; killed when the test ends early.
class Program {
public:
    Program() { m_process.setProcessChannelMode(QProcess::MergedChannels); }
    ~Program() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool start(const QString& executable, const QString& home) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        return start(executable, env);
    }

    // Started with exactly this environment.
    bool start(const QString& executable, const QProcessEnvironment& env) {
        m_process.setProcessEnvironment(env);
        m_process.start(executable, {});
        return m_process.waitForStarted(StepTimeoutMs);
    }

    QProcess& process() { return m_process; }
    // Everything the program has written so far.
    QString output() {
        m_output += QString::fromLocal8Bit(m_process.readAll());
        return m_output;
    }

    // The first visible top-level window of the program whose title matches the pattern and
    // that is not among the excluded ones; empty when none appeared in time or the program ended.
    QString waitForWindow(const QString& titlePattern, const QStringList& excluded = {}) {
        const QDeadlineTimer deadline(StepTimeoutMs);
        const QString pid = QString::number(m_process.processId());
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            const QStringList found =
                xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                         QStringLiteral("--pid"), pid, QStringLiteral("--name"), titlePattern})
                    .split(u'\n', Qt::SkipEmptyParts);
            for (const QString& window : found)
                if (!excluded.contains(window))
                    return window;
            QThread::msleep(25);
        }
        return QString();
    }

private:
    QProcess m_process;
    QString m_output;
};

// Gives the window the keyboard focus; there is no window manager to do it on a click.
inline bool focus(const QString& window) {
    bool raised = false, focused = false;
    xdotool({QStringLiteral("windowraise"), window}, &raised);
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, &focused);
    return raised && focused;
}

inline bool typeText(const QString& text) {
    bool ok = false;
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("1"), text}, &ok);
    return ok;
}

inline bool pressKeys(const QStringList& keys) {
    bool ok = false;
    xdotool(QStringList{QStringLiteral("key")} + keys, &ok);
    return ok;
}

// Presses the keys on a window of the program and waits for the program to end: its exit code,
// or -1 when it did not end in time, or not normally.
inline int endByKeys(Program& program, const QString& window, const QStringList& keys) {
    if (!focus(window) || !pressKeys(keys) || !program.process().waitForFinished(StepTimeoutMs) ||
        program.process().exitStatus() != QProcess::NormalExit)
        return -1;
    return program.process().exitCode();
}

inline bool clickAt(const QString& window, int x, int y) {
    bool ok = false;
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x), QString::number(y),
             QStringLiteral("click"), QStringLiteral("1")},
            &ok);
    return ok;
}

// Every file and folder below a folder, but the lock file, with its mode, its modification time
// and (for a file) its bytes.
inline QMap<QString, QString> snapshot(const QString& folder) {
    QMap<QString, QString> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(folder).relativeFilePath(path);
        if (name == QLatin1String("domivo.lock"))
            continue;
        struct stat info {};
        ::lstat(QFile::encodeName(path).constData(), &info);
        out.insert(name, QStringLiteral("%1 %2.%3 %4")
                             .arg(info.st_mode, 0, 8)
                             .arg(info.st_mtim.tv_sec)
                             .arg(info.st_mtim.tv_nsec)
                             .arg(QString::fromLatin1(TestFiles::readAll(path).toHex())));
    }
    return out;
}

// Books with a stored password and a main data file that holds a comment, so that a rewrite of the
// file shows; the Income sheet of 2016 is the second button of the Control Window.
inline const QString Password = QStringLiteral("Gate2026key");
inline const QByteArray HandEditedPrefs =
    "' kept by hand\n#AccountNum 1\n#AccountTotal 2\n#Year1 2016\n#Year2 2017\n#Year3 2018\n#Year4 2019\n"
    "#Year5 2020\n";
inline const QByteArray WrittenPrefs =
    "#AccountNum 1\n#AccountTotal 2\n#Year1 2016\n#Year2 2017\n#Year3 2018\n#Year4 2019\n#Year5 2020\n";

inline void writeBooks(const QString& prefs) {
    TestFiles::writeAll(prefs + QStringLiteral("/domivo.txt"), HandEditedPrefs);
    TestFiles::writeAll(prefs + QStringLiteral("/.CRKYQRYNSH.txt"), PasswordStore::hash(Password) + '\n');
}

// Passes the password gate of a program started on such books: the Control Window, or empty.
inline QString logIn(Program& program) {
    const QString passwordWindow = program.waitForWindow(QStringLiteral("^Domivo$"));
    if (passwordWindow.isEmpty() || !focus(passwordWindow) || !typeText(Password) ||
        !pressKeys({QStringLiteral("Return")}))
        return QString();
    return program.waitForWindow(QStringLiteral("^Account 1 Control Window$"));
}

// Opens the Income sheet of 2016 from the Control Window and types the amount into February,
// row 3 (amount cell 27), then opens the Account Info sheet; true when the sheets opened and the
// keys have been handled.
inline bool typeIntoIncomeSheet(Program& program, const QString& control, const QString& amount) {
    // The button is 70 wide at left 107, top 8 of the Control Window's 39 high content area.
    const int controlBar = geometryOf(control).height - 39;
    if (!focus(control) || !clickAt(control, 107 + 10, controlBar + 8 + 10))
        return false;
    const QString sheet = program.waitForWindow(QStringLiteral("^Account 1: Income 2016$"));
    if (sheet.isEmpty())
        return false;
    // Cell 27: 55 wide at left 375, 22 high at top 84 of the sheet's 663 high content area.
    const int sheetBar = geometryOf(sheet).height - 663;
    if (!focus(sheet) || !clickAt(sheet, 375 + 27, sheetBar + 84 + 11) || !typeText(amount))
        return false;
    // The program handles what the X server sends it in order: once the Account Info sheet, opened
    // by a click after the keys, is on the screen, the keys have reached the amount cell.
    // Its button is 75 wide at left 13, top 8.
    return focus(control) && clickAt(control, 13 + 10, controlBar + 8 + 10) &&
           !program.waitForWindow(QStringLiteral("^Account 1: Account Info$")).isEmpty();
}

// Makes the books of writeBooks under home, starts the program (DOMIVO_EXECUTABLE) on them, logs
// in and types the amount as typeIntoIncomeSheet does: the Control Window, or empty with what went
// wrong in *problem.
inline QString startAndType(Program& program, const QString& home, const QString& amount, QString* problem) {
    writeBooks(home + QStringLiteral("/.config"));
    if (!program.start(qEnvironmentVariable("DOMIVO_EXECUTABLE"), home)) {
        *problem = program.process().errorString();
        return QString();
    }
    const QString control = logIn(program);
    if (control.isEmpty())
        *problem = QStringLiteral("the Control Window did not appear\n") + program.output();
    else if (!typeIntoIncomeSheet(program, control, amount))
        *problem = QStringLiteral("the Income sheet did not take the amount\n") + program.output();
    else
        return control;
    return QString();
}

// The amount field 27 of the Income file of 2016 holds, and its annual total.
inline QStringList savedAmount(const QString& prefs) {
    const QStringList fields =
        QString::fromUtf8(TestFiles::scramble(TestFiles::readAll(prefs + QStringLiteral("/Domivo/1/Income/2016"))))
            .split(u'\t');
    return fields.size() == 325 ? QStringList{fields.at(26), fields.at(324)} : QStringList{};
}

// Waits for the program to end on its own: its exit code, or -1 when it did not end in time, or not normally.
inline int exitCode(Program& program) {
    if (!program.process().waitForFinished(StepTimeoutMs) || program.process().exitStatus() != QProcess::NormalExit)
        return -1;
    return program.process().exitCode();
}

} // namespace E2e
