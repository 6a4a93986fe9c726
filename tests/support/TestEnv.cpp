#include "TestEnv.h"

#include "core/App.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "platform/AppWindow.h"
#include "platform/Clock.h"
#include "platform/Menus.h"
#include "platform/MsgBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

TestEnv::TestEnv() : m_dir(std::make_unique<QTemporaryDir>()) {
    qputenv("HOME", m_dir->path().toUtf8());
    qputenv("XDG_CONFIG_HOME", prefsFolder().toUtf8());
    QDir().mkpath(prefsFolder());
    MsgBox::setTestMode(true);
    MsgBox::resetTestState();
    Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 30, 0)));
    resetGlobals();
    Quit::resetForTests();
    CreateAppObject();
    BindAppMenuHandlers();
}

TestEnv::~TestEnv() {
    closeAllWindows();
    ReleaseAppObject();
    Menus::clearAppHandlers();
    Quit::resetForTests();
    Clock::reset();
    MsgBox::resetTestState();
}

QString TestEnv::home() const { return m_dir->path(); }
QString TestEnv::prefsFolder() const { return m_dir->path() + QStringLiteral("/.config"); }
QString TestEnv::documentsFolder() const { return m_dir->path() + QStringLiteral("/Documents"); }

QString TestEnv::finish() {
    closeAllWindows();
    QStringList problems = MsgBox::takeFailures();
    if (MsgBox::pendingAnswers() > 0)
        problems << QStringLiteral("%1 queued message box answer(s) left unused").arg(MsgBox::pendingAnswers());
    MsgBox::resetTestState();
    return problems.join(QStringLiteral("; "));
}

void processDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

void closeAllWindows() {
    // Closing may open nothing new, but loop until the list is empty to be safe.
    for (int round = 0; round < 5 && !WindowRegistry::all().isEmpty(); ++round) {
        const QList<AppWindow*> windows = WindowRegistry::all();
        for (AppWindow* w : windows)
            if (WindowRegistry::all().contains(w))
                w->close();
    }
    processDeferredDeletes();
}

namespace TestFiles {
QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data);
}

QByteArray scramble(const QByteArray& plain) {
    QByteArray out = plain;
    for (char& c : out)
        c = char(static_cast<unsigned char>(c) ^ Settings::ScrambleByte);
    return out;
}
} // namespace TestFiles

FileSizeLimit::FileSizeLimit(unsigned long long bytes) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    m_oldSoft = limit.rlim_cur;
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = m_oldSoft;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_oldHandler);
}
