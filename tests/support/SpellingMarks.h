#pragma once

#include <QStringList>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

// The words that a text area's layout shows with the red spelling underline, block by block.
inline QStringList markedWords(const QTextEdit* area) {
    QStringList out;
    for (QTextBlock block = area->document()->begin(); block.isValid(); block = block.next())
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline &&
                range.format.underlineColor() == QColor(Qt::red))
                out << block.text().mid(range.start, range.length);
    return out;
}
