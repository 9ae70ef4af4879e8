// The seams' test implementations: a fixed clock, a scripted random source, a
// scripted keyboard, a tone recorder, an event recorder, a temporary game
// directory and a file system that fails one chosen call. The virtual screen is the console's.
#ifndef CORVANE_TESTING_TEST_SUPPORT_H_
#define CORVANE_TESTING_TEST_SUPPORT_H_

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/mission_history.h"
#include "platform/clock.h"
#include "platform/event_sink.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/tone.h"
#include "testing/memory_file_system.h"

namespace corvane::testing {

using Bytes = std::vector<uint8_t>;

class FixedClock : public Clock {
 public:
  FixedClock() { Set(2026, 12, 12, 14, 30, 15, 0.25); }
  // The time seen until the next Set; `fraction` is added to the seconds
  // since midnight.
  void Set(int year, int month, int day, int hour = 12, int minute = 0,
           int second = 0, double fraction = 0);
  LocalTime Now() override { return now_; }
  // Waits for nothing; the time stands still.
  void Sleep(double seconds) override { slept_ += seconds; }
  double slept() const { return slept_; }

 private:
  LocalTime now_;
  double slept_ = 0;
};

// Hands out the numbers it was given, in order. Running out fails the test
// and throws, ending the run under test. Its entropy counts up from 1, so
// every seeding gets its own; the seeds are kept.
class ScriptedRandom : public Random {
 public:
  ScriptedRandom() = default;
  explicit ScriptedRandom(std::vector<double> values) { Add(values); }
  void Add(const std::vector<double>& values) { values_.insert(values_.end(), values.begin(), values.end()); }
  void Seed(const SeedParts& parts) override {
    seeds_.push_back(parts.clock);
    seed_parts_.push_back(parts);
  }
  double Next() override;
  uint64_t Entropy() override { return ++entropy_; }

  // The clock part of each seed, in order.
  const std::vector<double>& seeds() const { return seeds_; }
  const std::vector<SeedParts>& seed_parts() const { return seed_parts_; }
  size_t remaining() const { return values_.size(); }

 private:
  std::deque<double> values_;
  std::vector<double> seeds_;
  std::vector<SeedParts> seed_parts_;
  uint64_t entropy_ = 0;
};

// The real mixed stream, whose entropy is whatever `entropy` returns: runs a
// test can repeat.
class MixedRandomWithEntropy : public Random {
 public:
  explicit MixedRandomWithEntropy(std::function<uint64_t()> entropy)
      : entropy_(std::move(entropy)), mixed_(NewMixedRandom()) {}
  void Seed(const SeedParts& parts) override { mixed_->Seed(parts); }
  double Next() override { return mixed_->Next(); }
  uint64_t Entropy() override { return entropy_(); }

 private:
  std::function<uint64_t()> entropy_;
  std::unique_ptr<Random> mixed_;
};

// Gives the keys of its script, then reports the end of input.
class ScriptedKeyboard : public Keyboard {
 public:
  ScriptedKeyboard() = default;
  explicit ScriptedKeyboard(const std::string& keys) { Type(keys); }
  // Adds keys; "\r" is Enter and "\b" Backspace.
  void Type(const std::string& keys) { keys_.insert(keys_.end(), keys.begin(), keys.end()); }
  std::optional<uint8_t> ReadKey() override;
  size_t remaining() const { return keys_.size(); }

 private:
  std::deque<char> keys_;
};

class RecordingTone : public Tone {
 public:
  void Play(int frequency_hz, int ticks) override { tones_.emplace_back(frequency_hz, ticks); }
  const std::vector<std::pair<int, int>>& tones() const { return tones_; }
  void clear() { tones_.clear(); }

 private:
  std::vector<std::pair<int, int>> tones_;
};

// Keeps the event lines, in order.
class RecordingEvents : public EventSink {
 public:
  void Event(std::string_view line) override { lines_.emplace_back(line); }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// A test's game directory, on the disk or in memory. Names are taken
// exactly as given; the file system of files() finds them as the programs
// do, without regard to letter case.
class TestDirectory {
 public:
  virtual ~TestDirectory() = default;
  // The directory as the programs see it.
  virtual FileSystem& files() = 0;
  virtual void Write(const std::string& name, const Bytes& bytes) const = 0;
  void Write(const std::string& name, const std::string& text) const {
    Write(name, Bytes(text.begin(), text.end()));
  }
  virtual Bytes Read(const std::string& name) const = 0;  // fails the test when missing
  std::string ReadText(const std::string& name) const;
  virtual bool Exists(const std::string& name) const = 0;
  virtual std::vector<std::string> Names() const = 0;  // sorted
  virtual void Remove(const std::string& name) const = 0;  // when it exists
  // False where the directory holds one file for names that differ only in
  // letter case (Windows): tests of several such files skip there.
  virtual bool TellsCaseApart() const = 0;
};

// A fresh directory on the disk, removed with everything in it at the end of
// the test.
class TempDir : public TestDirectory {
 public:
  TempDir();
  ~TempDir() override;
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  FileSystem& files() override;
  using TestDirectory::Write;
  void Write(const std::string& name, const Bytes& bytes) const override;
  Bytes Read(const std::string& name) const override;
  bool Exists(const std::string& name) const override;
  std::vector<std::string> Names() const override;
  void Remove(const std::string& name) const override;
  bool TellsCaseApart() const override;

 private:
  std::string path_;
  std::unique_ptr<FileSystem> files_;
};

// A directory in memory, for tests of no real file behaviour: no disk, no
// flush that waits for one. It tells letter case apart.
class MemoryDir : public TestDirectory {
 public:
  MemoryDir();
  ~MemoryDir() override;
  FileSystem& files() override;
  using TestDirectory::Write;
  void Write(const std::string& name, const Bytes& bytes) const override;
  Bytes Read(const std::string& name) const override;
  bool Exists(const std::string& name) const override;
  std::vector<std::string> Names() const override;
  void Remove(const std::string& name) const override;
  bool TellsCaseApart() const override { return true; }

 private:
  std::unique_ptr<MemoryFileSystem> files_;
};

// Passes the calls of a file to another; a test overrides the calls it
// watches or changes. Append and ScanInPlace keep File's own (a write at the
// end through this file's Write; not in place, as for every file that wraps
// another), so that a wrapper that watches writes or reads sees them all.
class ForwardingFile : public File {
 public:
  explicit ForwardingFile(std::unique_ptr<File> base) : base_(std::move(base)) {}
  size_t Read(uint64_t offset, std::span<uint8_t> out) override {
    return base_->Read(offset, out);
  }
  void Write(uint64_t offset, std::span<const uint8_t> data) override {
    base_->Write(offset, data);
  }
  uint64_t Size() override { return base_->Size(); }
  void Truncate(uint64_t length) override { base_->Truncate(length); }
  void Reserve(uint64_t offset, uint64_t length) override { base_->Reserve(offset, length); }
  bool StillNamed() override { return base_->StillNamed(); }
  void Sync() override { base_->Sync(); }
  void Close() override { base_->Close(); }
  const std::string& name() const override { return base_->name(); }

 protected:
  File& base() { return *base_; }

 private:
  std::unique_ptr<File> base_;
};

// Passes every call to another file system; a test overrides the calls it
// watches or changes.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& base) : base_(base) {}
  std::string Find(std::string_view name) override { return base_.Find(name); }
  std::unique_ptr<File> OpenOrCreate(std::string_view name) override {
    return base_.OpenOrCreate(name);
  }
  std::unique_ptr<File> OpenExisting(std::string_view name) override {
    return base_.OpenExisting(name);
  }
  std::unique_ptr<File> OpenForReading(std::string_view name) override {
    return base_.OpenForReading(name);
  }
  std::unique_ptr<File> OpenForSearch(std::string_view name) override {
    return base_.OpenForSearch(name);
  }
  void Remove(std::string_view name) override { base_.Remove(name); }
  void Rename(std::string_view from, std::string_view to) override { base_.Rename(from, to); }
  void SyncDirectory() override { base_.SyncDirectory(); }
  void Relist() override { base_.Relist(); }
  void CreateFilesLike(std::string_view model) override { base_.CreateFilesLike(model); }
  std::unique_ptr<FileLock> TryLock(std::string_view name) override {
    return base_.TryLock(name);
  }
  std::string LockHolder(std::string_view name) override { return base_.LockHolder(name); }
  std::unique_ptr<File> OpenOwn(std::string_view name) override { return base_.OpenOwn(name); }
  std::unique_ptr<File> CreateOwn(std::string_view name) override {
    return base_.CreateOwn(name);
  }
  Space SpaceLeft() override { return base_.SpaceLeft(); }

 private:
  FileSystem& base_;
};

// What a FaultyFileSystem can be told to fail.
enum class Fault { kOpen, kRead, kWrite, kRemove };

// Thrown by a FaultyFileSystem told to stop dead. The programs never catch
// it, so the directory stays as the stop left it, as after a power cut or a
// kill.
struct StopDead {};

// Passes every call to a real file system, but fails the chosen call on the
// file of the given name (matched without regard to letter case): after
// `successes` calls of that kind on that file have gone through, the next one
// throws Error (kIo) without doing anything.
//
// It also counts the writes (to any file; a deletion and a rename count as
// one) and the flushes (File::Sync), and can end the k-th of them, counting
// from 1: a write cut short writes the first half of its bytes.
class FaultyFileSystem : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& base) : base_(base) {}
  void FailOn(Fault fault, std::string name, int successes = 0);
  bool fired() const { return (plan_ && plan_->fired) || counts_->fired; }

  // The k-th write is cut short, then the run stops dead.
  void StopAtWrite(int k) { counts_->stop_at_write = k; }
  // The k-th write is cut short and fails as on a full disk.
  void FailAtWrite(int k) { counts_->fail_at_write = k; }
  // The k-th flush fails.
  void FailAtFlush(int k) { counts_->fail_at_flush = k; }
  int writes() const { return counts_->writes; }
  int flushes() const { return counts_->flushes; }

  struct Counts {
    int writes = 0;
    int flushes = 0;
    int stop_at_write = 0;
    int fail_at_write = 0;
    int fail_at_flush = 0;
    bool fired = false;
    // Counts a write of `size` bytes; how many of them to write when this
    // is the one to end, with `end` set to throw after them.
    size_t Write(size_t size, bool& end);
    void Stop(const std::string& name) const;  // throws as the plan says
    void Flush(const std::string& name);
  };

  std::string Find(std::string_view name) override { return base_.Find(name); }
  std::unique_ptr<File> OpenOrCreate(std::string_view name) override;
  std::unique_ptr<File> OpenExisting(std::string_view name) override;
  std::unique_ptr<File> OpenForReading(std::string_view name) override;
  void Remove(std::string_view name) override;
  void Rename(std::string_view from, std::string_view to) override;
  void SyncDirectory() override { base_.SyncDirectory(); }
  void Relist() override { base_.Relist(); }
  void CreateFilesLike(std::string_view model) override { base_.CreateFilesLike(model); }
  std::unique_ptr<FileLock> TryLock(std::string_view name) override { return base_.TryLock(name); }
  std::string LockHolder(std::string_view name) override { return base_.LockHolder(name); }
  std::unique_ptr<File> OpenOwn(std::string_view name) override;
  std::unique_ptr<File> CreateOwn(std::string_view name) override;
  Space SpaceLeft() override { return base_.SpaceLeft(); }

  struct Plan {
    Fault fault;
    std::string name;
    int successes;
    bool fired = false;
    // Throws when this call is the one to fail.
    void Check(Fault kind, const std::string& file_name);
  };

 private:
  std::unique_ptr<File> Wrap(std::unique_ptr<File> file);
  FileSystem& base_;
  std::shared_ptr<Plan> plan_;
  std::shared_ptr<Counts> counts_ = std::make_shared<Counts>();
};

// Bytes as a readable hex dump, for failure messages.
std::string Hex(const Bytes& bytes);

// A mission history: its header line, then these lines, each with CR LF.
std::string HistoryFile(const std::vector<std::string>& lines);

// What File::ScanInPlace of the bytes [offset, offset + size) returns, and
// the bytes its scan went through, or "(none)" when no scan went through
// them.
std::pair<InPlace, std::string> SeenInPlace(File& file, uint64_t offset, size_t size);

// The escape sequences in `bytes` that a classic BBS terminal does not know,
// in order, each as printable text: every ESC must start ESC[ n m with one
// parameter n of 0, 1, 5, 30 to 37 or 40 to 47, or with `moves`, a cursor
// position ESC[r;cH or ESC[H, or ESC[2J.
std::vector<std::string> NonClassicAnsi(std::string_view bytes, bool moves = false);

}  // namespace corvane::testing

namespace corvane {

// A line of the mission history in a test's failure message.
void PrintTo(const HistoryRecord& record, std::ostream* out);

}  // namespace corvane

#endif  // CORVANE_TESTING_TEST_SUPPORT_H_
