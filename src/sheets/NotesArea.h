#pragma once

#include <QTextEdit>

class QMimeData;

// The notes of the Account Info sheet: typing, pasting and dropping bring them at most
// SheetLimits::NotesChars characters; what does not fit is left out, and the user is told. Notes
// read longer from the file are kept whole, and edits may bring them back to that length.
class NotesArea : public QTextEdit {
public:
    explicit NotesArea(QWidget* parent);

    // Shows the notes that the file gave; they are kept whole.
    void loadText(const QString& text);

    // Whether putting `text` in place of what `at` selects keeps the notes within what they may
    // hold; when not, the user is told.
    bool admits(const QTextCursor& at, const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // The longest start of text that may take the place of what `at` selects.
    QString fitting(const QTextCursor& at, const QString& text) const;
    // What the area takes from the data, as QTextEdit does.
    QTextDocumentFragment fragmentOf(const QMimeData* source) const;
    void tellTooLong();

    qsizetype m_chars;
    qint64 m_bytes;
    bool m_pending = false;
};
