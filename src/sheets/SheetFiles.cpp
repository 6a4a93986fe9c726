#include "sheets/SheetFiles.h"

#include "core/Globals.h"
#include "core/Settings.h"
#include "platform/Convert.h"
#include "platform/Folders.h"
#include "platform/MsgBox.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringDecoder>
#include <QTextEdit>

namespace SheetFiles {

QByteArray scramble(const QByteArray& bytes) {
    QByteArray out = bytes;
    for (char& c : out)
        c = char(static_cast<unsigned char>(c) ^ Settings::ScrambleByte);
    return out;
}

std::optional<QString> decode(const QByteArray& fileBytes) {
    // QString::fromUtf8 would drop a leading byte-order mark, and the next save would lose it.
    // Stateless: a sequence cut off at the end is an error too, not kept for more bytes.
    QStringDecoder toText(QStringDecoder::Utf8,
                          QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    QString text = toText(scramble(fileBytes));
    if (toText.hasError())
        return std::nullopt;
    return text;
}

QByteArray encode(const QString& plainText) { return scramble(plainText.toUtf8()); }

QString storable(QString text) {
    text.replace(u'\t', u' ');
    return text;
}

bool usableFileName(const QString& name) {
    // A name of the form that saves give their replacements would be taken for what a save cut
    // short left behind, and removed when the file beside it is saved.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/') &&
           !name.contains(QChar(0)) && !SafeFile::isSaveLeftoverName(QFile::encodeName(name));
}

QString accountFolder(const QString& kindFolder, QString* error) {
    QStringList chain{QStringLiteral("Domivo"), Convert::Str(AccountNum)};
    if (!kindFolder.isEmpty())
        chain << kindFolder;
    return Folders::ensureFolders(Folders::prefsFolder(), chain, error, Folders::Access::OwnerOnly);
}

QString fileOfRefusedLabel(const QString& kindFolder, const QString& label) {
    // Only a label that is one name could have named a file beside the sheet's own; one with a
    // slash would lead elsewhere, to a file that no save of this folder removes.
    if (!SafeFile::isSaveLeftoverName(QFile::encodeName(label)) || label.contains(u'/') || label.contains(QChar(0)))
        return QString();
    const QString prefs = Folders::prefsFolder();
    if (prefs.isEmpty())
        return QString();
    const QString path =
        QStringList{prefs, QStringLiteral("Domivo"), Convert::Str(AccountNum), kindFolder, label}.join(u'/');
    return QFileInfo(path).isFile() ? path : QString();
}

Load load(const QString& path, SheetLimits::Sheet sheet, QStringList* fields, QString* error) {
    QByteArray bytes;
    switch (SafeFile::read(path, &bytes, error, MaxFileBytes)) {
    case SafeFile::ReadResult::Missing:
        return Load::Missing;
    case SafeFile::ReadResult::Failed:
        return Load::Failed;
    case SafeFile::ReadResult::Ok:
        break;
    }
    std::optional<QStringList> parsed = parse(bytes);
    if (!parsed) {
        if (error)
            *error = QStringLiteral("It is not the UTF-8 text that Domivo writes.");
        return Load::Failed;
    }
    *fields = std::move(*parsed);
    if (const qint64 most = SheetLimits::mostSaved(sheet, *fields); most > MaxFileBytes) {
        if (error)
            *error = QStringLiteral("It is too large for this sheet: with room for its texts to grow to their "
                                    "limits, it would take %1 bytes, more than the %2 bytes that a data file may hold.")
                         .arg(most)
                         .arg(MaxFileBytes);
        return Load::Failed;
    }
    return Load::Loaded;
}

std::optional<QStringList> parse(const QByteArray& fileBytes) {
    const std::optional<QString> text = decode(fileBytes);
    if (!text)
        return std::nullopt;
    return Convert::splitFields(*text);
}

QByteArray serialize(const QStringList& fields, bool tabAfterLast) {
    QString text;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        text += storable(fields.at(i));
        if (tabAfterLast || i + 1 < fields.size())
            text += u'\t';
    }
    return encode(text);
}

bool save(const QString& path, const QStringList& fields, bool tabAfterLast, QString* error) {
    const QByteArray bytes = serialize(fields, tabAfterLast);
    if (bytes.size() > MaxFileBytes) {
        if (error)
            *error = QStringLiteral("The sheet holds %1 bytes, more than the %2 bytes that a data file may hold.")
                         .arg(bytes.size())
                         .arg(MaxFileBytes);
        return false;
    }
    // A year label of a replacement's form names no sheet file (usableFileName), but a file of that
    // name may hold a sheet of the user's from before: the clean-up of leftovers beside this file
    // leaves it.
    QStringList yearLabels;
    for (int k = 1; k <= 5; ++k)
        yearLabels << YearLabel(k);
    return SafeFile::write(path, bytes, error, yearLabels);
}

void reportNotSaved(const QString& path, const QString& error) {
    MsgBox::saveFailed(
        QStringLiteral("File could not be created!"),
        QStringLiteral("%1\n%2\nThe previous file was left as it was.").arg(QDir::toNativeSeparators(path), error));
}

void reportUnreadable(const QString& path, const QString& error) {
    MsgBox::message(QStringLiteral("The data file \"%1\" cannot be read.").arg(QDir::toNativeSeparators(path)),
                    error + QStringLiteral("\nThe sheet opens without its contents and is read-only: it will not be "
                                           "saved, so the file stays as it is."));
}

void takeNoEdits(QWidget* sheet) {
    for (QLineEdit* field : sheet->findChildren<QLineEdit*>())
        field->setReadOnly(true);
    for (QTextEdit* area : sheet->findChildren<QTextEdit*>())
        area->setReadOnly(true);
}

} // namespace SheetFiles
