#pragma once

#include <QByteArray>
#include <QString>

// Every file the program writes goes through here: the new content is written beside the
// old file and renamed into place, so a failed or interrupted write leaves the old file whole.
namespace SafeFile {

bool write(const QString& path, const QByteArray& data, QString* error, bool ownerOnly = false);

// Creates a file that must not exist yet (a new screenshot); never replaces one. On a failed
// write the partial file is removed.
bool createNew(const QString& path, const QByteArray& data, QString* error);

enum class ReadResult { Ok, Missing, Failed };
// Reads a whole file. Missing: there is no such file. Failed: it exists but cannot be read.
ReadResult read(const QString& path, QByteArray* data, QString* error);

} // namespace SafeFile
