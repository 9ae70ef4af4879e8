// Lock, finish, view, run, commit.
#include "generator/locked_run.h"

#include "platform/copy_on_write_file_system.h"
#include "platform/error.h"

namespace corvane {

namespace {

// What one run on a view leaves: the view holding its changes, its events
// held back until those are made, and the warning about a mission file it
// had to make anew.
struct ViewRun {
  std::unique_ptr<CopyOnWriteFileSystem> view;
  HeldEvents events;
  std::string backupWarning;
};

// Runs the generator on a fresh view of platform.files.
ViewRun RunOnView(GeneratorPlatform& platform, const GeneratorOptions& options) {
  ViewRun made{NewCopyOnWriteFileSystem(platform.files), {}, {}};
  GeneratorPlatform on_view{*made.view, platform.console, platform.clock, platform.random,
                            made.events};
  GeneratorRun run(on_view);
  RunGenerator(run, options);
  made.backupWarning = MissionsBackupWarning(run.files);
  return made;
}

}  // namespace

void RunGeneratorLocked(GeneratorPlatform& platform, const GeneratorOptions& options,
                        const NoteSink& report) {
  // The events of a stopped run's journal, when a start finishes it.
  const FinishedEvents to_log = [&platform](const JournalEvent& event) {
    platform.events.Add(FromJournalEvent(event));
  };
  if (options.dryRun) {
    // Changes nothing, the lock file and a stopped run's journal included:
    // the journal is finished in the view, as the next real run will first
    // finish it.
    const std::unique_ptr<CopyOnWriteFileSystem> finished = NewCopyOnWriteFileSystem(platform.files);
    for (const JournalEvent& event : FinishJournal(*finished, platform.clock, report)) {
      to_log(event);
    }
    WaitForTheGamesWrites(platform.files, platform.clock, report);
    GeneratorPlatform on_finished{*finished, platform.console, platform.clock, platform.random,
                                  platform.events};
    RunOnView(on_finished, options).events.SendTo(platform.events);
    return;
  }
  const std::unique_ptr<FileLock> lock =
      TakeMissionFile(platform.files, platform.console, platform.clock, report, to_log);
  if (!lock) throw Error(ErrorKind::kIo, LockHeldMessage(platform.files));
  for (int attempt = 1;; ++attempt) {
    // A run made again sees what the game created or deleted meanwhile.
    if (attempt > 1) platform.files.Relist();
    // A message or a line the game is still writing is let finish first.
    WaitForTheGamesWrites(platform.files, platform.clock, report);
    const ViewRun made = RunOnView(platform, options);
    const CommitResult commit = CommitView(platform.files, *made.view, *lock, platform.clock,
                                           ToJournalEvents(made.events), report);
    if (commit.applied) {
      made.events.SendTo(platform.events);
      if (!made.backupWarning.empty()) report(made.backupWarning);
      return;
    }
    if (attempt == kRunAttempts) {
      throw Error(ErrorKind::kIo, commit.changedFile + ": the game kept writing where the run read, " +
                                      std::to_string(kRunAttempts) +
                                      " runs in a row; the run changed nothing");
    }
    report(commit.changedFile + ": the game wrote there during the run; the run is made again");
  }
}

}  // namespace corvane
