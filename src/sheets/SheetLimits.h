#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>

// How long typing, pasting and dropping may make the texts of a sheet, and what that means for the
// size of its data file. A text that a file brings longer than its limit is kept whole: edits may
// shorten it and lengthen it again, but never beyond what the file gave, in characters and in
// bytes. So each text has an allowance fixed when the sheet opens, and what a sheet can write back
// is known from the file it read.
namespace SheetLimits {

// Characters (UTF-16 code units, so an emoji counts as two) that edits may bring into one text.
inline constexpr qsizetype FieldChars = 1000;   // a label, a one-line field of the Account Info sheet
inline constexpr qsizetype NotesChars = 100000; // the notes

// The bytes of UTF-8 that a text is saved in: at most 3 for each code unit.
qint64 utf8Bytes(QStringView text);

// What edits may make of a text that starts as `loaded`: at most this many characters...
inline qsizetype allowedChars(const QString& loaded, qsizetype limit) { return std::max(limit, loaded.size()); }
// ...and at most this many bytes.
qint64 allowedBytes(const QString& loaded, qsizetype limit);

// The longest start of text within both allowances that is left; a character made of two code
// units is never split.
QString cutToFit(const QString& text, qsizetype chars, qint64 bytes);

enum class Sheet { Ledger, Account };
// The most that a sheet opened with these fields of its file writes back, whatever edits it
// accepts: every text grown to its allowance, the totals at their longest, every separator.
qint64 mostSaved(Sheet sheet, const QStringList& fields);

} // namespace SheetLimits
