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

// The lock as a wait for it ended: nullptr when it is still held, and how
// long was waited.
struct LockWait {
  std::unique_ptr<FileLock> lock;
  double waitedSeconds = 0;
};

// Takes the lock, trying again every 0.1 s while another run holds it, up to
// kLockPatienceSeconds; `waiting` is called once, the first time it is found
// held.
LockWait WaitForMissionLock(FileSystem& files, Clock& clock, const std::function<void()>& waiting);

// What both programs do before they touch the game's files: take the lock,
// and finish the journal a stopped run left, the lines for the log of a run
// it finishes going to `events`. While another run holds the lock they say
// once on the console that they wait; a wait that ends with the lock is
// said once in the report, with how long it took. nullptr when the lock is
// still held after the wait (the caller's error then says how it ended:
// LockHeldMessage).
using FinishedEvents = std::function<void(const JournalEvent&)>;
std::unique_ptr<FileLock> TakeMissionFile(FileSystem& files, Console& console, Clock& clock,
                                          const NoteSink& report, const FinishedEvents& events);

// The lines for the log as notes in the report, for a program without a
// log of events.
FinishedEvents EventsAsNotes(const NoteSink& report);

// The error of a wait for the lock of `files` that ran out: it names the
// lock file and, where the system tells, the process that holds it.
std::string LockHeldMessage(FileSystem& files);

}  // namespace corvane

#endif  // CORVANE_COMMON_MISSION_LOCK_H_
