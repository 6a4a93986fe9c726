#include "platform/EndOfSession.h"

#include "platform/AppWindow.h"
#include "platform/Menus.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QDialog>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace EndOfSession {
namespace {

int signalPipe[2] = {-1, -1};

// All a signal handler may safely do: note the signal for the event loop.
void onSignal(int) {
    const int saved = errno;
    const char note = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &note, 1);
    errno = saved;
}

void readNotes() {
    char notes[64];
    while (::read(signalPipe[0], notes, sizeof notes) > 0) {
    }
    quit();
}

// Answers what waits for the user inside a handler: open menus close, and modal dialogs and
// message boxes are cancelled. True when something was waiting.
bool cancelWaits() {
    bool waited = false;
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        waited = true;
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible() && dialog->isModal()) {
            dialog->reject();
            waited = true;
        }
    }
    return waited;
}

} // namespace

void catchSignals() {
    if (signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, &readNotes);
    for (const int number : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction action {};
        // Started with the signal ignored (nohup): it stays ignored.
        if (::sigaction(number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
            continue;
        action = {};
        action.sa_handler = &onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(number, &action, nullptr);
    }
}

namespace {
// Qt waits in a loop of its own for the session manager's leave to show a box; only the manager's
// answer ends that wait, and it may never come.
bool waitingForLeave = false;

bool askLeaveToInteract(QSessionManager& manager) {
    waitingForLeave = true;
    const bool granted = manager.allowsErrorInteraction();
    waitingForLeave = false;
    return granted && !MsgBox::unattended();
}

// Every open window writes what it keeps, as it stands: the session manager takes what is on disk
// when the request returns, and may end the session then.
void saveForSession(QSessionManager& manager) {
    MsgBox::holdMessages(true);
    for (AppWindow* window : WindowRegistry::all())
        window->saveNow();
    MsgBox::holdMessages(false);
    const QList<MsgBox::Message> failed = MsgBox::takeHeldMessages();
    if (failed.isEmpty())
        return;
    // The manager is told that the save failed. Where the user is told too, Qt's end of the
    // interaction then asks the manager to stop a logout, so that what could not be saved is not
    // lost with it.
    manager.cancel();
    // A box may be shown only with the manager's leave, which it gives when the user can answer.
    if (!MsgBox::unattended() && askLeaveToInteract(manager)) {
        for (const MsgBox::Message& message : failed)
            MsgBox::message(message.text, message.detail);
        return;
    }
    for (const MsgBox::Message& message : failed)
        MsgBox::toStandardError(message);
}

// The session manager's Die reaches the program as the application's Quit event, which Qt would
// answer by closing the windows itself; it ends the program as a signal does.
class DieFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != qApp || event->type() != QEvent::Quit)
            return false;
        quit();
        return true;
    }
};
} // namespace

void followSessionManager() {
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, &saveForSession, Qt::DirectConnection);
    qApp->installEventFilter(new DieFilter(qApp));
}

void quit() {
    // Nobody may be there to answer a box from here on: what the quit has to tell goes to standard
    // error and the exit status.
    MsgBox::setUnattended(true);
    const bool waited = cancelWaits();
    // A quit under way (File > Quit with a failed save's box up) goes on once that box is cancelled.
    if (Quit::quitting())
        return;
    // A dialog's own loop, or a short wait that a handler runs, must end before its handler goes on:
    // look again once control is back in the program's main loop. The wait for the session
    // manager's leave is the exception: it may never end, and nothing after it touches a window;
    // the quit, which ends every loop, runs at once.
    if (!waitingForLeave && (waited || QThread::currentThread()->loopLevel() > 1)) {
        QTimer::singleShot(20, qApp, &quit);
        return;
    }
    Quit::quitApplication();
}

} // namespace EndOfSession
