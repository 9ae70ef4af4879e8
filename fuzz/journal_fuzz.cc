// Finishing a journal that a stopped run left: any bytes in Missions.Jnl, over
// game files that hold each step's bytes before, its bytes after, a part of
// them, or something else. Finishing never crashes, leaves no journal behind,
// touches no file but the game's own, does nothing no run does (a part of a
// message, a TWDATA.DAT grown or made, a whole mission file replaced, the
// game's bytes at a file's end cut), and a second start finds nothing to do.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/journal.h"
#include "common/mission_file.h"
#include "common/subspace.h"
#include "fuzz/fuzz_platform.h"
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
    if (const auto decoded = DecodeJournal(journal)) {
      std::map<std::string, std::vector<uint8_t>> game;
      for (const ChangeStep& step : decoded->steps) {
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
  fuzz::StandingClock clock(LocalTime{2026, 12, 12, 22, 0, 0, 79200});
  bool ended = false;  // a start may end with a message, a file it cannot read, say
  try {
    FinishJournal(files, clock, note);
  } catch (const Error&) {
    ended = true;
  }
  // What no run does, whatever the journal says: the game's data made or
  // grown, a whole mission file replaced (or its backup touched then), the
  // messages torn or the bytes at a whole file's end cut.
  const auto now = [&files](const char* name) -> std::optional<std::vector<uint8_t>> {
    const std::string found = files.Find(name);
    if (found.empty()) return std::nullopt;
    return files.FileBytes(found);
  };
  const auto was = [&laid_out](const char* name) -> std::optional<std::vector<uint8_t>> {
    for (const auto& [n, bytes] : laid_out) {
      if (SameNameIgnoringCase(n, name)) return bytes;
    }
    return std::nullopt;
  };
  const auto kept = [](const std::optional<std::vector<uint8_t>>& before,
                       const std::optional<std::vector<uint8_t>>& after) {
    return before && after && after->size() >= before->size() &&
           std::equal(before->begin(), before->end(), after->begin());
  };
  if (const auto twdata = was("TWDATA.DAT")) {
    fuzz::Check(now("TWDATA.DAT") && now("TWDATA.DAT")->size() == twdata->size());
  } else {
    fuzz::Check(!now("TWDATA.DAT"));
  }
  if (const auto missions = was("MISSIONS.DAT"); missions && missions->size() == kMissionFileSize) {
    fuzz::Check(now("MISSIONS.DAT") && now("MISSIONS.DAT")->size() == kMissionFileSize);
    fuzz::Check(was("MISSIONS.BAK") == now("MISSIONS.BAK"));
  }
  if (const auto messages = was("TWSMF.DAT"); messages && messages->size() % message_field::kSize == 0) {
    fuzz::Check(kept(messages, now("TWSMF.DAT")) && now("TWSMF.DAT")->size() % message_field::kSize == 0);
  }
  if (const auto lines = was("TWOPENG.DAT"); lines && (lines->empty() || lines->back() == '\n')) {
    fuzz::Check(kept(lines, now("TWOPENG.DAT")));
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
  FinishJournal(files, clock, note);  // nothing left to do
  if (files.Names() != names) std::abort();
  for (size_t i = 0; i < names.size(); ++i) {
    if (files.FileBytes(names[i]) != contents[i]) std::abort();
  }
  return 0;
}
