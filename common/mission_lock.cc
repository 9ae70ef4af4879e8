// Waiting for the mission file's lock.
#include "common/mission_lock.h"

#include <string>

namespace corvane {

std::unique_ptr<FileLock> WaitForMissionLock(FileSystem& files, Clock& clock,
                                             const std::function<void()>& waiting,
                                             double patience) {
  std::unique_ptr<FileLock> lock = files.TryLock(kLockFileName);
  if (lock) return lock;
  waiting();
  const int tries = static_cast<int>(patience / kLockRetrySeconds + 0.5);
  for (int i = 0; i < tries && !lock; ++i) {
    clock.Sleep(kLockRetrySeconds);
    lock = files.TryLock(kLockFileName);
  }
  return lock;
}

std::unique_ptr<FileLock> TakeMissionFile(FileSystem& files, Console& console, Clock& clock,
                                          const Report& report, double patience) {
  std::unique_ptr<FileLock> lock = WaitForMissionLock(
      files, clock,
      [&console, &report] {
        console.SetColor(kLightRed);
        console.PrintLine("Another run is using MISSIONS.DAT; waiting for it to finish...");
        // The screen is cleared soon after: the log keeps it.
        report(std::string(kLockFileName) + ": another run held the mission file; waited for it");
      },
      patience);
  if (lock) FinishJournal(files, report);
  return lock;
}

std::string LockHeldMessage() {
  return std::string(kLockFileName) + ": another run holds the mission file (waited " +
         std::to_string(static_cast<int>(kLockPatienceSeconds)) + " seconds)";
}

}  // namespace corvane
