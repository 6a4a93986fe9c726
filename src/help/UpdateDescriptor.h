#pragma once

#include <QString>

// The version descriptor on the maker's web site: where it lives, how its three values are
// read, and whether the version it names is the running one. The values are found by plain
// text search, so the file needs no particular shape, and nothing in it is interpreted.
namespace UpdateDescriptor {

// Path of the descriptor below the web site's address.
inline const QString Path = QStringLiteral("/Updates/domivo.xml");

// The descriptor is a few lines; anything much larger is not one and is refused unread.
inline constexpr qint64 MaxSize = 64 * 1024;

// How much of an answer the HTTP client holds ahead of the reader; with MaxSize it bounds what a
// check ever takes in, whatever the server sends.
inline constexpr qint64 ReadBufferSize = 16 * 1024;

// "<" + name + ">" and "</" + name + ">".
QString startTag(const QString& name);
QString endTag(const QString& name);

// The text between the first start tag of the element and the first end tag behind it, both
// found without regard to case; empty when either is missing. Taken unchanged.
QString returnValue(const QString& content, const QString& name);

// Whether the CurrentVersion element's value names a version at all: an empty value, or one of
// blanks only, names none.
bool statesVersion(const QString& version);

// True when the first three "."-separated fields of version, each read as the number it begins
// with (0 when none), equal major, minor and bug. Later fields are ignored; a missing one is 0.
bool isCurrent(const QString& version, int major, int minor, int bug);

// The Free element's value means a free upgrade only when it is "Yes" in any case.
bool isFree(const QString& value);

} // namespace UpdateDescriptor
