#pragma once

#include "platform/AppWindow.h"

class QTextEdit;

// The Help window: the help text in an editable, styled text area. Edits are never saved; a
// window opened after a close shows the original text again.
class Help : public AppWindow {
    Q_OBJECT
public:
    Help();

    QTextEdit* TextArea1() const { return m_text; }

    void TextArea1_Open();

protected:
    void Layout() override;
    void CreateControls() override;
    void openControls() override;

private:
    QTextEdit* m_text = nullptr;
};

Help* HelpInstance();
