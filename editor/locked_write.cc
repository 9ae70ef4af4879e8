// The editor's writes: never a record the sysop saw before a run changed it.
#include "common/host_files.h"
#include "common/mission_lock.h"
#include "editor/editor.h"
#include "platform/copy_on_write_file_system.h"

namespace corvane {
namespace {

// How many times a save with fighters is made again while the game writes
// where it read.
constexpr int kSaveAttempts = 5;

void SayNotSaved(Console& console, const char* why) {
  console.SetColor(kLightRed);
  console.PrintLine(why);
}

const char* ChangedMeanwhile(int n) {
  return n == kParameterRecordNumber
             ? "Not saved: a run of missions changed the parameters meanwhile."
             : "Not saved: a run of missions changed this mission meanwhile; here it is now.";
}

// The mission file's lock, or nullptr, having said why nothing is saved.
std::unique_ptr<FileLock> TakeLockToSave(EditorRun& run) {
  // A run of missions may have made files anew since the editor looked.
  run.platform.files.Relist();
  std::unique_ptr<FileLock> lock =
      TakeMissionFile(run.platform.files, run.platform.console, run.platform.clock, run.report,
                      EventsAsNotes(run.report));
  if (!lock) {
    SayNotSaved(run.platform.console, "Not saved: a run of missions still holds MISSIONS.DAT.");
    return nullptr;
  }
  // A run may have made MISSIONS.DAT anew since the editor opened it.
  run.files.missions = run.platform.files.OpenExisting(kMissionsFileName);
  return lock;
}

}  // namespace

bool WriteRecordIfUnchanged(EditorRun& run, int n, const RecordBytes& shown,
                            const RecordBytes& wanted) {
  const std::unique_ptr<FileLock> lock = TakeLockToSave(run);
  if (!lock) return false;
  if (ReadRecord(*run.files.missions, n) != shown) {
    SayNotSaved(run.platform.console, ChangedMeanwhile(n));
    return false;
  }
  WriteRecord(*run.files.missions, n, wanted);
  return true;
}

FighterSave WriteSlotWithFighters(EditorRun& run, int slot, const RecordBytes& shown,
                                  const RecordBytes& wanted, int sector, int16_t fighters) {
  const std::unique_ptr<FileLock> lock = TakeLockToSave(run);
  if (!lock) return FighterSave::kNotSaved;
  for (int attempt = 1; attempt <= kSaveAttempts; ++attempt) {
    // Made on a view and committed with the journal, as a run's changes
    // are: the slot and the fighters both, or neither, whatever stops it.
    const std::unique_ptr<CopyOnWriteFileSystem> view =
        NewCopyOnWriteFileSystem(run.platform.files);
    std::unique_ptr<File> missions = view->OpenExisting(kMissionsFileName);
    if (ReadRecord(*missions, slot) != shown) {
      SayNotSaved(run.platform.console, ChangedMeanwhile(slot));
      return FighterSave::kNotSaved;
    }
    std::unique_ptr<File> twdata = view->OpenExisting(kTwDataFileName);
    // The game may have put fighters there since the sysop was asked.
    const bool place = ReadSectorFighters(*twdata, sector) == 0;
    if (place) {
      WriteSectorFighters(*twdata, sector, fighters);
      WriteSectorFighterCode(*twdata, sector, kMercenaryFighterCode);
    }
    WriteRecord(*missions, slot, wanted);
    missions->Close();
    twdata->Close();
    if (CommitView(run.platform.files, *view, *lock, run.platform.clock, {}, run.report)
            .applied) {
      run.files.missions = run.platform.files.OpenExisting(kMissionsFileName);
      return place ? FighterSave::kPlaced : FighterSave::kSectorHeldFighters;
    }
  }
  SayNotSaved(run.platform.console,
              "Not saved: the game kept writing where the save read; try again.");
  return FighterSave::kNotSaved;
}

}  // namespace corvane
