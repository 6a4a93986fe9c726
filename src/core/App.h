#pragma once

#include "platform/Folders.h"
#include "platform/InstanceLock.h"

#include <QObject>
#include <QString>

// The application object: the program's menu commands and its open event. The version
// numbers are fixed when the program is built.
class App : public QObject {
    Q_OBJECT
public:
    App();

    void Event_Open();

    bool CheckforUpdateCheckNow_Action();
    bool FilePrint_Action();
    bool HelpShowHelp_Action();
    bool AccountsManageAccounts_Action();
    bool HelpAbout_Action();
    bool ParameterLabelsCopyAccountLabels_Action();
    bool ParameterLabelsPasteAccountLabels_Action();
    bool ParameterLabelsCopyIncomeLabels_Action();
    bool ParameterLabelsPasteIncomeLabels_Action();
    bool ParameterLabelsCopyExpenseLabels_Action();
    bool ParameterLabelsPasteExpenseLabels_Action();

    int MajorVersion() const;
    int MinorVersion() const;
    int BugVersion() const;
    QString ShortVersion() const;
    QString LongVersion() const;
};

// The lock that lets one copy of the program at a time work on the user's files, taken before any
// of them is read. Taking it opens no window and needs no application object, so it may run on
// another thread while the application starts.
struct BooksLock {
    InstanceLock::Result result = InstanceLock::Result::Failed;
    QString path; // empty when the preferences folder cannot be located (see unlocated)
    QString error;
    InstanceLock::Holder holder; // for a lock held on another computer
    Folders::Unlocated unlocated = Folders::Unlocated::No; // why there is no path
};
BooksLock takeBooksLock();
// True when the lock is held; otherwise false, once the user has been told why (another copy
// holds it, or it cannot be taken): the program then ends without touching anything. A lock held
// on another computer is the user's call: it is taken over only when they choose Open Anyway.
bool booksLocked(const BooksLock& lock);
void CreateAppObject();
void BindAppMenuHandlers();
// Releases the application object (after the event loop, and between tests).
void ReleaseAppObject();
App* AppInstance();
