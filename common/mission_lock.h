// One writer of the mission file at a time. The lock is taken on a file of
// its own beside MISSIONS.DAT that is never deleted: MISSIONS.DAT itself may
// be deleted and made anew, and a lock on a deleted file protects nothing.
#ifndef CORVANE_COMMON_MISSION_LOCK_H_
#define CORVANE_COMMON_MISSION_LOCK_H_

#include <functional>
#include <memory>

#include "common/journal.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace corvane {

inline constexpr char kLockFileName[] = "Missions.Lck";

// How long a program waits for the lock, and how often it tries.
inline constexpr double kLockPatienceSeconds = 60;
inline constexpr double kLockRetrySeconds = 0.1;

// Takes the lock, trying again every 0.1 s while another run holds it, up to
// `patience` seconds; `waiting` is called once, the first time it is found
// held. nullptr when it is still held at the end.
std::unique_ptr<FileLock> WaitForMissionLock(FileSystem& files, Clock& clock,
                                             const std::function<void()>& waiting,
                                             double patience = kLockPatienceSeconds);

// What both programs do before they touch the game's files: take the lock,
// saying once on the console (and in the report) that they wait while
// another run holds it, and
// finish the journal a stopped run left. nullptr when the lock is still held
// after the wait.
std::unique_ptr<FileLock> TakeMissionFile(FileSystem& files, Console& console, Clock& clock,
                                          const Report& report,
                                          double patience = kLockPatienceSeconds);

// The error of a wait that ran out.
std::string LockHeldMessage();

}  // namespace corvane

#endif  // CORVANE_COMMON_MISSION_LOCK_H_
