#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>

// The one set of text/number conversions that every part of the program uses.
namespace Convert {

// The decimal number that the text begins with (leading blanks skipped), else 0.
double Val(QStringView text);

// Double to 32-bit integer without undefined behaviour: truncates toward zero,
// clamps out-of-range values and maps NaN to 0.
int32_t toInt32(double value);

// Val() followed by toInt32().
inline int32_t ValInt32(QStringView text) { return toInt32(Val(text)); }

// Decimal digits without leading zeros, a minus sign before a negative number.
QString Str(qint64 value);

// Field k (counted from 1) of a TAB-separated text; a field beyond the last gives "".
QString field(const QStringList& fields, int k);
QStringList splitFields(const QString& text);

} // namespace Convert
