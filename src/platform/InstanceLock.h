#pragma once

#include <QDateTime>
#include <QString>

// One copy of the program at a time works on the user's files: the first copy holds a lock file
// for its whole run, and a copy that finds it held leaves everything alone.
namespace InstanceLock {

enum class Result { Locked, Held, Elsewhere, Failed };

// Who holds a lock that a copy on another computer took: no process there can be checked from here.
struct Holder {
    QString host;
    // The holder's computer has this computer's name, but is another one (another machine id).
    bool sameName = false;
    QDateTime since;
};

// Takes the lock file at path (mode 0600) and holds it until release() or the end of the process.
// Held: a running process of this computer holds it. Elsewhere: a copy on another computer holds
// it (or held it and could not remove it: crashed there, or these files were restored from a
// backup), described in *holder; only the user can tell, and takeOver() acts on their answer.
// A lock file left by a process of this computer that is gone (crashed, killed) is taken over,
// and so is one left empty or damaged; a file larger than any lock (4 KiB) is damaged, and never
// read. Failed: it cannot be taken (no path, no permission, something other than a file of the
// user's in its place); *error says why.
Result take(const QString& path, QString* error, Holder* holder = nullptr);
// Removes a lock held elsewhere and takes it: Locked, or Held when it cannot be removed or
// another copy took it meanwhile, or Failed as for take().
Result takeOver(const QString& path, QString* error);
// Gives the lock up and removes its file.
void release();

} // namespace InstanceLock
