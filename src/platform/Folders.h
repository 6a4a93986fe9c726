#pragma once

#include <QString>

namespace Folders {
// Why the user's folders cannot be located, judged from the bytes of the environment.
enum class Unlocated {
    No,                // located
    HomeUnset,         // HOME is unset or empty
    HomeNotFullPath,   // HOME does not begin with "/"
    HomeNotUtf8,       // the home folder's name is not UTF-8
    ConfigHomeNotUtf8, // XDG_CONFIG_HOME names a full path that is not UTF-8
};
// The user's preferences folder: XDG_CONFIG_HOME when it names a full path, else ~/.config;
// made when missing. Empty, with the reason in *why, when it cannot be located: then nothing
// is made.
QString prefsFolder(Unlocated* why = nullptr);
// The user's Documents folder; empty when it cannot be located (HOME as for prefsFolder).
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
