#include "platform/InstanceLock.h"

#include <QFile>
#include <QLockFile>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace InstanceLock {
namespace {

std::unique_ptr<QLockFile> held;

QString reasonOf(QLockFile::LockError lockError) {
    return lockError == QLockFile::PermissionError ? QStringLiteral("Permission denied")
                                                   : QStringLiteral("The file could not be created or written.");
}

// QLockFile reads and opens what it finds at the path: a FIFO there would block it, and a link, a
// folder or another user's file would never count as left behind. Only a file of the user's, or
// nothing, is taken.
bool usableOrMissing(const QByteArray& native, QString* error) {
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || (S_ISREG(info.st_mode) && info.st_uid == ::geteuid()))
        return true;
    if (error)
        *error = S_ISDIR(info.st_mode)   ? QStringLiteral("It is a folder, not a file.")
                 : S_ISREG(info.st_mode) ? QStringLiteral("It belongs to another user.")
                                         : QStringLiteral("It is not an ordinary file.");
    return false;
}

// QLockFile creates the file with the umask's permissions; it is the user's alone like the rest.
bool restrictToOwner(const QByteArray& native, QString* error) {
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    const bool done =
        fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    const int reason = errno;
    if (fd >= 0)
        ::close(fd);
    if (!done && error)
        *error = qt_error_string(reason);
    return done;
}

} // namespace

Result take(const QString& path, QString* error) {
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("The preferences folder cannot be located.");
        return Result::Failed;
    }
    const QByteArray native = QFile::encodeName(path);
    auto lock = std::make_unique<QLockFile>(path);
    // A copy may run for days: only a holder that is gone makes the lock stale, never its age.
    lock->setStaleLockTime(0);
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!usableOrMissing(native, error))
            return Result::Failed;
        if (lock->tryLock(0)) {
            if (!restrictToOwner(native, error)) {
                lock->unlock();
                return Result::Failed;
            }
            held = std::move(lock);
            return Result::Locked;
        }
        if (lock->error() != QLockFile::LockFailedError) {
            if (error)
                *error = reasonOf(lock->error());
            return Result::Failed;
        }
        // QLockFile has taken over a lock whose holder is gone; one that names its holder is live.
        if (lock->getLockInfo(nullptr, nullptr, nullptr))
            return Result::Held;
        // Nothing names a holder: the file went away meanwhile, or it is empty or damaged (cut
        // short by a power failure while it was written). A copy starting at this moment writes
        // its details at once, so look again after a pause; a file still without them is removed,
        // unless a live process holds its lock, which QLockFile checks before removing it.
        struct stat info {};
        if (::lstat(native.constData(), &info) != 0)
            continue;
        if (attempt == 0)
            QThread::msleep(100);
        else
            lock->removeStaleLockFile();
    }
    return Result::Held;
}

void release() { held.reset(); }

} // namespace InstanceLock
