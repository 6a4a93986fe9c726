#pragma once

#include <QSyntaxHighlighter>
#include <QTextCursor>

#include <functional>

class QAction;
class QMenu;
class QTextEdit;

// Spell checking of a multi-line text area: misspelled words get a red wavy underline, and the
// area's context menu starts with the dictionary's suggestions for the word it was opened on.
// The dictionary is loaded when the first word needs checking.
class SpellCheck : public QSyntaxHighlighter {
    Q_OBJECT
public:
    // Turns spell checking on for the area; the checker is a child of the area.
    static SpellCheck* attach(QTextEdit* area);

    // The context menu for a click at pos (viewport coordinates), or at the text cursor: the
    // suggestions for a misspelled word there, then the area's standard entries. The caller owns it.
    QMenu* contextMenu(QPoint pos, bool atTextCursor);

    static QTextCharFormat misspelledFormat();

    // Asked before a suggestion replaces a word: false keeps the word (the area may hold no more).
    void setReplacementCheck(std::function<bool(const QTextCursor& word, const QString& replacement)> check) {
        m_mayReplace = std::move(check);
    }

protected:
    void highlightBlock(const QString& text) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SpellCheck(QTextEdit* area);
    void replaceWord(QAction* chosen);

    QTextEdit* m_area;
    QTextCursor m_word; // the word that the open context menu's suggestions replace
    QString m_misspelled;
    std::function<bool(const QTextCursor&, const QString&)> m_mayReplace;
};
