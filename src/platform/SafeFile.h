#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Every file the program writes goes through here: the new content is written beside the
// old file and renamed into place, so a failed or interrupted write leaves the old file whole.
namespace SafeFile {

// Replaces the file (the user's books, so owner-only whatever the umask): a new file gets mode
// 0600, an existing one loses the permissions of group and others and keeps the rest. A link at
// the path stays, and the file it leads to is replaced with its mode unchanged. The new content
// goes to "<name>.domivo-save-XXXXXX" beside the file first; such files that earlier saves left
// behind when they were cut short are removed, except those named in keep (files of the user's
// that happen to have that form).
bool write(const QString& path, const QByteArray& data, QString* error, const QStringList& keep = {});

// Creates a file that must not exist yet (a new screenshot); never replaces one. On a failed
// write the partial file is removed.
bool createNew(const QString& path, const QByteArray& data, QString* error);

// Takes the permissions of group and others from a regular file of the user's found at the path
// and keeps the rest (the owner's bits, setuid, setgid, sticky). Never through a link: a link at
// the path, and the file it leads to, keep their modes. False, with the reason, when the file
// could not be made owner-only; a missing file, a link or another user's file among them.
bool restrictToOwner(const QString& path, QString* error);

// Whether a file name has the form of a replacement's, "<name>.domivo-save-" and six ASCII
// letters or digits: such a file beside one that is saved counts as left by a save cut short
// and is removed.
bool isSaveLeftoverName(const QByteArray& fileName);

enum class ReadResult { Ok, Missing, Failed };
// Reads a whole regular file of at most maxBytes. Missing: there is no such file. Failed: it
// exists but cannot be read, is no regular file (a folder, a FIFO, a device, a link to one) or
// is larger than maxBytes. Never blocks on a FIFO or a device.
ReadResult read(const QString& path, QByteArray* data, QString* error, qint64 maxBytes);

} // namespace SafeFile
