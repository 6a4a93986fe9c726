#pragma once

#include <QString>

// One copy of the program at a time works on the user's files: the first copy holds a lock file
// for its whole run, and a copy that finds it held leaves everything alone.
namespace InstanceLock {

enum class Result { Locked, Held, Failed };
// Takes the lock file at path (mode 0600) and holds it until release() or the end of the process.
// Held: a running process holds it. A lock file left by a process that is gone (crashed, killed)
// is taken over, and so is one left empty or damaged. Failed: it cannot be taken (no path, no
// permission, something other than a file of the user's in its place); *error says why.
Result take(const QString& path, QString* error);
// Gives the lock up and removes its file.
void release();

} // namespace InstanceLock
