// The editor's writes: never a record the sysop saw before a run changed it.
#include "common/mission_lock.h"
#include "editor/editor.h"

namespace corvane {

bool WriteRecordIfUnchanged(EditorRun& run, int n, const RecordBytes& shown,
                            const RecordBytes& wanted) {
  Console& console = run.platform.console;
  // A run of missions may have made files anew since the editor looked.
  run.platform.files.Relist();
  EventsAsNotes events(run.report);
  const std::unique_ptr<FileLock> lock =
      TakeMissionFile(run.platform.files, console, run.platform.clock, run.report, events);
  const char* refusal = nullptr;
  if (lock) {
    // A run may have made MISSIONS.DAT anew since the editor opened it.
    run.files.missions = run.platform.files.OpenExisting(kMissionsFileName);
  }
  if (!lock) {
    refusal = "Not saved: a run of missions still holds MISSIONS.DAT.";
  } else if (ReadRecord(*run.files.missions, n) != shown) {
    refusal = n == kParameterRecordNumber
                  ? "Not saved: a run of missions changed the parameters meanwhile."
                  : "Not saved: a run of missions changed this mission meanwhile; here it is now.";
  }
  if (refusal != nullptr) {
    console.SetColor(kLightRed);
    console.PrintLine(refusal);
    return false;
  }
  WriteRecord(*run.files.missions, n, wanted);
  return true;
}

}  // namespace corvane
