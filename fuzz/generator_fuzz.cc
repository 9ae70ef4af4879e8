// A whole run of `missions` over game files of the fuzzer's choosing, in
// memory, as the program makes it: the lock, the run on a copy-on-write view,
// the journal and its commit. Ending with an Error is a fine outcome; a crash, undefined
// behaviour, a leak or a hang is not. A run that ends well leaves a whole
// mission file and adds whole message records to TWSMF.DAT.
#include "common/startup.h"
#include "common/subspace.h"
#include "fuzz/cases.h"
#include "generator/locked_run.h"
#include "platform/error.h"
#include "testing/memory_file_system.h"
#include "platform/virtual_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvane;
  fuzz::FuzzReader reader(data, size);
  const auto c = fuzz::ReadCase<fuzz::GeneratorCase>(reader);
  MemoryFileSystem files;
  for (const auto& [name, bytes] : c.Files()) {
    if (*bytes) files.SetFile(name, **bytes);
  }
  VirtualScreen screen;
  fuzz::StandingClock clock(c.time);
  fuzz::InputRandom random(reader);
  GeneratorPlatform platform{files, screen, clock, random};
  try {
    RunGeneratorLocked(platform, GeneratorOptions{.force = c.force}, [](const std::string&) {});
  } catch (const Error&) {
    return 0;
  }
  fuzz::Check(files.FileBytes(files.Find(kMissionsFileName)).size() == kMissionFileSize);
  fuzz::Check(files.Find(kJournalFileName).empty());
  const size_t messages_before = c.messages ? c.messages->size() : 0;
  const size_t messages_after = files.FileBytes(files.Find(kMessagesFileName)).size();
  fuzz::Check(messages_after >= messages_before &&
              (messages_after - messages_before) % message_field::kSize == 0);
  return 0;
}
