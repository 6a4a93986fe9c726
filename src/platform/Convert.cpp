/*
 * Reads the number at the start of a text without using the C library's locale, and turns doubles
 * into 32-bit integers safely. It also splits tab-separated text into fields and picks a field
 * counted from 1.
 */
#include "platform/Convert.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace Convert {

double Val(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const qsizetype digitsStart = i;
    while (i < n && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    qsizetype mantissaDigits = i - digitsStart;
    // The point is taken only when a digit stands on at least one side of it, so "." or "-." gives
    // 0.
    if (i < n && text[i] == u'.') {
        qsizetype j = i + 1;
        while (j < n && text[j] >= u'0' && text[j] <= u'9')
            ++j;
        mantissaDigits += j - i - 1;
        if (mantissaDigits > 0)
            i = j;
    }
    if (mantissaDigits == 0)
        return 0.0;
    // An exponent is taken only when at least one digit follows it, so the "e" in "2e" or "2e+" is
    // left unread.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        const qsizetype expStart = j;
        while (j < n && text[j] >= u'0' && text[j] <= u'9')
            ++j;
        if (j > expStart)
            i = j;
    }
    // Fast path for the common case: a short run of plain digits.
    if (i - digitsStart <= 15 && mantissaDigits == i - digitsStart) {
        // The span holds only digits here, and fifteen digits stay below 2^53, so the sum is
        // exact: " -42x" gives v = 42, then -42.
        double v = 0;
        for (qsizetype k = digitsStart; k < i; ++k)
            v = v * 10 + (text[k].unicode() - u'0');
        return text[start] == u'-' ? -v : v;
    }
    // Not strtod: the application object switches the C library to the user's locale, where the
    // decimal point may be a comma.
    return QLocale::c().toDouble(text.mid(start, i - start));
}

int32_t toInt32(double value) {
    // NaN goes first because every comparison with it is false and casting it is undefined; -3.7
    // then truncates to -3.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

QString Str(qint64 value) { return QString::number(value); }

QString field(const QStringList& fields, int k) {
    if (k < 1 || k > fields.size())
        return QString();
    return fields.at(k - 1);
}

QStringList splitFields(const QString& text) { return text.split(u'\t'); }

} // namespace Convert
