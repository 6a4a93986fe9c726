#include "platform/InstanceLock.h"

#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace InstanceLock {
namespace {

std::unique_ptr<QLockFile> held;

// A lock is a few short lines, about a hundred bytes.
constexpr qint64 MaxLockBytes = 4096;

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

// A file at the path that is larger than any lock: damaged, like an empty one. QLockFile reads a
// lock file whole (a gigabyte of zero bytes would take half a minute and a gigabyte of memory),
// so such a file never reaches it.
bool tooLargeForALock(const QByteArray& native) {
    struct stat info {};
    return ::lstat(native.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > MaxLockBytes;
}

// The holder that a lock file names lives on another computer when QLockFile cannot check its
// process: it counts as this computer's only when its machine id (or, without one, its host
// name) is this computer's. Such a lock is never stale to QLockFile, whatever became of its copy.
bool heldElsewhere(const QString& path, Holder* holder) {
    QByteArray bytes;
    if (SafeFile::read(path, &bytes, nullptr, MaxLockBytes) != SafeFile::ReadResult::Ok)
        return false;
    // The process number, the program, the host name, the machine id and the boot id, a line each.
    const QList<QByteArray> lines = bytes.split('\n');
    const QString host = QString::fromUtf8(lines.value(2));
    const QByteArray machine = lines.value(3);
    const QByteArray ours = QSysInfo::machineUniqueId();
    const bool sameName = host.isEmpty() || host == QSysInfo::machineHostName();
    const bool sameMachine = (machine.isEmpty() || ours.isEmpty()) ? sameName : machine == ours;
    if (sameMachine)
        return false;
    if (holder)
        *holder = {host, sameName, QFileInfo(path).lastModified()};
    return true;
}

// Takes the lock into `held` and makes its file the user's alone: QLockFile creates it with the
// umask's permissions.
Result keep(std::unique_ptr<QLockFile> lock, const QString& path, QString* error) {
    if (!SafeFile::restrictToOwner(path, error)) {
        lock->unlock();
        return Result::Failed;
    }
    held = std::move(lock);
    return Result::Locked;
}

std::unique_ptr<QLockFile> lockFor(const QString& path) {
    auto lock = std::make_unique<QLockFile>(path);
    // A copy may run for days: only a holder that is gone makes the lock stale, never its age.
    lock->setStaleLockTime(0);
    return lock;
}

// One attempt at the lock file, when what is at the path may be taken: Locked, or Failed with the
// reason, or Held when a file larger than any lock stays; nothing when another process holds the
// lock.
std::optional<Result> tryTaking(std::unique_ptr<QLockFile>& lock, const QString& path, QString* error) {
    const QByteArray native = QFile::encodeName(path);
    if (!usableOrMissing(native, error))
        return Result::Failed;
    // No copy ever writes that much, so unlike an empty file it is removed at once, unless a live
    // process holds its kernel lock, which QLockFile checks without reading the file.
    if (tooLargeForALock(native)) {
        lock->removeStaleLockFile();
        if (tooLargeForALock(native))
            return Result::Held;
    }
    if (lock->tryLock(0))
        return keep(std::move(lock), path, error);
    if (lock->error() == QLockFile::LockFailedError)
        return std::nullopt;
    if (error)
        *error = reasonOf(lock->error());
    return Result::Failed;
}

} // namespace

Result take(const QString& path, QString* error, Holder* holder) {
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("The preferences folder cannot be located.");
        return Result::Failed;
    }
    const QByteArray native = QFile::encodeName(path);
    std::unique_ptr<QLockFile> lock = lockFor(path);
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (const std::optional<Result> result = tryTaking(lock, path, error))
            return *result;
        // Grown past any lock since: the next attempt removes it.
        if (tooLargeForALock(native))
            continue;
        // QLockFile has taken over a lock whose holder is gone; one that names its holder is live.
        if (lock->getLockInfo(nullptr, nullptr, nullptr))
            return heldElsewhere(path, holder) ? Result::Elsewhere : Result::Held;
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

Result takeOver(const QString& path, QString* error) {
    if (!usableOrMissing(QFile::encodeName(path), error))
        return Result::Failed;
    std::unique_ptr<QLockFile> lock = lockFor(path);
    // Removes the file unless a process of this computer holds its kernel lock.
    lock->removeStaleLockFile();
    return tryTaking(lock, path, error).value_or(Result::Held);
}

void release() { held.reset(); }

} // namespace InstanceLock
