// Lock, finish, view, run, commit.
#include "generator/locked_run.h"

#include "platform/copy_on_write_file_system.h"
#include "platform/error.h"

namespace corvane {

namespace {

// One run on a view of the game's files, its event lines kept back until
// its changes are made.
struct RunOnView {
  RunOnView(GeneratorPlatform& platform, const GeneratorOptions& options)
      : view(NewCopyOnWriteFileSystem(platform.files)),
        on_view{*view, platform.console, platform.clock, platform.random, events},
        run(on_view) {
    RunGenerator(run, options);
  }

  // The event lines as the journal keeps them.
  std::vector<JournalEvent> JournalEvents() const {
    struct Kept : EventSink {
      std::vector<JournalEvent> events;
      void Event(std::string_view line) override { events.push_back({0, 0, std::string(line)}); }
    } kept;
    events.SendTo(kept);
    return kept.events;
  }

  std::unique_ptr<CopyOnWriteFileSystem> view;
  HeldEvents events;
  GeneratorPlatform on_view;
  GeneratorRun run;
};

}  // namespace

void RunGeneratorLocked(GeneratorPlatform& platform, const GeneratorOptions& options,
                        const NoteSink& report) {
  if (options.dryRun) {
    // Changes nothing, the lock file and a stopped run's journal included:
    // the journal is finished in the view, as the next real run will first
    // finish it.
    const std::unique_ptr<CopyOnWriteFileSystem> finished = NewCopyOnWriteFileSystem(platform.files);
    for (const JournalEvent& event : FinishJournal(*finished, platform.clock, report)) {
      platform.events.Event(event.line);
    }
    WaitForTheGamesWrites(platform.files, platform.clock, report);
    GeneratorPlatform on_finished{*finished, platform.console, platform.clock, platform.random,
                                  platform.events};
    const RunOnView dry(on_finished, options);
    dry.events.SendTo(platform.events);
    return;
  }
  const std::unique_ptr<FileLock> lock =
      TakeMissionFile(platform.files, platform.console, platform.clock, report, platform.events);
  if (!lock) throw Error(ErrorKind::kIo, LockHeldMessage());
  for (int attempt = 1;; ++attempt) {
    // A run made again sees what the game created or deleted meanwhile.
    if (attempt > 1) platform.files.Relist();
    // A message or a line the game is still writing is let finish first.
    WaitForTheGamesWrites(platform.files, platform.clock, report);
    RunOnView made(platform, options);
    const CommitResult commit = CommitView(platform.files, *made.view, *lock, platform.clock,
                                           made.JournalEvents(), report);
    if (commit.applied) {
      made.events.SendTo(platform.events);
      const std::string backup = MissionsBackupWarning(made.run.files);
      if (!backup.empty()) report(backup);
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
