// Waiting for the mission file's lock.
#include "common/mission_lock.h"

#include <cstdio>
#include <string>

namespace corvane {

LockWait WaitForMissionLock(FileSystem& files, Clock& clock, const std::function<void()>& waiting) {
  LockWait wait;
  wait.lock = files.TryLock(kLockFileName);
  // On the first try no wait happens: waitedSeconds stays 0 and `waiting` is never called, which
  // TakeMissionFile reads as "no other run held the lock".
  if (wait.lock) return wait;
  waiting();
  // The quotient 60 / 0.1 need not come out as exactly 600 in floating point, so adding 0.5 before
  // truncating still gives 600 tries.
  const int tries = static_cast<int>(kLockPatienceSeconds / kLockRetrySeconds + 0.5);
  for (int i = 0; i < tries && !wait.lock; ++i) {
    clock.Sleep(kLockRetrySeconds);
    // This counts sleeps, not measured time: after the third sleep it is 3 × 0.1. It is set before
    // each try, so it already holds the full wait if that try gets the lock.
    wait.waitedSeconds = (i + 1) * kLockRetrySeconds;
    wait.lock = files.TryLock(kLockFileName);
  }
  return wait;
}

std::unique_ptr<FileLock> TakeMissionFile(FileSystem& files, Console& console, Clock& clock,
                                          const NoteSink& report, const FinishedEvents& events) {
  LockWait wait = WaitForMissionLock(files, clock, [&console] {
    console.SetColor(kLightRed);
    console.PrintLine("Another run is using MISSIONS.DAT; waiting for it to finish...");
  });
  // The wait ran out; the caller builds its error with LockHeldMessage.
  if (!wait.lock) return nullptr;
  if (wait.waitedSeconds > 0) {
    // The other run may have created, deleted or renamed files meanwhile.
    files.Relist();
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", wait.waitedSeconds);
    report(std::string(kLockFileName) + ": another run held the mission file; got it after " +
           seconds + " seconds");
  }
  // The journal is finished only under the lock and after Relist, so it sees the files as the
  // other run left them.
  for (const JournalEvent& event : FinishJournal(files, clock, report)) events(event);
  return std::move(wait.lock);
}

FinishedEvents EventsAsNotes(const NoteSink& report) {
  return [report](const JournalEvent& event) { report(event.line); };
}

std::string LockHeldMessage(FileSystem& files) {
  const std::string holder = files.LockHolder(kLockFileName);
  // A holder the system does not report comes back empty, and then the ", held by" part is left
  // out.
  return std::string(kLockFileName) + ": another run still held the mission file after " +
         std::to_string(static_cast<int>(kLockPatienceSeconds)) + " seconds" +
         (holder.empty() ? "" : ", held by " + holder) + "; nothing was changed";
}

}  // namespace corvane
