#pragma once

#include "platform/AppWindow.h"

class AccountRows;
class QComboBox;
class QLabel;
class QPushButton;

// Adds accounts and chooses the active one. Opening it closes every open sheet, so that each
// saves under the account still active; closing it makes the chosen account the active one.
class ManageAccounts : public AppWindow {
    Q_OBJECT
public:
    ManageAccounts();

    QLabel* Label1() const { return m_label1; }
    QLabel* AccountNo() const { return m_accountNo; }
    QLabel* Label3() const { return m_label3; }
    QPushButton* AddAccount() const { return m_add; }
    QComboBox* ComboBox1() const { return m_chooser; }
    QLabel* Label4() const { return m_label4; }
    QComboBox* ComboBox2() const { return m_sink; }

    void AccountNo_Open();
    void AddAccount_Action();
    void ComboBox1_Open();
    void ComboBox1_TextChanged();

protected:
    void Layout() override;
    void CreateControls() override;
    void openControls() override;
    void Event_Open() override;
    void Event_Close() override;

private:
    // Closes every open sheet in the fixed order, each saving under the active account.
    static void closeOpenSheets();
    void fillChooser();
    void showCount();

    QLabel* m_label1 = nullptr;
    QLabel* m_accountNo = nullptr;
    QLabel* m_label3 = nullptr;
    QPushButton* m_add = nullptr;
    QComboBox* m_chooser = nullptr;
    AccountRows* m_rows = nullptr;
    QLabel* m_label4 = nullptr;
    QComboBox* m_sink = nullptr;
};

ManageAccounts* ManageAccountsInstance();
