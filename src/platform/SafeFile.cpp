#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFile {

namespace {

// A replacement is written to "<name>.domivo-save-XXXXXX" beside the file, where mkostemp puts
// six letters or digits in place of the Xs. The name is the program's own, so that what an
// interrupted save leaves behind can be told from the user's files and removed.
const QByteArray SaveTag = QByteArrayLiteral(".domivo-save-");
constexpr int RandomChars = 6;

// The start of a replacement's name: the file's name, cut where the whole would be too long.
QByteArray tempPrefix(const QByteArray& name) {
    return name.left(qMax<qsizetype>(1, NAME_MAX - SaveTag.size() - RandomChars)) + SaveTag;
}

// Removes what earlier saves of the file left in its folder when they were cut short: regular
// files of the user's with exactly the replacement's name pattern, other than those in keep.
// Links, folders and anything else of that name are left alone, and so is every other name.
void removeLeftovers(const QByteArray& folder, const QByteArray& prefix, const QList<QByteArray>& keep) {
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const uid_t user = ::geteuid();
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        // The prefix ends with the tag, so what follows it is the six random characters.
        if (!name.startsWith(prefix) || name.size() != prefix.size() + RandomChars || !isSaveLeftoverName(name) ||
            keep.contains(name))
            continue;
        struct stat info {};
        if (::fstatat(::dirfd(dir), name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == user)
            ::unlinkat(::dirfd(dir), name.constData(), 0);
    }
    ::closedir(dir);
}

bool failWith(QString* error, const QString& reason) {
    if (error)
        *error = reason;
    return false;
}

} // namespace

bool isSaveLeftoverName(const QByteArray& fileName) {
    if (fileName.size() < SaveTag.size() + RandomChars ||
        fileName.sliced(fileName.size() - RandomChars - SaveTag.size(), SaveTag.size()) != SaveTag)
        return false;
    for (const char c : fileName.last(RandomChars))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

bool restrictToOwner(const QString& path, QString* error) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failWith(error, errno == ELOOP ? QStringLiteral("It is a symbolic link.") : qt_error_string(errno));
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return failWith(error, qt_error_string(errno));
    if (!S_ISREG(info.st_mode))
        return failWith(error, QStringLiteral("It is not an ordinary file."));
    if (info.st_uid != ::geteuid())
        return failWith(error, QStringLiteral("It belongs to another user."));
    const mode_t mode = info.st_mode & 07777 & ~mode_t(S_IRWXG | S_IRWXO);
    if (mode != (info.st_mode & 07777) && ::fchmod(fd, mode) != 0)
        return failWith(error, qt_error_string(errno));
    return true;
}

bool write(const QString& path, const QByteArray& data, QString* error, const QStringList& keep) {
    // A link at the path stays: the new content replaces the file it leads to, as far as links go.
    QFileInfo target(path);
    const bool linked = target.isSymLink();
    for (int depth = 0; depth < 40 && target.isSymLink(); ++depth)
        target.setFile(target.symLinkTarget());
    const QByteArray targetName = QFile::encodeName(target.absoluteFilePath());
    mode_t mode = S_IRUSR | S_IWUSR;
    struct stat old {};
    if (::stat(targetName.constData(), &old) == 0) {
        // Never put a file in place of a device, a FIFO or a folder.
        if (!S_ISREG(old.st_mode))
            return failWith(error, S_ISDIR(old.st_mode) ? QStringLiteral("It is a folder, not a file.")
                                                        : QStringLiteral("It is not an ordinary file."));
        // A file found in place loses the permissions of group and others and keeps the rest, so
        // one the user made read-only stays so. A file reached through a link keeps its mode: its
        // permissions are set by whoever placed it there.
        const mode_t kept = linked ? mode_t(07777) : mode_t(07777 & ~(S_IRWXG | S_IRWXO));
        mode = old.st_mode & kept;
    } else if (errno != ENOENT) {
        return failWith(error, qt_error_string(errno));
    }

    const QByteArray folder = QFile::encodeName(target.absolutePath());
    const QByteArray prefix = tempPrefix(QFile::encodeName(target.fileName()));
    QList<QByteArray> keptNames;
    for (const QString& name : keep)
        keptNames << QFile::encodeName(name);
    removeLeftovers(folder, prefix, keptNames);
    QByteArray temp = folder + '/' + prefix + QByteArray(RandomChars, 'X');
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return failWith(error, qt_error_string(errno));
    bool fdOpen = true;
    auto discard = qScopeGuard([&] {
        if (fdOpen)
            ::close(fd);
        ::unlink(temp.constData());
    });
    if (::fchmod(fd, mode) != 0)
        return failWith(error, qt_error_string(errno));
    // A short write (disk full, file size limit) fails the whole: the old file stays in place.
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return failWith(error, n < 0 ? qt_error_string(errno)
                                         : QStringLiteral("The file could not be written completely."));
        done += n;
    }
    if (::fsync(fd) != 0)
        return failWith(error, qt_error_string(errno));
    fdOpen = false;
    if (::close(fd) != 0)
        return failWith(error, qt_error_string(errno));
    if (::rename(temp.constData(), targetName.constData()) != 0)
        return failWith(error, qt_error_string(errno));
    discard.dismiss();
    return true;
}

bool createNew(const QString& path, const QByteArray& data, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const bool written = file.write(data) == data.size() && file.flush();
    const QString reason = file.errorString();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        if (error)
            *error = written ? file.errorString() : reason;
        file.remove(); // only ever the file created just above
        return false;
    }
    return true;
}

ReadResult read(const QString& path, QByteArray* data, QString* error, qint64 maxBytes) {
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return ReadResult::Failed;
    };
    const QString tooLarge =
        QStringLiteral("It is larger than the %1 bytes that are read of such a file.").arg(maxBytes);
    const QByteArray name = QFile::encodeName(path);
    // Without O_NONBLOCK, opening a FIFO waits for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int openError = errno;
        struct stat link {};
        // A link that leads nowhere is there, but cannot be read.
        if ((openError == ENOENT || openError == ENOTDIR) && ::lstat(name.constData(), &link) != 0)
            return ReadResult::Missing;
        return fail(qt_error_string(openError));
    }
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return fail(qt_error_string(errno));
    if (S_ISDIR(info.st_mode))
        return fail(QStringLiteral("It is a folder, not a file."));
    if (!S_ISREG(info.st_mode))
        return fail(QStringLiteral("It is not an ordinary file."));
    if (info.st_size > maxBytes)
        return fail(tooLarge);
    // Read up to one byte past the limit, in case the file grew since fstat.
    QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > maxBytes)
                return fail(tooLarge);
            bytes.resize(qMin<qsizetype>(got * 2 + 4096, qsizetype(maxBytes) + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(qt_error_string(errno));
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    *data = std::move(bytes);
    return ReadResult::Ok;
}

} // namespace SafeFile
