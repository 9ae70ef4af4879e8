// A run of `missions` over game files of the fuzzer's choosing, stopped dead
// at one of its writes, then a write of the game's, then the next start. The
// start leaves every file of the game as before the run or as the whole run
// leaves it, never between, with the game's write kept, and logs the run's
// lines exactly when it is whole: no message without its payment, no
// payment without its message, no game write lost, no payment twice.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "common/journal.h"
#include "common/startup.h"
#include "common/subspace.h"
#include "fuzz/cases.h"
#include "generator/locked_run.h"
#include "generator/run_event.h"
#include "platform/error.h"
#include "platform/virtual_screen.h"
#include "testing/memory_file_system.h"
#include "testing/test_support.h"

namespace {

using corvane::fuzz::Bytes;
using Files = std::map<std::string, Bytes>;

struct Stop {};

// Stops dead at the k-th write (a deletion and a rename count as one), after
// writing the first half of its bytes, or none.
class Stopping : public corvane::testing::ForwardingFileSystem {
 public:
  Stopping(corvane::FileSystem& base, int k, bool half)
      : ForwardingFileSystem(base), k_(k), half_(half) {}
  bool stopped() const { return writes_ >= k_; }

  std::unique_ptr<corvane::File> OpenOrCreate(std::string_view name) override {
    return Wrap(ForwardingFileSystem::OpenOrCreate(name));
  }
  std::unique_ptr<corvane::File> OpenExisting(std::string_view name) override {
    return Wrap(ForwardingFileSystem::OpenExisting(name));
  }
  std::unique_ptr<corvane::File> OpenOwn(std::string_view name) override {
    return Wrap(ForwardingFileSystem::OpenOwn(name));
  }
  std::unique_ptr<corvane::File> CreateOwn(std::string_view name) override {
    return Wrap(ForwardingFileSystem::CreateOwn(name));
  }
  void Remove(std::string_view name) override {
    Count();
    ForwardingFileSystem::Remove(name);
  }
  void Rename(std::string_view from, std::string_view to) override {
    Count();
    ForwardingFileSystem::Rename(from, to);
  }

 private:
  class File : public corvane::testing::ForwardingFile {
   public:
    File(std::unique_ptr<corvane::File> base, Stopping& files)
        : ForwardingFile(std::move(base)), files_(files) {}
    void Write(uint64_t offset, std::span<const uint8_t> data) override {
      if (++files_.writes_ == files_.k_) {
        base().Write(offset, data.first(files_.half_ ? data.size() / 2 : 0));
        throw Stop{};
      }
      base().Write(offset, data);
    }
    void Truncate(uint64_t length) override {
      files_.Count();
      base().Truncate(length);
    }

   private:
    Stopping& files_;
  };

  std::unique_ptr<corvane::File> Wrap(std::unique_ptr<corvane::File> file) {
    return std::make_unique<File>(std::move(file), *this);
  }
  void Count() {
    if (++writes_ == k_) throw Stop{};
  }

  int k_;
  bool half_;
  int writes_ = 0;
};

// Draws from the input, kept so that a second run draws the same.
class Kept : public corvane::Random {
 public:
  explicit Kept(corvane::fuzz::FuzzReader* input) : input_(input) {}
  void Seed(const corvane::SeedParts&) override {}
  uint64_t Entropy() override { return 0; }
  double Next() override {
    if (input_ != nullptr) draws_.push_back(input_->Fraction());
    return next_ < draws_.size() ? draws_[next_++] : 0;
  }
  void Replay() {
    input_ = nullptr;
    next_ = 0;
  }

 private:
  corvane::fuzz::FuzzReader* input_;
  std::vector<double> draws_;
  size_t next_ = 0;
};

class Lines : public corvane::RunEventSink {
 public:
  void Add(const corvane::RunEvent& event) override { lines.push_back(event.line); }
  std::vector<std::string> lines;
};

Files Snapshot(const corvane::MemoryFileSystem& files) {
  Files all;
  for (const std::string& name : files.Names()) {
    if (name != "Missions.Lck") all[name] = files.FileBytes(name);
  }
  return all;
}

void Lay(corvane::MemoryFileSystem& files, const Files& all) {
  for (const auto& [name, bytes] : all) files.SetFile(name, bytes);
}

// Bytes that differ at every place from both `a` and `b`.
Bytes Unlike(const Bytes& a, const Bytes& b) {
  Bytes out(a.size());
  for (size_t i = 0; i < a.size(); ++i) {
    while (out[i] == a[i] || (i < b.size() && out[i] == b[i])) ++out[i];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvane;
  fuzz::FuzzReader reader(data, size);
  const auto c = fuzz::ReadCase<fuzz::RestartCase>(reader);
  Files before;
  for (const auto& [name, bytes] : c.run.Files()) {
    if (*bytes) before[name] = **bytes;
  }
  VirtualScreen screen;
  fuzz::StandingClock clock(c.run.time);
  Kept random(&reader);
  const GeneratorOptions options{.force = c.run.force};
  const auto note = [](const std::string&) {};

  // The whole run.
  MemoryFileSystem whole_files;
  Lay(whole_files, before);
  Lines logged;
  GeneratorPlatform whole_platform{whole_files, screen, clock, random, logged};
  try {
    RunGeneratorLocked(whole_platform, options, note);
  } catch (const Error&) {
    return 0;  // a run that ends in an error changes nothing: nothing to stop
  }
  const Files after = Snapshot(whole_files);

  // The same run, stopped.
  MemoryFileSystem files;
  Lay(files, before);
  Stopping stopping(files, c.stop, c.half);
  random.Replay();
  Lines stopped_lines;
  GeneratorPlatform stopped{stopping, screen, clock, random, stopped_lines};
  try {
    RunGeneratorLocked(stopped, options, note);
  } catch (const Stop&) {
  }
  if (!stopping.stopped()) return 0;
  fuzz::Check(stopped_lines.lines.empty());

  // The game writes.
  Files was = before, whole = after;
  Bytes game;  // what the game appended, if it did
  std::string appended;
  const char* placed[] = {"TWDATA.DAT", "FERRENGI.DAT", "ALIENS.DAT"};
  if (c.write >= 1 && c.write <= 3) {
    const std::string name = files.Find(placed[c.write - 1]);
    const Bytes now = name.empty() ? Bytes{} : files.FileBytes(name);
    if (!now.empty() && was.count(name) && whole.count(name)) {
      const uint64_t offset = c.at % now.size();
      const size_t length = std::min<size_t>(c.length, now.size() - offset);
      const auto range = [&](const Bytes& file) {
        Bytes part(length, 0);
        for (size_t i = 0; i < length && offset + i < file.size(); ++i) part[i] = file[offset + i];
        return part;
      };
      const Bytes bytes = Unlike(range(was[name]), range(whole[name]));
      files.OpenExisting(name)->Write(offset, bytes);
      for (Files* side : {&was, &whole}) {
        Bytes& file = (*side)[name];
        if (file.size() < offset + length) file.resize(offset + length);
        std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<long>(offset));
      }
    }
  } else if (c.write == 4 || c.write == 5) {
    // A whole message after whole messages, a line after ended lines.
    appended = files.Find(c.write == 4 ? kMessagesFileName : "TWOPENG.DAT");
    const Bytes now = appended.empty() ? Bytes{} : files.FileBytes(appended);
    const bool ends_whole = c.write == 4 ? now.size() % message_field::kSize == 0
                                         : now.empty() || now.back() == '\n';
    if (!appended.empty() && ends_whole) {
      const std::string line = "~2Kel ~5bought a planet\r\n";
      game = c.write == 4 ? Bytes(message_field::kSize, 'g') : Bytes(line.begin(), line.end());
      files.OpenExisting(appended)->Append(game);
    }
  }

  // The next start.
  std::vector<std::string> notes;
  std::vector<JournalEvent> finished;
  try {
    finished = FinishJournal(files, clock, [&](const std::string& line) { notes.push_back(line); });
  } catch (const Error&) {
    return 0;  // a file that cannot be read, say: the start ends, and says so
  }
  fuzz::Check(files.Find(kJournalFileName).empty());
  Files now = Snapshot(files);
  if (!game.empty()) {
    // The game's bytes stand once after what the run saw; a part of ours cut
    // short before them stays, as the note says.
    Bytes& file = now[appended];
    const size_t from = was.count(appended) ? was[appended].size() : 0;
    const auto at = std::search(file.begin() + static_cast<long>(std::min(from, file.size())),
                                file.end(), game.begin(), game.end());
    fuzz::Check(at != file.end());
    auto cut = at;
    if (c.write == 5) {
      while (cut != file.begin() + static_cast<long>(from) && cut[-1] != '\n') --cut;
    }
    for (const std::string& line : notes) {
      unsigned long long part = 0, offset = 0;
      if (std::sscanf(line.c_str(), (appended + ": %llu bytes at offset %llu are a part").c_str(),
                      &part, &offset) == 2 &&
          offset + part == static_cast<uint64_t>(at - file.begin())) {
        cut = file.begin() + static_cast<long>(offset);
      }
    }
    file.erase(cut, at + static_cast<long>(game.size()));
  }
  const bool is_whole = now == whole;
  fuzz::Check(is_whole || now == was);
  std::vector<std::string> lines;
  for (const JournalEvent& event : finished) lines.push_back(event.line);
  fuzz::Check(lines == (is_whole ? logged.lines : std::vector<std::string>{}));
  return 0;
}
