#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The sheet data files: TAB-separated UTF-8 text with every byte XOR-ed with the scramble byte,
// kept under <preferences>/Domivo/<account>/.
namespace SheetFiles {

QByteArray scramble(const QByteArray& bytes); // its own inverse

// The plain text of a file's bytes, and the bytes of a plain text. A byte-order mark at the
// start stays in the text, so that a file is written back as it was read.
QString decode(const QByteArray& fileBytes);
QByteArray encode(const QString& plainText);

// The fields of a file's bytes (split at TAB), and the bytes of a file holding these fields: a
// TAB between them, and after the last one too when tabAfterLast.
QStringList parse(const QByteArray& fileBytes);
QByteArray serialize(const QStringList& fields, bool tabAfterLast);

// A field as stored: a TAB would split it in two on the next load, so it becomes a blank.
QString storable(QString text);

// Whether a year label can serve as a file name on its own (not empty, ".", "..", no "/" or NUL).
bool usableFileName(const QString& name);

// "<preferences>/Domivo/<AccountNum>" plus the optional kind folder, each created when
// missing. Empty, with the reason in *error, when a folder cannot be created.
QString accountFolder(const QString& kindFolder, QString* error);

// The most that a sheet file may hold: a full ledger is a few kilobytes, and this leaves room for
// long labels and notes. A sheet whose contents would exceed it is not saved, so that every file
// written can be read again.
inline constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;

// Reading and writing one sheet file.
enum class Load { Loaded, Missing, Failed };
Load load(const QString& path, QStringList* fields, QString* error);
bool save(const QString& path, const QStringList& fields, bool tabAfterLast, QString* error);

// Tells the user that an existing data file cannot be read and will be left as it is.
void reportUnreadable(const QString& path, const QString& error);

} // namespace SheetFiles
