/*
 * Shows the help text in a text area and styles it when the window opens. CreateControls fills the
 * area with the plain HelpText::text(), fixed colours and spell checking. openControls runs
 * TextArea1_Open, which finds each heading and each warning in that text and makes it bold blue or
 * bold red. Positions come from toPlainText, so styling relies on the plain text having been set
 * first.
 */
#include "help/Help.h"

#include "control/MenuBars.h"
#include "help/HelpText.h"
#include "platform/SpellCheck.h"
#include "platform/Widgets.h"

#include <QPalette>
#include <QTextCursor>
#include <QTextEdit>

Help* HelpInstance() { return instance<Help>(); }

Help::Help() { setWindowTitle(QStringLiteral("Help")); }

void Help::Layout() {
    setMenuBarModel(HelpMenuBarInstance());
    setContentSize(350, 334);
}

void Help::CreateControls() {
    m_text = new QTextEdit(content());
    m_text->setObjectName(QStringLiteral("TextArea1"));
    m_text->setGeometry(20, 20, 310, 294);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Wrapping at the widget's width, with no horizontal bar, keeps each paragraph, a single long
    // line in the text, readable within the area.
    m_text->setLineWrapMode(QTextEdit::WidgetWidth);
    // Tab moves focus instead of inserting a tab character.
    m_text->setTabChangesFocus(true);
    SpellCheck::attach(m_text);
    // Black on white whatever the theme.
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    m_text->setPalette(palette);
    Widgets::hideSelectionWhileUnfocused(m_text);
    m_text->setPlainText(HelpText::text());
}

void Help::openControls() { TextArea1_Open(); }

void Help::TextArea1_Open() {
    const QString text = m_text->toPlainText();
    auto emphasise = [&](const QString& part, const QColor& colour) {
        // Only the first occurrence is styled, and a part not found in the text is skipped
        // silently.
        const qsizetype at = text.indexOf(part);
        if (at < 0)
            return;
        QTextCursor cursor(m_text->document());
        // The cursor selects from at to at plus the part's length: "Privacy:" found at 200 selects
        // 200 to 208.
        cursor.setPosition(int(at));
        cursor.setPosition(int(at + part.size()), QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setFontWeight(QFont::Bold);
        format.setForeground(colour);
        // Styled through the area's own selection, which the end of the styling then clears.
        m_text->setTextCursor(cursor);
        m_text->mergeCurrentCharFormat(format);
    };
    // Headings are styled first and warnings after them, so red would win wherever the two covered
    // the same characters.
    for (const QString& heading : HelpText::headings())
        emphasise(heading, QColor(0, 0, 255));
    for (const QString& warning : HelpText::warnings())
        emphasise(warning, QColor(255, 0, 0));
    // Nothing selected, the insertion point at the start of the text.
    QTextCursor start(m_text->document());
    m_text->setTextCursor(start);
}
