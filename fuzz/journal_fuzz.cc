// Finishing a journal that a stopped run left: any bytes in Missions.Jnl, over
// game files that hold each step's bytes before, its bytes after, a part of
// them, or something else. Finishing never crashes, leaves no journal behind,
// touches no file but the game's own, and a second start finds nothing to do.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "common/journal.h"
#include "platform/error.h"
#include "testing/memory_file_system.h"

namespace {

using corvane::ChangeStep;

// The bytes of `bytes` written at `offset` of `file`, the file grown as needed
// (within a bound, so that a wild offset costs nothing).
void Place(std::vector<uint8_t>& file, uint64_t offset, const std::vector<uint8_t>& bytes) {
  if (offset > (1u << 20)) return;
  if (file.size() < offset + bytes.size()) file.resize(offset + bytes.size());
  std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvane;
  FuzzedDataProvider provider(data, size);
  // How the game's files stand: 0 nothing, 1 as before the run, 2 as after
  // it, 3 each step as the bits of `choices` say (two bits a step: after or
  // before, and an append whole or cut in half). The input's last nine bytes
  // choose; the journal is what comes before them.
  const int state = provider.ConsumeIntegralInRange(0, 3);
  uint64_t choices = provider.ConsumeIntegral<uint64_t>();
  const std::vector<uint8_t> journal = provider.ConsumeRemainingBytes<uint8_t>();
  const auto choose = [&choices] {
    const bool bit = (choices & 1) != 0;
    choices = (choices >> 1) | (uint64_t{bit} << 63);
    return bit;
  };

  MemoryFileSystem files;
  files.SetFile(kJournalFileName, journal);
  // Whatever the journal names, only these may come to be, or change.
  const auto ours = [](const std::string& name) {
    for (const char* game : {"TWDATA.DAT", "FERRENGI.DAT", "ALIENS.DAT", "TWSMF.DAT", "TWOPENG.DAT",
                             "MISSIONS.DAT", "MISSIONS.BAK", kRefusedJournalFileName}) {
      if (SameNameIgnoringCase(name, game)) return true;
    }
    return false;
  };
  if (state != 0) {
    if (const auto steps = DecodeJournal(journal)) {
      std::map<std::string, std::vector<uint8_t>> game;
      for (const ChangeStep& step : *steps) {
        if (step.name.empty() || step.name == kJournalFileName) continue;
        const bool after = state == 2 || (state == 3 && choose());
        const bool whole = state != 3 || choose();
        std::vector<uint8_t>& file = game[step.name];
        if (step.kind == ChangeStep::kChange) {
          Place(file, step.offset, after ? step.after : step.before);
        } else if ((step.kind == ChangeStep::kAppend || step.kind == ChangeStep::kAppendAtEnd) &&
                   step.offset <= (1u << 20)) {
          file.resize(step.offset);
          if (after) {
            const size_t part = whole ? step.after.size() : step.after.size() / 2;
            file.insert(file.end(), step.after.begin(),
                        step.after.begin() + static_cast<std::ptrdiff_t>(part));
          }
        }
      }
      for (auto& [name, bytes] : game) files.SetFile(name, std::move(bytes));
    }
  }

  std::map<std::string, std::vector<uint8_t>> laid_out;
  for (const std::string& name : files.Names()) laid_out[name] = files.FileBytes(name);

  std::vector<std::string> report;
  const NoteSink note = [&report](const std::string& line) { report.push_back(line); };
  bool ended = false;  // a start may end with a message, a file it cannot read, say
  try {
    FinishJournal(files, note);
  } catch (const Error&) {
    ended = true;
  }
  const std::vector<std::string> names = files.Names();
  for (const std::string& name : names) {
    // A file outside the game's, or a path, made or changed.
    if (!ours(name) && name != kJournalFileName &&
        (!laid_out.count(name) || laid_out[name] != files.FileBytes(name))) {
      std::abort();
    }
  }
  if (ended) return 0;
  if (!files.Find(kJournalFileName).empty()) std::abort();  // finished, discarded or set aside
  std::vector<std::vector<uint8_t>> contents;
  for (const std::string& name : names) contents.push_back(files.FileBytes(name));
  FinishJournal(files, note);  // nothing left to do
  if (files.Names() != names) std::abort();
  for (size_t i = 0; i < names.size(); ++i) {
    if (files.FileBytes(names[i]) != contents[i]) std::abort();
  }
  return 0;
}
