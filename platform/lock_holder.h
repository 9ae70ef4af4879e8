// Who holds a lock: the system's own account of its locks, where it gives
// one. Used by the directory's file system (FileSystem::LockHolder).
#ifndef CORVANE_PLATFORM_LOCK_HOLDER_H_
#define CORVANE_PLATFORM_LOCK_HOLDER_H_

#include <string>

namespace corvane {

// The process holding a flock(2) lock on the file `path`, as
// "process 1234 (missions)": from /proc/locks and the process's name in
// /proc, on Linux. "" where the system does not tell, or nobody holds one.
std::string FlockHolder(const std::string& path);

}  // namespace corvane

#endif  // CORVANE_PLATFORM_LOCK_HOLDER_H_
