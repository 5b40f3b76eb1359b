#pragma once
// Appending whole lines to a log that several programs share (the import history). The file
// is locked while a line is added and synced before the lock is let go, so a line is either
// wholly there or, after a kill, a torn last line that readers skip. Errors are
// std::system_error carrying errno.

#include <functional>
#include <string>

namespace upfold {

// Locks the file (made, with its folder, when missing), hands makeLine the file's bytes so
// that the new line may follow the last one (a run number), and appends what it returns with
// a newline. A torn last line is first closed with a newline of its own, so it never runs
// into the new line.
void AppendLineLocked(const std::string& path,
                      const std::function<std::string(const std::string& current)>& makeLine);

// The file's bytes, read under a shared lock; empty when it does not exist.
std::string ReadLockedFile(const std::string& path);

}  // namespace upfold
