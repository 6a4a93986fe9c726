#pragma once

#include "platform/AppWindow.h"

#include <array>

class NotesArea;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

// The Account Info sheet: 29 editable labels, 28 data fields and the notes of the active account.
class Account : public AppWindow {
    Q_OBJECT
public:
    Account();

    QPushButton* Screenshot() const { return m_screenshot; }
    QTextEdit* TextArea1() const;
    // Data fields 0 to 27 and labels 0 to 28; nullptr for any other number.
    QLineEdit* TextField1(int index) const;
    QLineEdit* ParameterCell(int index) const;
    QLabel* Label1() const { return m_warning; }

    void Screenshot_Action();
    void MakeScreenshotNow();
    void getAccountData();
    void saveAccountData();
    void saveNow() override;

    static const std::array<const char*, 29> DefaultLabels;

protected:
    void Layout() override;
    void CreateControls() override;
    void Event_Open() override;
    void Event_Close() override;

private:
    QString dataFile(QString* error);

    std::array<QLineEdit*, 29> m_labels{};
    std::array<QLineEdit*, 28> m_fields{};
    NotesArea* m_notes = nullptr;
    QLabel* m_warning = nullptr;
    QPushButton* m_screenshot = nullptr;
    bool m_keepFile = false; // the file could not be read: never overwrite it
    // The notes as the file gave them, and as the notes area then showed them.
    QString m_loadedNotes, m_loadedNotesShown;
};

Account* AccountInstance();
