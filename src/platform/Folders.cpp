#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringList>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Folders {

namespace {
// Whether the bytes are UTF-8, the encoding Qt reads file names in: other bytes would come out as
// replacement characters, and a folder made from that text would carry a name that was never
// there.
bool isUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

void tell(Unlocated* why, Unlocated reason) {
    if (why)
        *why = reason;
}

// The home folder as HOME names it, or empty (with the reason). Qt takes the root folder for an
// unset or empty HOME, and a relative one from the working folder: the books would end up in
// a place that is nobody's home.
QString homeFolder(Unlocated* why) {
    const QByteArray bytes = qgetenv("HOME");
    const Unlocated reason = bytes.isEmpty()          ? Unlocated::HomeUnset
                             : !bytes.startsWith('/') ? Unlocated::HomeNotFullPath
                             : !isUtf8(bytes)         ? Unlocated::HomeNotUtf8
                                                      : Unlocated::No;
    tell(why, reason);
    return reason == Unlocated::No ? QDir::cleanPath(QString::fromUtf8(bytes)) : QString();
}

// Qt would read a file name from user-dirs.dirs as UTF-8 text too: a path that shows replacement
// characters is used only when the folder it names there exists already.
QString located(const QString& path) {
    const qsizetype last = path.lastIndexOf(QChar::ReplacementCharacter);
    if (last < 0)
        return path;
    const qsizetype end = path.indexOf(u'/', last);
    return QFileInfo(end < 0 ? path : path.left(end)).isDir() ? path : QString();
}
} // namespace

QString prefsFolder(Unlocated* why) {
    const QString home = homeFolder(why);
    if (home.isEmpty())
        return QString();
    QString path;
    // A relative XDG_CONFIG_HOME is to be ignored, as an empty one is; Qt would take it from the
    // working folder.
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    if (config.startsWith('/')) {
        if (!isUtf8(config)) {
            tell(why, Unlocated::ConfigHomeNotUtf8);
            return QString();
        }
        path = QDir::cleanPath(QString::fromUtf8(config));
    } else {
        path = (home == QLatin1String("/") ? QString() : home) + QStringLiteral("/.config");
    }
    // A fresh account may not have ~/.config yet; the program's files belong there all the same.
    if (!QFileInfo(path).isDir())
        QDir().mkpath(path);
    return path;
}

QString documentsFolder() {
    if (homeFolder(nullptr).isEmpty())
        return QString();
    return located(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

namespace {
// Takes the permissions of group and others from a folder found in place, or set by the umask on
// one just made, and gives its owner full access to one just made. The rest stays: the owner's
// bits of an existing folder (one the user made read-only stays so), setgid and sticky. Never
// through a link; a folder that cannot be changed (another owner's) is used as it is.
void restrictToOwner(const QByteArray& name, bool made) {
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        const mode_t mode = (info.st_mode & 07777 & ~mode_t(S_IRWXG | S_IRWXO)) | (made ? S_IRWXU : 0);
        if (mode != (info.st_mode & 07777))
            ::fchmod(fd, mode);
    }
    ::close(fd);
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
        struct stat info {};
        const bool there = ::lstat(native.constData(), &info) == 0;
        if (there && S_ISDIR(info.st_mode)) {
            if (restrict)
                restrictToOwner(native, false);
            continue;
        }
        // A link to a folder is the user's own arrangement (a folder kept elsewhere, perhaps
        // shared): it is followed, and neither it nor where it leads is changed.
        if (there && S_ISLNK(info.st_mode) && QFileInfo(path).isDir())
            continue;
        if (there || !(restrict ? ::mkdir(native.constData(), S_IRWXU) == 0 : QDir().mkdir(path))) {
            if (error)
                *error = QStringLiteral("The folder \"%1\" cannot be created.").arg(QDir::toNativeSeparators(path));
            return QString();
        }
        // The umask may have taken bits from the new folder.
        if (restrict)
            restrictToOwner(native, true);
    }
    return path;
}

} // namespace Folders
