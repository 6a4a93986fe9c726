/*
 * Underlines misspelled words block by block and puts spelling suggestions at the top of the text
 * area's context menu. highlightBlock keeps each block's last checked text and marks in its user
 * data, so recheck looks up only the words around an edit. Both the area and its viewport are
 * filtered for context-menu events, and contextMenu builds the menu for the word under the click.
 * It stores that word's cursor and text in m_word and m_misspelled, which replaceWord then checks
 * against before it inserts the chosen suggestion.
 */
#include "platform/SpellCheck.h"

#include "platform/Speller.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

#include <algorithm>

namespace {
// A block's text as last checked and its misspelled words. A keystroke in a long paragraph then
// rechecks only the words around the change; the marks before and after it are kept (shifted).
struct BlockMarks : QTextBlockUserData {
    QString text;
    QList<Speller::Word> marks;
};

// The marks of text, given the text and marks of the block's previous check.
QList<Speller::Word> recheck(const BlockMarks& before, const QString& text) {
    const QString& old = before.text;
    const qsizetype common = std::min(old.size(), text.size());
    // The suffix is compared over at most common - prefix characters, so prefix and suffix never
    // overlap. For example, with old "the cat" and text "the cart", prefix is 6 and suffix is 1.
    // from widens back to 4 and to widens from 7 to 8, giving shift 1.
    const qsizetype prefix = std::mismatch(text.begin(), text.begin() + common, old.begin()).first - text.begin();
    const qsizetype suffix =
        std::mismatch(text.rbegin(), text.rbegin() + (common - prefix), old.rbegin()).first - text.rbegin();
    // The changed part, widened to whole words.
    qsizetype from = prefix;
    while (from > 0 && Speller::isWordCharacter(text[from - 1]))
        --from;
    qsizetype to = text.size() - suffix;
    while (to < text.size() && Speller::isWordCharacter(text[to]))
        ++to;
    const qsizetype shift = text.size() - old.size();

    QList<Speller::Word> marks;
    // Marks ending at or before from lie where both texts agree, so their positions hold
    // unchanged.
    for (const Speller::Word& mark : before.marks)
        if (mark.start + mark.length <= from)
            marks.append(mark);
    const QList<Speller::Word> words = Speller::words(text, from, to);
    if (!words.isEmpty()) {
        Speller& speller = Speller::instance();
        for (const Speller::Word& word : words)
            if (!speller.isCorrect(text.mid(word.start, word.length)))
                marks.append(word);
    }
    // mark.start is still an old position and is compared with to in old coordinates. In the
    // example, marks from old position 7 onwards move by 1.
    for (const Speller::Word& mark : before.marks)
        if (mark.start >= to - shift)
            marks.append({mark.start + shift, mark.length});
    return marks;
}
} // namespace

SpellCheck* SpellCheck::attach(QTextEdit* area) { return new SpellCheck(area); }

SpellCheck::SpellCheck(QTextEdit* area) : QSyntaxHighlighter(area->document()), m_area(area) {
    setParent(area);
    area->installEventFilter(this);
    area->viewport()->installEventFilter(this);
}

QTextCharFormat SpellCheck::misspelledFormat() {
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    format.setUnderlineColor(Qt::red);
    return format;
}

void SpellCheck::highlightBlock(const QString& text) {
    // A block seen for the first time gets an empty cache, so recheck finds no common part and
    // checks the whole block.
    auto* cache = static_cast<BlockMarks*>(currentBlockUserData());
    if (!cache) {
        cache = new BlockMarks;
        setCurrentBlockUserData(cache);
    }
    cache->marks = recheck(*cache, text);
    cache->text = text;
    const QTextCharFormat format = misspelledFormat();
    for (const Speller::Word& mark : std::as_const(cache->marks))
        setFormat(int(mark.start), int(mark.length), format);
}

bool SpellCheck::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ContextMenu)
        return false;
    auto* request = static_cast<QContextMenuEvent*>(event);
    // An event sent to the area carries area coordinates; contextMenu expects viewport
    // coordinates.
    const QPoint pos = watched == m_area ? m_area->viewport()->mapFrom(m_area, request->pos()) : request->pos();
    QMenu* menu = contextMenu(pos, request->reason() == QContextMenuEvent::Keyboard);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(request->globalPos());
    // Accepting the event keeps the area from showing its own menu as well.
    return true;
}

QMenu* SpellCheck::contextMenu(QPoint pos, bool atTextCursor) {
    // createStandardContextMenu takes a document position, which is the viewport point plus the
    // scroll offsets.
    const QPoint documentPos =
        pos + QPoint(m_area->horizontalScrollBar()->value(), m_area->verticalScrollBar()->value());
    QMenu* menu = m_area->createStandardContextMenu(documentPos);

    const QTextCursor at = atTextCursor ? m_area->textCursor() : m_area->cursorForPosition(pos);
    const QString text = at.block().text();
    const qsizetype offset = at.positionInBlock();
    qsizetype from = offset, to = offset;
    while (from > 0 && Speller::isWordCharacter(text[from - 1]))
        --from;
    while (to < text.size() && Speller::isWordCharacter(text[to]))
        ++to;
    const QList<Speller::Word> words = Speller::words(text, from, to);
    // No suggestions are added when the point is on no word, such as on spaces or a word with
    // digits.
    if (words.size() != 1)
        return menu;
    const QString word = text.mid(words[0].start, words[0].length);
    Speller& speller = Speller::instance();
    if (speller.isCorrect(word))
        return menu;
    const QStringList suggestions = speller.suggestions(word);
    if (suggestions.isEmpty())
        return menu;

    m_misspelled = word;
    // Kept as a selection so that replaceWord can tell whether the word has changed since the menu
    // opened.
    m_word = QTextCursor(at.block());
    m_word.setPosition(at.block().position() + int(words[0].start));
    m_word.setPosition(at.block().position() + int(words[0].start + words[0].length), QTextCursor::KeepAnchor);
    QAction* first = menu->actions().value(0);
    for (const QString& suggestion : suggestions) {
        // The shown text doubles '&' so it is not taken as a mnemonic, while the data keeps the
        // suggestion as it is.
        auto* action = new QAction(QString(suggestion).replace(u'&', QStringLiteral("&&")), menu);
        action->setData(suggestion);
        menu->insertAction(first, action);
        connect(action, &QAction::triggered, this, [this, action] { replaceWord(action); });
    }
    menu->insertSeparator(first);
    return menu;
}

void SpellCheck::replaceWord(QAction* chosen) {
    // Only the word the menu was opened on, as it stood then.
    if (m_word.isNull() || m_word.selectedText() != m_misspelled)
        return;
    if (m_mayReplace && !m_mayReplace(m_word, chosen->data().toString()))
        return;
    // One edit, so that one undo brings the misspelled word back.
    m_word.beginEditBlock();
    m_word.insertText(chosen->data().toString());
    m_word.endEditBlock();
    // Cleared, so a second trigger of the same menu changes nothing.
    m_word = QTextCursor();
}
