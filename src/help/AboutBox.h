#pragma once

#include "platform/AppWindow.h"

class QLabel;
class QPushButton;

// The About box: product name, running version, credits, and buttons that open the maker's
// mail address and web site in the system's default programs.
class AboutBox : public AppWindow {
    Q_OBJECT
public:
    AboutBox();

    QPushButton* PushButton1() const { return m_email; }
    QPushButton* PushButton2() const { return m_web; }
    QLabel* Label2() const { return m_credits; }
    QLabel* Label1() const { return m_name; }
    QLabel* Label3() const { return m_versionCaption; }
    QLabel* Label4() const { return m_version; }

    void PushButton1_Action();
    void PushButton2_Action();
    void Label4_Open();

    // The credits: five CR-separated lines, the third one empty.
    static QString creditsText();

protected:
    void Layout() override;
    void CreateControls() override;
    void openControls() override;

private:
    QPushButton* m_email = nullptr;
    QPushButton* m_web = nullptr;
    QLabel* m_credits = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_versionCaption = nullptr;
    QLabel* m_version = nullptr;
};

AboutBox* AboutBoxInstance();
