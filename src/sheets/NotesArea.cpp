#include "sheets/NotesArea.h"

#include "sheets/SheetCells.h"
#include "sheets/SheetLimits.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextDocumentFragment>

#include <limits>

namespace {
// The text a key adds, as QTextEdit takes keys: a line break, or the key's own text unless it is a
// control character or comes with Ctrl (a shortcut).
QString typedText(const QKeyEvent* event) {
    if (event->matches(QKeySequence::InsertParagraphSeparator) || event->matches(QKeySequence::InsertLineSeparator))
        return QStringLiteral("\n");
    const QString text = event->text();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (text.isEmpty() || modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier) ||
        text.at(0).category() == QChar::Other_Control)
        return QString();
    return text;
}
} // namespace

NotesArea::NotesArea(QWidget* parent)
    : QTextEdit(parent), m_chars(SheetLimits::NotesChars), m_bytes(3 * qint64(SheetLimits::NotesChars)) {}

void NotesArea::loadText(const QString& text) {
    m_chars = SheetLimits::allowedChars(text, SheetLimits::NotesChars);
    m_bytes = SheetLimits::allowedBytes(text, SheetLimits::NotesChars);
    setPlainText(text);
}

QString NotesArea::fitting(const QTextCursor& at, const QString& text) const {
    const qsizetype selected = at.selectionEnd() - at.selectionStart();
    const qsizetype kept = document()->characterCount() - 1 - selected;
    qint64 bytes = std::numeric_limits<qint64>::max();
    // Within a third of the bytes allowed in characters, no text can exceed them: only notes read
    // longer than their limit need their bytes counted. The area's positions are those of its text.
    if (3 * qint64(kept + text.size()) > m_bytes) {
        QString plain = toPlainText();
        plain.remove(at.selectionStart(), selected);
        bytes = m_bytes - SheetLimits::utf8Bytes(plain);
    }
    return SheetLimits::cutToFit(text, std::max(m_chars - kept, qsizetype(0)), std::max(bytes, qint64(0)));
}

bool NotesArea::admits(const QTextCursor& at, const QString& text) {
    if (fitting(at, text).size() == text.size())
        return true;
    tellTooLong();
    return false;
}

void NotesArea::tellTooLong() { SheetCells::tellTooLongLater(this, &m_pending, SheetCells::TooLong::Notes); }

void NotesArea::keyPressEvent(QKeyEvent* event) {
    const QString typed = isReadOnly() ? QString() : typedText(event);
    if (!typed.isEmpty() && !admits(textCursor(), typed)) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void NotesArea::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    // What the commit replaces besides the selection is not counted: the check errs on the safe side.
    const QString fitted = isReadOnly() ? commit : fitting(textCursor(), commit);
    if (fitted.size() == commit.size()) {
        QTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(fitted, event->replacementStart(), event->replacementLength());
    QTextEdit::inputMethodEvent(&cut);
    event->setAccepted(cut.isAccepted());
    tellTooLong();
}

QTextDocumentFragment NotesArea::fragmentOf(const QMimeData* source) const {
#if QT_CONFIG(textmarkdownreader)
    const QStringList formats = source->formats();
    if (!formats.isEmpty() && formats.first() == QLatin1String("text/markdown"))
        return QTextDocumentFragment::fromMarkdown(QString::fromUtf8(source->data(QStringLiteral("text/markdown"))));
#endif
    if (acceptRichText() && source->hasFormat(QStringLiteral("application/x-qrichtext")))
        return QTextDocumentFragment::fromHtml(
            QStringLiteral("<meta name=\"qrichtext\" content=\"1\" />") +
                QString::fromUtf8(source->data(QStringLiteral("application/x-qrichtext"))),
            document());
    if (acceptRichText() && source->hasHtml())
        return QTextDocumentFragment::fromHtml(source->html(), document());
    return QTextDocumentFragment::fromPlainText(source->text());
}

// Pasted and dropped data is measured by its plain text, which is what the file keeps. A plain
// text too long is cut without reading the rich text that may come with it (reading megabytes of
// it takes seconds): what is left of it is taken as plain text.
void NotesArea::insertFromMimeData(const QMimeData* source) {
    if (!source || isReadOnly()) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    QTextCursor at = textCursor();
    QString text = source->text();
    QTextDocumentFragment fragment;
    if (text.isEmpty() || fitting(at, text).size() == text.size()) {
        fragment = fragmentOf(source);
        text = fragment.toPlainText();
    }
    const QString fitted = fitting(at, text);
    const bool cut = fitted.size() < text.size();
    if (cut)
        tellTooLong();
    if (cut ? fitted.isEmpty() : fragment.isEmpty())
        return; // nothing to put in
    if (cut)
        at.insertText(fitted);
    else
        at.insertFragment(fragment);
    setTextCursor(at);
    ensureCursorVisible();
}
