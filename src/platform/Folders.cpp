#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <sys/stat.h>

namespace Folders {

namespace {
// Qt reads HOME and XDG_CONFIG_HOME as UTF-8, and other bytes come out as replacement characters:
// a folder made from that text would carry a name that was never there. So a path holding one
// is used only when the folder it names there exists already.
QString located(const QString& path) {
    const qsizetype last = path.lastIndexOf(QChar::ReplacementCharacter);
    if (last < 0)
        return path;
    const qsizetype end = path.indexOf(u'/', last);
    return QFileInfo(end < 0 ? path : path.left(end)).isDir() ? path : QString();
}
} // namespace

QString prefsFolder() {
    // A fresh account may not have ~/.config yet; the program's files belong there all the same.
    const QString path = located(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    if (!path.isEmpty() && !QFileInfo(path).isDir())
        QDir().mkpath(path);
    return path;
}

QString documentsFolder() { return located(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)); }

namespace {
// An existing folder keeps its owner's bits, so one the user made read-only stays so. One that
// cannot be changed (another owner's) is used as it is.
void restrictToOwner(const QByteArray& name) {
    struct stat info {};
    if (::stat(name.constData(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::chmod(name.constData(), info.st_mode & S_IRWXU);
}
} // namespace

QString ensureFolders(const QString& base, const QStringList& names, QString* error, Access access) {
    if (base.isEmpty()) {
        if (error)
            *error = QStringLiteral("The folder cannot be located.");
        return QString();
    }
    QString path = base;
    QStringList chain{QString()};
    chain += names;
    for (const QString& name : chain) {
        if (!name.isEmpty())
            path += u'/' + name;
        // The base folder is the user's own: made when missing, never changed.
        const bool restrict = access == Access::OwnerOnly && !name.isEmpty();
        const QByteArray native = QFile::encodeName(path);
        const QFileInfo info(path);
        if (info.isDir()) {
            if (restrict)
                restrictToOwner(native);
            continue;
        }
        if (info.exists() || !(restrict ? ::mkdir(native.constData(), S_IRWXU) == 0 : QDir().mkdir(path))) {
            if (error)
                *error = QStringLiteral("The folder \"%1\" cannot be created.").arg(QDir::toNativeSeparators(path));
            return QString();
        }
        // The umask may have taken bits from the new folder: set them exactly.
        if (restrict)
            ::chmod(native.constData(), S_IRWXU);
    }
    return path;
}

} // namespace Folders
