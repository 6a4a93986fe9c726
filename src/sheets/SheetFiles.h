#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "sheets/SheetLimits.h"

#include <optional>

class QWidget;

// The sheet data files: TAB-separated UTF-8 text with every byte XOR-ed with the scramble byte,
// kept under <preferences>/Domivo/<account>/.
namespace SheetFiles {

QByteArray scramble(const QByteArray& bytes); // its own inverse

// The plain text of a file's bytes, and the bytes of a plain text. A byte-order mark at the
// start stays in the text, so that a file is written back as it was read. Bytes that are not
// UTF-8 once unscrambled give no text: shown, they would become replacement characters, which
// the next save would write in place of the bytes that were there.
std::optional<QString> decode(const QByteArray& fileBytes);
QByteArray encode(const QString& plainText);

// The fields of a file's bytes (split at TAB), none when they are no text, and the bytes of a
// file holding these fields: a TAB between them, and after the last one too when tabAfterLast.
std::optional<QStringList> parse(const QByteArray& fileBytes);
QByteArray serialize(const QStringList& fields, bool tabAfterLast);

// A field as stored: a TAB would split it in two on the next load, so it becomes a blank.
QString storable(QString text);

// Whether a year label can serve as a file name on its own (not empty, ".", "..", no "/" or NUL,
// and not of the form of a save's replacement, "<name>.domivo-save-" and six letters or digits).
bool usableFileName(const QString& name);

// "<preferences>/Domivo/<AccountNum>" plus the optional kind folder, each created when
// missing. Empty, with the reason in *error, when a folder cannot be created.
QString accountFolder(const QString& kindFolder, QString* error);

// The most that a sheet file may hold, 4.5 MiB: a full ledger is a few kilobytes. A file of up to
// 4 MiB is always read, and written back after any edit its sheet accepts: its texts may grow to
// their limits (SheetLimits), which takes at most 471,058 bytes more. A file read is also one that
// can be written back; a sheet whose contents would exceed this is not saved, so that every file
// written can be read again.
inline constexpr qint64 MaxFileBytes = 4718592;

// Reading and writing one sheet file. Failed: the file exists but cannot be read, holds no UTF-8
// text, or holds more than its sheet could write back after the edits it accepts
// (SheetLimits::mostSaved).
enum class Load { Loaded, Missing, Failed };
Load load(const QString& path, SheetLimits::Sheet sheet, QStringList* fields, QString* error);
bool save(const QString& path, const QStringList& fields, bool tabAfterLast, QString* error);

// Tells the user that a sheet's data file could not be written, and that the file on disk is the
// one of the last save.
void reportNotSaved(const QString& path, const QString& error);

// Tells the user that an existing data file cannot be read, and that its sheet is read-only and
// will leave the file as it is.
void reportUnreadable(const QString& path, const QString& error);

// A sheet that will not be saved takes no edits, so that nothing typed into it is lost at the
// close: its fields and its notes become read-only, and keep their look.
void takeNoEdits(QWidget* sheet);

} // namespace SheetFiles
