// Lock, finish, view, run, commit.
#include "generator/locked_run.h"

#include "platform/copy_on_write_file_system.h"
#include "platform/error.h"

namespace corvane {

void RunGeneratorLocked(GeneratorPlatform& platform, const GeneratorOptions& options,
                        const Report& report, double patience) {
  const std::unique_ptr<FileLock> lock =
      TakeMissionFile(platform.files, platform.console, platform.clock, report, patience);
  if (!lock) throw Error(ErrorKind::kIo, LockHeldMessage());
  const std::unique_ptr<CopyOnWriteFileSystem> view = NewCopyOnWriteFileSystem(platform.files);
  GeneratorPlatform on_view{*view, platform.console, platform.clock, platform.random};
  GeneratorRun run(on_view);
  RunGenerator(run, options);
  CommitView(platform.files, *view, report);
  const std::string backup = MissionsBackupWarning(run.files);
  if (!backup.empty()) report(backup);
}

}  // namespace corvane
