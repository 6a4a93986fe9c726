#pragma once

#include <QString>
#include <QStringList>

// The program's help text: thirteen sections, each a heading line ending with a colon and one
// paragraph line, an empty line between sections. Lines are separated by CR, with no line end
// after the last one.
namespace HelpText {
QString text();
// The thirteen headings in text order, each standing once in the text.
QStringList headings();
// The two warnings shown in bold red, each standing once in the text.
QStringList warnings();
} // namespace HelpText
