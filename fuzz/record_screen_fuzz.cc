// Pellork's mission record screen over any MISSIONS.DAT and any players'
// names, then whatever keys the sysop types at it: "E" and Enter open the
// record screen at slot 1. Whatever happens, MISSIONS.DAT stays a whole
// mission file and TWDATA.DAT is only read.
#include "common/startup.h"
#include "editor/editor.h"
#include "fuzz/cases.h"
#include "platform/error.h"
#include "testing/memory_file_system.h"
#include "platform/virtual_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvane;
  fuzz::FuzzReader reader(data, size);
  auto c = fuzz::ReadCase<fuzz::EditorCase>(reader);
  MemoryFileSystem files;
  files.SetFile("MISSIONS.DAT", c.missions);
  if (c.twdata) files.SetFile("TWDATA.DAT", *c.twdata);
  c.keys.insert(c.keys.begin(), {'E', 13});
  VirtualScreen screen;
  fuzz::KeyStream keyboard(c.keys);
  fuzz::SilentTone tone;
  fuzz::StandingClock clock(LocalTime{2026, 12, 12, 12, 0, 0, 43200});
  EditorPlatform platform{files, screen, keyboard, tone, clock};
  EditorRun run(platform);
  try {
    RunEditor(run);
  } catch (const Error&) {
    return 0;
  }
  fuzz::Check(files.FileBytes(files.Find(kMissionsFileName)).size() == kMissionFileSize);
  fuzz::Check(files.FileBytes(files.Find(kTwDataFileName)) == c.twdata.value_or(fuzz::Bytes{}));
  return 0;
}
