#include "Version.h"
#include "control/MenuBars.h"
#include "core/App.h"
#include "core/AppIcon.h"
#include "core/Globals.h"
#include "platform/InstanceLock.h"

#include <QApplication>

int main(int argc, char** argv) {
    resetGlobals();
    // Menu bars sit inside each window, and quitting is the program's own business.
    QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Domivo"));
    application.setApplicationVersion(QString::fromLatin1(Version::ShortText));
    application.setQuitOnLastWindowClosed(false);
    application.setWindowIcon(appIcon());
    if (!lockBooks())
        return 1;

    CreateAppObject();
    BindAppMenuHandlers();
    AppInstance()->Event_Open();
    const int code = application.exec();

    ReleaseAppObject();
    ReleaseMenuBars();
    resetGlobals();
    InstanceLock::release();
    return code;
}
