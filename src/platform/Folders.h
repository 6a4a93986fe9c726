#pragma once

#include <QString>

namespace Folders {
// The user's preferences folder (~/.config); empty when it cannot be located.
QString prefsFolder();
// The user's Documents folder; empty when it cannot be located.
QString documentsFolder();
// Who may enter the folders that ensureFolders makes: the usual permissions (the umask's), or
// only their owner (mode 0700 whatever the umask, or 2700 inside a setgid folder; an existing
// folder of the chain loses the permissions of group and others, and keeps the rest). A link to
// a folder in the chain is followed and left as it is, and so is where it leads.
enum class Access { Usual, OwnerOnly };
// Creates each missing folder of base/names... in turn; returns the full path, or an empty
// string (with the reason in *error) when one of them cannot be created. base itself is never
// changed.
QString ensureFolders(const QString& base, const QStringList& names, QString* error, Access access);
} // namespace Folders
