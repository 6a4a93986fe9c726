#pragma once

// What the benchmarks that open windows share: the setting of a test (a temporary home, no main
// data file, message boxes answered from a queue), letting an iteration's leftovers happen outside
// the timing, and waiting for a window's first paint.
#include "core/App.h"
#include "core/Globals.h"
#include "platform/Menus.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace BenchWindows {

inline void processDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Lets what an iteration left behind (unmapping, deferred deletes, repaints) happen outside the timing.
inline void settle() {
    processDeferredDeletes();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    processDeferredDeletes();
}

// Notes the first paint of a widget.
class PaintWatcher : public QObject {
public:
    explicit PaintWatcher(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintWatcher() override {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }
    // Runs the event loop until the widget has been mapped, exposed and painted once.
    bool wait(int timeoutMs) {
        QElapsedTimer timer;
        timer.start();
        QTimer wake; // keeps the wait for events from outlasting the timeout
        wake.start(20);
        while (!m_painted && timer.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return m_painted;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget && event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    bool m_painted = false;
};

// The program's application object in a temporary home with no main data file, its message
// boxes answered in test mode (none is expected); an X server is needed.
class Session {
public:
    Session(const char* benchName, int& argc, char** argv) {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            std::fprintf(stderr, "%s needs an X server: set DISPLAY (e.g. run it under xvfb-run).\n", benchName);
            return;
        }
        if (!m_home.isValid())
            return;
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path() + QStringLiteral("/.config")));
        QDir().mkpath(m_home.path() + QStringLiteral("/.config"));
        QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
        m_application = std::make_unique<QApplication>(argc, argv);
        m_application->setQuitOnLastWindowClosed(false);
        MsgBox::setTestMode(true);
        MsgBox::resetTestState();
        resetGlobals();
        Quit::resetForTests();
        CreateAppObject();
        BindAppMenuHandlers();
        getPrefs(); // account 1, five years from the current one
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool ready() const { return m_application != nullptr; }

    // Quits as the program does and returns rc, or 1 when a message box came up.
    int finish(int rc) {
        Quit::quitApplication();
        settle();
        ReleaseAppObject();
        Menus::clearAppHandlers();
        const QStringList problems = MsgBox::takeFailures();
        for (const QString& problem : problems)
            std::fprintf(stderr, "unexpected: %s\n", qPrintable(problem));
        return problems.isEmpty() ? rc : 1;
    }

private:
    QTemporaryDir m_home;
    std::unique_ptr<QApplication> m_application;
};

} // namespace BenchWindows
