/*
 * Carries out the application's menu commands, its open event and the start-up check of the lock
 * on the user's files. BindAppMenuHandlers maps each menu item name to an App member; every
 * handler looks up AppInstance() when the item fires, so CreateAppObject must have run by then.
 * The label commands copy the parameter cells of the open Account sheet, or of the ledger sheet
 * chosen by the Control Window's radio buttons, into the global label arrays, and paste them back.
 * takeBooksLock locates and takes the lock file, and booksLocked turns its result into a go-ahead
 * or a message to the user.
 */
#include "core/App.h"

#include "Version.h"
#include "control/CP.h"
#include "control/ManageAccounts.h"
#include "core/Globals.h"
#include "core/PasswordWindow.h"
#include "core/Settings.h"
#include "help/HelpAccess.h"
#include "platform/Folders.h"
#include "platform/Menus.h"
#include "platform/MsgBox.h"
#include "sheets/Account.h"
#include "sheets/LedgerSheets.h"
#include "sheets/SheetCells.h"

#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <cstdio>
#include <memory>

namespace {
// Owned here; AppInstance hands out the raw pointer, which is null before CreateAppObject and
// after ReleaseAppObject.
std::unique_ptr<App> appObject;

// The ledger sheet named by the Control Window's selected button of one kind (year 1 to 5),
// 0 when none of the kind's five buttons is selected.
int selectedYear(bool income) {
    CP* cp = CPInstance();
    // Buttons 2 to 6 stand for income years 1 to 5 and buttons 7 to 11 for expense years; expense
    // year 3 is first 7 + 3 - 1 = button 9.
    const int first = income ? 2 : 7;
    for (int year = 1; year <= 5; ++year)
        if (cp->RB(first + year - 1)->isChecked())
            return year;
    return 0;
}

void copyLabels(bool income) {
    const int year = selectedYear(income);
    if (year == 0)
        return;
    // Only rows 1 to 24 are filled, so index 0 of the array stays unused.
    auto& clipboard = income ? IncomeLabels : ExpenseLabels;
    for (int r = 1; r <= 24; ++r)
        clipboard[size_t(r)] = LedgerInstance(income, year)->ParameterCell(r)->text();
}

// A sheet that will not be saved takes no edits: its labels stay as they are. A label is cut to
// what it may hold; false when it had to be.
bool pasteLabel(QLineEdit* label, const QString& text) {
    // A read-only cell counts as pasted, so it never triggers the too-long message.
    return label->isReadOnly() || SheetCells::putText(label, text);
}

void pasteLabels(bool income) {
    const int year = selectedYear(income);
    if (year == 0)
        return;
    const auto& clipboard = income ? IncomeLabels : ExpenseLabels;
    bool whole = true;
    for (int r = 1; r <= 24; ++r)
        whole = pasteLabel(LedgerInstance(income, year)->ParameterCell(r), clipboard[size_t(r)]) && whole;
    // One message covers every cut label.
    if (!whole)
        SheetCells::tellTooLong(SheetCells::TooLong::Labels);
}
} // namespace

App::App() = default;

void App::Event_Open() {
    // The preferences are read before the password window appears.
    getPrefs();
    PasswordWindow* window = PasswordWindowInstance();
    window->show();
    window->activateWindow();
}

bool App::CheckforUpdateCheckNow_Action() {
    showSelfTestWindow();
    return true;
}

bool App::FilePrint_Action() {
    printHelp();
    return true;
}

bool App::HelpShowHelp_Action() {
    showHelpWindow();
    return true;
}

bool App::AccountsManageAccounts_Action() {
    // A window already open only comes to the front: sheets opened meanwhile stay open, and its
    // close saves them under the account still active before it changes the account.
    ManageAccounts* window = ManageAccountsInstance();
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

bool App::HelpAbout_Action() {
    showAboutBox();
    return true;
}

bool App::ParameterLabelsCopyAccountLabels_Action() {
    // The Account sheet's cells run from 0 to 28, filling all 29 entries of AccountLabels.
    for (int i = 0; i <= 28; ++i)
        AccountLabels[size_t(i)] = AccountInstance()->ParameterCell(i)->text();
    return true;
}

bool App::ParameterLabelsPasteAccountLabels_Action() {
    bool whole = true;
    for (int i = 0; i <= 28; ++i)
        whole = pasteLabel(AccountInstance()->ParameterCell(i), AccountLabels[size_t(i)]) && whole;
    if (!whole)
        SheetCells::tellTooLong(SheetCells::TooLong::Labels);
    return true;
}

bool App::ParameterLabelsCopyIncomeLabels_Action() {
    copyLabels(true);
    return true;
}

bool App::ParameterLabelsPasteIncomeLabels_Action() {
    pasteLabels(true);
    return true;
}

bool App::ParameterLabelsCopyExpenseLabels_Action() {
    copyLabels(false);
    return true;
}

bool App::ParameterLabelsPasteExpenseLabels_Action() {
    pasteLabels(false);
    return true;
}

int App::MajorVersion() const { return Version::Major; }
int App::MinorVersion() const { return Version::Minor; }
int App::BugVersion() const { return Version::Bug; }
QString App::ShortVersion() const { return QString::fromLatin1(Version::ShortText); }
QString App::LongVersion() const { return QString::fromLatin1(Version::LongText); }

BooksLock takeBooksLock() {
    BooksLock lock;
    // When the folder cannot be located, prefsFolder reports why in lock.unlocated and the path
    // stays empty; booksLocked reads an empty path with a Failed result as that case.
    const QString folder = Folders::prefsFolder(&lock.unlocated);
    if (!folder.isEmpty())
        lock.path = folder + u'/' + Settings::LockFileName;
    lock.result = InstanceLock::take(lock.path, &lock.error, &lock.holder);
    return lock;
}

namespace {
// Asks whether to open the books that a copy on another computer has locked; true for Open Anyway.
bool openAnyway(const BooksLock& lock) {
    // The time the holder took the lock, shown in the user's locale.
    const QString since = QLocale().toString(lock.holder.since, QLocale::ShortFormat);
    MsgBox::Dialog dialog;
    dialog.message = QStringLiteral("Domivo may be open on another computer.");
    dialog.explanation =
        (lock.holder.sameName
             ? QStringLiteral("Since %1, your accounts have been locked by Domivo on another computer named \"%2\".")
             : QStringLiteral("Since %1, your accounts have been locked by Domivo on the computer \"%2\"."))
            .arg(since, lock.holder.host) +
        QStringLiteral("\n\nIf Domivo is still open there, quit it there first: two copies working on the same "
                       "accounts overwrite each other's work. If it is not (that computer stopped, was renamed, or "
                       "these files were restored from a backup), choose Open Anyway.");
    dialog.icon = MsgBox::Icon::Caution;
    dialog.actionCaption = QStringLiteral("Open Anyway");
    dialog.cancelCaption = QStringLiteral("Quit");
    dialog.alternateVisible = false;
    // Cancel, the Quit button, is the default, so pressing Return never takes the lock from the
    // other computer.
    dialog.defaultButton = MsgBox::Button::Cancel;
    return MsgBox::showDialog(dialog) == MsgBox::Button::Action;
}

QString whyUnlocated(Folders::Unlocated why) {
    switch (why) {
    case Folders::Unlocated::HomeNotFullPath:
        return QStringLiteral("The home folder is not named by a full path (the environment variable HOME is \"%1\", "
                              "not a path that begins with \"/\").")
            .arg(QString::fromUtf8(qgetenv("HOME")));
    case Folders::Unlocated::HomeNotUtf8:
        return QStringLiteral("The name of the home folder (the environment variable HOME) is not UTF-8 text.");
    case Folders::Unlocated::ConfigHomeNotUtf8:
        return QStringLiteral("The name of the settings folder that the environment variable XDG_CONFIG_HOME gives is "
                              "not UTF-8 text.");
    case Folders::Unlocated::HomeUnset:
    // HomeUnset and No both fall through to the message for a missing home folder.
    case Folders::Unlocated::No:
        break;
    }
    return QStringLiteral("No home folder is set (the environment variable HOME is unset or empty).");
}
} // namespace

bool booksLocked(const BooksLock& lock) {
    // A copy, because the const argument cannot take the result and error of takeOver.
    BooksLock taken = lock;
    if (taken.result == InstanceLock::Result::Elsewhere) {
        if (!openAnyway(taken))
            return false;
        // The takeover's result goes through the same switch: success returns true, and anything
        // else is reported like a first failure.
        taken.result = InstanceLock::takeOver(taken.path, &taken.error);
    }
    QString text, detail;
    switch (taken.result) {
    case InstanceLock::Result::Locked:
        return true;
    case InstanceLock::Result::Held:
    // Elsewhere still arrives here when takeOver itself reports the lock as held elsewhere.
    case InstanceLock::Result::Elsewhere:
        text = QStringLiteral("Domivo is already running.");
        detail = QStringLiteral("Only one copy of Domivo at a time may work on your accounts. Use the copy that is "
                                "open, or quit it and start Domivo again.");
        break;
    case InstanceLock::Result::Failed:
        // An empty path means the preferences folder was not located, so there is no lock file to
        // name in the message.
        if (taken.path.isEmpty()) {
            text = QStringLiteral("Domivo cannot start: the preferences folder cannot be located.");
            detail = whyUnlocated(taken.unlocated) + QStringLiteral(" Domivo keeps your accounts in the preferences "
                                                                    "folder, so it leaves everything as it is.");
            break;
        }
        text = QStringLiteral("Domivo cannot start: it cannot lock its files.");
        detail = QStringLiteral("The lock file \"%1\" cannot be created: %2")
                     .arg(QDir::toNativeSeparators(taken.path), taken.error) +
                 QStringLiteral("\nThe lock keeps a second copy of Domivo from overwriting the work of the first.");
        break;
    }
    // Also for a start from a terminal, where the box may be out of sight.
    std::fprintf(stderr, "%s\n%s\n", qPrintable(text), qPrintable(detail));
    // Every outcome other than Locked ends here with false after the user is told.
    MsgBox::message(text, detail);
    return false;
}

void CreateAppObject() { appObject = std::make_unique<App>(); }

void ReleaseAppObject() { appObject.reset(); }

App* AppInstance() { return appObject.get(); }

void BindAppMenuHandlers() {
    using Handler = bool (App::*)();
    // The names must match the item names that MenuBars.cpp adds; an item whose name is not listed
    // gets no App handler from here.
    static const std::pair<const char*, Handler> bindings[] = {
        {"CheckforUpdateCheckNow", &App::CheckforUpdateCheckNow_Action},
        {"FilePrint", &App::FilePrint_Action},
        {"HelpShowHelp", &App::HelpShowHelp_Action},
        {"AccountsManageAccounts", &App::AccountsManageAccounts_Action},
        {"HelpAbout", &App::HelpAbout_Action},
        {"ParameterLabelsCopyAccountLabels", &App::ParameterLabelsCopyAccountLabels_Action},
        {"ParameterLabelsPasteAccountLabels", &App::ParameterLabelsPasteAccountLabels_Action},
        {"ParameterLabelsCopyIncomeLabels", &App::ParameterLabelsCopyIncomeLabels_Action},
        {"ParameterLabelsPasteIncomeLabels", &App::ParameterLabelsPasteIncomeLabels_Action},
        {"ParameterLabelsCopyExpenseLabels", &App::ParameterLabelsCopyExpenseLabels_Action},
        {"ParameterLabelsPasteExpenseLabels", &App::ParameterLabelsPasteExpenseLabels_Action},
    };
    for (const auto& binding : bindings) {
        const Handler handler = binding.second;
        // The member pointer is captured by value, and AppInstance() is called only when the item
        // fires, so binding may come before the object is created.
        Menus::bindAppHandler(QString::fromLatin1(binding.first), [handler] { return (AppInstance()->*handler)(); });
    }
}
