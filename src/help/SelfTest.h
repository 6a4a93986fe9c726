/*
 * Declares the version window whose button opens the Update window; SelfTestInstance returns the
 * open one, or creates and opens it.
 */
#pragma once

#include "platform/AppWindow.h"

class QLabel;
class QPushButton;

// Shows the running version and starts the update check.
class selfTest : public AppWindow {
    Q_OBJECT
public:
    selfTest();

    QLabel* Label1() const { return m_label1; }
    QLabel* Label2() const { return m_label2; }
    QPushButton* PushButton1() const { return m_button; }

    // Sets Label2 to the long version; openControls runs it before the window shows.
    void Label2_Open();
    void PushButton1_Action();

protected:
    void Layout() override;
    void CreateControls() override;
    void openControls() override;

private:
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    QPushButton* m_button = nullptr;
};

selfTest* SelfTestInstance();
