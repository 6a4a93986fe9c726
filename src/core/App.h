#pragma once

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

// Takes the lock that lets one copy of the program at a time work on the user's files, before any
// of them is read. False, once the user has been told why, when another copy holds it or it
// cannot be taken: the program then ends without touching anything.
bool lockBooks();
void CreateAppObject();
void BindAppMenuHandlers();
// Releases the application object (after the event loop, and between tests).
void ReleaseAppObject();
App* AppInstance();
