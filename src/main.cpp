#include "Version.h"
#include "control/MenuBars.h"
#include "core/App.h"
#include "core/AppIcon.h"
#include "core/Globals.h"
#include "platform/EndOfSession.h"
#include "platform/InstanceLock.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <future>

int main(int argc, char** argv) {
    resetGlobals();
    // Taking the lock may wait for the disk: it runs while the application connects to the display.
    std::future<BooksLock> lock = std::async(std::launch::async, takeBooksLock);
    // Menu bars sit inside each window, and quitting is the program's own business.
    QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Domivo"));
    application.setApplicationVersion(QString::fromLatin1(Version::ShortText));
    application.setQuitOnLastWindowClosed(false);
    application.setWindowIcon(appIcon());
    if (!booksLocked(lock.get()))
        return 1;
    // Until here a signal ends the program at once: nothing has been read or typed yet.
    EndOfSession::catchSignals();
    EndOfSession::followSessionManager();

    CreateAppObject();
    BindAppMenuHandlers();
    AppInstance()->Event_Open();
    const int code = application.exec();

    ReleaseAppObject();
    ReleaseMenuBars();
    resetGlobals();
    InstanceLock::release();
    // Ended from outside with a save that failed: whoever ended it learns so from the status.
    return code != 0 ? code : MsgBox::savesFailedUnattended() ? 1 : 0;
}
