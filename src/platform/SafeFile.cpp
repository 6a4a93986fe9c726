#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFile {

bool write(const QString& path, const QByteArray& data, QString* error) {
    // An earlier file's owner bits are kept, so one the user made read-only stays so.
    mode_t mode = S_IRUSR | S_IWUSR;
    struct stat old {};
    if (::stat(QFile::encodeName(path).constData(), &old) == 0) {
        // Replacing follows a link: never put a file in place of a device, a FIFO or a folder.
        if (!S_ISREG(old.st_mode)) {
            if (error)
                *error = S_ISDIR(old.st_mode) ? QStringLiteral("It is a folder, not a file.")
                                              : QStringLiteral("It is not an ordinary file.");
            return false;
        }
        mode = old.st_mode & S_IRWXU;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (::fchmod(file.handle(), mode) != 0) {
        if (error)
            *error = qt_error_string(errno);
        file.cancelWriting();
        return false;
    }
    // QSaveFile buffers the data, and commit() does not notice a short write while flushing that
    // buffer (disk full, file size limit): it would rename the cut file into place. So flush here.
    if (file.write(data) != data.size() || !file.flush()) {
        if (error)
            *error = file.error() != QFileDevice::NoError ? file.errorString()
                                                          : QStringLiteral("The file could not be written completely.");
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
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
