#pragma once

#include "platform/AppWindow.h"

class QGroupBox;
class QRadioButton;

// The Control Window: a thin strip of eleven radio buttons that open the active account's sheets.
class CP : public AppWindow {
    Q_OBJECT
public:
    CP();

    QGroupBox* GroupBox1() const { return m_group; }
    // RB(1) to RB(11); nullptr for any other number.
    QRadioButton* RB(int k) const;
    QRadioButton* RB1() const { return RB(1); }
    QRadioButton* RB2() const { return RB(2); }
    QRadioButton* RB3() const { return RB(3); }
    QRadioButton* RB4() const { return RB(4); }
    QRadioButton* RB5() const { return RB(5); }
    QRadioButton* RB6() const { return RB(6); }
    QRadioButton* RB7() const { return RB(7); }
    QRadioButton* RB8() const { return RB(8); }
    QRadioButton* RB9() const { return RB(9); }
    QRadioButton* RB10() const { return RB(10); }
    QRadioButton* RB11() const { return RB(11); }

    // Deselects button k without running its action.
    void clearButton(int k);
    // "Account " + N + " Control Window".
    static QString titleFor(int32_t account);
    // "Inc. " / "Exp. " + the last two characters of a year label.
    static QString caption(const QString& prefix, const QString& yearLabel);

    void RB1_Action();
    void RB2_Action();
    void RB3_Action();
    void RB4_Action();
    void RB5_Action();
    void RB6_Action();
    void RB7_Action();
    void RB8_Action();
    void RB9_Action();
    void RB10_Action();
    void RB11_Action();
    // Writes the main data file, as the close does.
    void saveNow() override;

protected:
    void Layout() override;
    void CreateControls() override;
    void Event_Open() override;
    void Event_Close() override;
    bool focusNextPrevChild(bool next) override;

private:
    void openLedger(bool income, int year);
    void placeButtons();

    QGroupBox* m_group = nullptr;
    QRadioButton* m_buttons[12] = {};
};

CP* CPInstance();
