#pragma once

#include <QString>

namespace Folders {
// The user's preferences folder (~/.config); empty when it cannot be located.
QString prefsFolder();
// The user's Documents folder; empty when it cannot be located.
QString documentsFolder();
// Creates each missing folder of base/names... in turn; returns the full path, or an empty
// string (with the reason in *error) when one of them cannot be created.
QString ensureFolders(const QString& base, const QStringList& names, QString* error);
} // namespace Folders
