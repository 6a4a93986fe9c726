#pragma once

#include "platform/AppWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The password gate, the first window the user meets.
class PasswordWindow : public AppWindow {
    Q_OBJECT
public:
    PasswordWindow();

    QLabel* StaticText1() const { return m_caption; }
    QLineEdit* ThisPassword() const { return m_password; }
    QPushButton* Enter() const { return m_enter; }
    QLabel* StaticText2() const { return m_hint; }

    void ThisPassword_TextChange();
    void ThisPassword_Open();
    void Enter_Action();
    void Enter_Open();
    bool HelpShowHelp_Action();

    bool menuHandler(const QString& itemName) override;

protected:
    void Layout() override;
    void CreateControls() override;
    void openControls() override;
    void Event_Open() override;
    void Event_Close() override;

private:
    void ThisPassword_ReturnPressed();

    QLabel* m_caption = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_enter = nullptr;
    QLabel* m_hint = nullptr;
};

PasswordWindow* PasswordWindowInstance();

// Compares EnteredPassword with the password file, or offers to adopt it when there is none.
void checkPassword();
// Stores EnteredPassword as the password and shows the Control Window.
void savePassword();
