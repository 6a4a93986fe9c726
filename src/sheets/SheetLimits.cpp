#include "sheets/SheetLimits.h"

#include "platform/Convert.h"
#include "sheets/LedgerTotals.h"

namespace SheetLimits {
namespace {
// The bytes of the code unit at i (a pair of surrogates is one character of 4 bytes, given to its
// first unit; a lone surrogate is saved as a replacement character).
int unitBytes(QStringView text, qsizetype i) {
    const char16_t c = text[i].unicode();
    if (c < 0x80)
        return 1;
    if (c < 0x800)
        return 2;
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return 4;
    if (QChar::isLowSurrogate(c) && i > 0 && text[i - 1].isHighSurrogate())
        return 0;
    return 3;
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The longest text a total can show: a 32-bit integer with its sign, "-2147483648".
constexpr qint64 LongestTotal = 11;
} // namespace

qint64 utf8Bytes(QStringView text) {
    qint64 bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes += unitBytes(text, i);
    return bytes;
}

qint64 allowedBytes(const QString& loaded, qsizetype limit) { return std::max(3 * qint64(limit), utf8Bytes(loaded)); }

QString cutToFit(const QString& text, qsizetype chars, qint64 bytes) {
    qsizetype end = 0;
    qint64 used = 0;
    while (end < text.size()) {
        const qsizetype units = unitBytes(text, end) == 4 ? 2 : 1;
        const int more = unitBytes(text, end);
        if (end + units > chars || used + more > bytes)
            break;
        end += units;
        used += more;
    }
    return text.left(end);
}

qint64 mostSaved(Sheet sheet, const QStringList& fields) {
    qint64 bytes = 0;
    if (sheet == Sheet::Ledger) {
        using namespace LedgerTotals;
        // An amount is what the file gave it, or once edited at most six digits and what the file
        // gave it besides digits.
        for (int n = 1; n <= Amounts; ++n) {
            const QString read = Convert::field(fields, n);
            QString kept = read;
            kept.removeIf(isDigit);
            bytes += std::max(utf8Bytes(read), utf8Bytes(kept) + 6);
        }
        for (int r = 1; r <= Rows; ++r)
            bytes += allowedBytes(Convert::field(fields, Amounts + r), FieldChars);
        bytes += (Months + 1) * LongestTotal; // recomputed, whatever the file held
        return bytes + FieldCount - 1;        // a TAB between fields
    }
    constexpr int Data = 28, Notes = 29, Labels = 29;
    for (int k = 1; k <= Data; ++k)
        bytes += allowedBytes(Convert::field(fields, k), FieldChars);
    bytes += allowedBytes(Convert::field(fields, Notes), NotesChars);
    for (int j = 1; j <= Labels; ++j)
        bytes += allowedBytes(Convert::field(fields, Notes + j), FieldChars);
    return bytes + Data + 1 + Labels; // a TAB after every field
}

} // namespace SheetLimits
