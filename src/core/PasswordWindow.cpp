#include "core/PasswordWindow.h"

#include "control/CP.h"
#include "control/MenuBars.h"
#include "core/Globals.h"
#include "core/PasswordStore.h"
#include "help/HelpAccess.h"
#include "platform/Menus.h"
#include "platform/MsgBox.h"
#include "platform/SafeFile.h"
#include "platform/Widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

PasswordWindow* PasswordWindowInstance() { return instance<PasswordWindow>(); }

PasswordWindow::PasswordWindow() { setWindowTitle(QStringLiteral("Domivo")); }

void PasswordWindow::Layout() {
    setMenuBarModel(PasswordMenuBarInstance());
    setContentSize(350, 85);
}

void PasswordWindow::CreateControls() {
    m_caption = new QLabel(QStringLiteral("Password:"), content());
    m_caption->setObjectName(QStringLiteral("StaticText1"));
    m_caption->setGeometry(20, 45, 72, 20);
    Widgets::setBold(m_caption);

    m_password = new QLineEdit(content());
    m_password->setObjectName(QStringLiteral("ThisPassword"));
    m_password->setGeometry(94, 45, 144, 22);
    // Letters and digits only, at most twelve; the minimum of eight is enforced by Enter.
    m_password->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,12}")), m_password));
    m_password->setMaxLength(12);
    connect(m_password, &QLineEdit::textChanged, this, &PasswordWindow::ThisPassword_TextChange);
    connect(m_password, &QLineEdit::returnPressed, this, &PasswordWindow::ThisPassword_ReturnPressed);

    m_enter = new QPushButton(QStringLiteral("Enter"), content());
    m_enter->setObjectName(QStringLiteral("Enter"));
    m_enter->setGeometry(250, 45, 80, 20);
    Widgets::setBold(m_enter);
    m_enter->setEnabled(false);
    m_enter->setAutoDefault(false);
    connect(m_enter, &QPushButton::clicked, this, &PasswordWindow::Enter_Action);

    m_hint = new QLabel(QStringLiteral("8 - 12 characters"), content());
    m_hint->setObjectName(QStringLiteral("StaticText2"));
    m_hint->setGeometry(93, 20, 145, 20);
    Widgets::setBold(m_hint);
    m_hint->setAlignment(Qt::AlignCenter);

    setTabOrder(m_password, m_enter);
}

void PasswordWindow::openControls() {
    ThisPassword_Open();
    Enter_Open();
}

void PasswordWindow::ThisPassword_Open() {
    m_password->setEchoMode(QLineEdit::Password);
    m_enter->setEnabled(false);
    m_enter->setDefault(false);
}

void PasswordWindow::Enter_Open() {
    m_password->setText(QString());
    m_password->setFocus();
}

void PasswordWindow::Event_Open() {
    PasswordWindowInstance()->setTop(50);
    PasswordWindowInstance()->setLeft(20);
}

void PasswordWindow::Event_Close() { Quit::quitApplication(); }

void PasswordWindow::ThisPassword_TextChange() {
    const bool enough = m_password->text().size() >= 8;
    m_enter->setEnabled(enough);
    m_enter->setDefault(enough);
}

// Return confirms while Enter is the default button (a main window has no default-button
// handling of its own).
void PasswordWindow::ThisPassword_ReturnPressed() {
    if (m_enter->isDefault() && m_enter->isEnabled())
        m_enter->click();
}

void PasswordWindow::Enter_Action() {
    EnteredPassword = m_password->text();
    checkPassword();
}

bool PasswordWindow::menuHandler(const QString& itemName) {
    if (itemName == QLatin1String("HelpShowHelp"))
        return HelpShowHelp_Action();
    return false;
}

bool PasswordWindow::HelpShowHelp_Action() {
    showHelpWindow();
    return true;
}

namespace {
void refuseAndQuit(const QString& text, const QString& detail = QString()) {
    MsgBox::message(text, detail);
    Quit::quitApplication();
}

void showControlWindowAfterMatch() {
    CP* cp = CPInstance();
    cp->setTop(50);
    cp->setLeft(20);
    PasswordWindowInstance()->hide();
    cp->show();
    cp->raise();
    cp->activateWindow();
}

// The reason given when the preferences folder is missing from its place or its name cannot be read.
QString folderNotFound() { return QStringLiteral("The preferences folder cannot be located."); }

// Writes the current form of EnteredPassword; false (with the reason) when it cannot be stored.
bool storePassword(QString* error) {
    const QString path = PasswordStore::filePath();
    if (path.isEmpty()) {
        *error = folderNotFound();
        return false;
    }
    const QByteArray line = PasswordStore::hash(EnteredPassword);
    if (line.isEmpty()) {
        *error = QStringLiteral("The password could not be hashed.");
        return false;
    }
    return SafeFile::write(path, line + '\n', error);
}
} // namespace

void checkPassword() {
    const QString path = PasswordStore::filePath();
    // A password file copied in or restored from a backup may be readable by others, who could
    // then guess the password from its hash at leisure: it becomes the user's alone before it is
    // read. One that cannot be changed (a link, another user's file) is read as it is.
    if (!path.isEmpty())
        SafeFile::restrictToOwner(path, nullptr);
    QByteArray stored;
    QString error = path.isEmpty() ? folderNotFound() : QString();
    const SafeFile::ReadResult result = path.isEmpty()
                                            ? SafeFile::ReadResult::Failed
                                            : SafeFile::read(path, &stored, &error, PasswordStore::MaxFileBytes);
    if (result == SafeFile::ReadResult::Failed) {
        refuseAndQuit(QStringLiteral("The password file cannot be read.  I must quit."), error);
        return;
    }
    if (result == SafeFile::ReadResult::Missing) {
        if (MsgBox::okCancel(QStringLiteral("I don't see a password on file.  Do you want to use this password?"),
                             MsgBox::Icon::Caution, true))
            savePassword();
        return;
    }
    stored = PasswordStore::storedLine(stored);
    if (!PasswordStore::matches(stored, EnteredPassword)) {
        refuseAndQuit(QStringLiteral("Incorrect password.  I must quit."));
        return;
    }
    if (PasswordStore::formOf(stored) == PasswordStore::Form::Earlier) {
        // Upgrade to the current form; on failure the earlier file stays whole and still works.
        QString ignored;
        storePassword(&ignored);
    }
    showControlWindowAfterMatch();
}

void savePassword() {
    QString error;
    if (!storePassword(&error)) {
        refuseAndQuit(QStringLiteral("The password cannot be stored.  I must quit."), error);
        return;
    }
    CPInstance()->show();
}
