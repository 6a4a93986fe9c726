/*
 * Reads values out of the descriptor text by case-insensitive substring search and compares its
 * version with the running one; updateWindow calls these on the fetched page.
 */
#include "help/UpdateDescriptor.h"

#include "platform/Convert.h"

namespace UpdateDescriptor {

QString startTag(const QString& name) { return QStringLiteral("<") + name + QStringLiteral(">"); }

QString endTag(const QString& name) { return QStringLiteral("</") + name + QStringLiteral(">"); }

QString returnValue(const QString& content, const QString& name) {
    const QString start = startTag(name);
    const qsizetype open = content.indexOf(start, 0, Qt::CaseInsensitive);
    if (open < 0)
        return QString();
    // The end tag is looked for only after the start tag: for "<A>x</A>" with name A, open is 0,
    // from is 3 and close is 4, so "x" is returned.
    const qsizetype from = open + start.size();
    const qsizetype close = content.indexOf(endTag(name), from, Qt::CaseInsensitive);
    if (close < 0)
        return QString();
    return content.mid(from, close - from);
}

bool statesVersion(const QString& version) { return !version.trimmed().isEmpty(); }

bool isCurrent(const QString& version, int major, int minor, int bug) {
    const QStringList fields = version.split(u'.');
    return Convert::Val(Convert::field(fields, 1)) == major && Convert::Val(Convert::field(fields, 2)) == minor &&
           Convert::Val(Convert::field(fields, 3)) == bug;
}

// Compared whole, so "Yes" with surrounding blanks does not count as free.
bool isFree(const QString& value) { return value.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0; }

} // namespace UpdateDescriptor
