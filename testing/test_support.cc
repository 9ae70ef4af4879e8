// Test implementations of the seams.
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string_view>
#include <random>
#include <stdexcept>

#include "platform/error.h"

namespace corvane::testing {

// Keeps the date and time fields as given and derives the last field as seconds since midnight:
// the constructor's 14:30:15 with 0.25 gives 14*3600 + 30*60 + 15 + 0.25 = 52215.25.
void FixedClock::Set(int year, int month, int day, int hour, int minute, int second,
                     double fraction) {
  now_ = LocalTime{year, month, day, hour, minute, second,
                   hour * 3600.0 + minute * 60.0 + second + fraction};
}

// ADD_FAILURE records the failure before the throw, so the test fails even when the code under
// test catches the logic_error and carries on.
double ScriptedRandom::Next() {
  if (values_.empty()) {
    ADD_FAILURE() << "the scripted random source ran out of numbers";
    throw std::logic_error("scripted random source ran out");
  }
  const double r = values_.front();
  values_.pop_front();
  return r;
}

// An empty script yields nullopt, never a key; the cast keeps bytes above 0x7F as 128 to 255 even
// where char is signed.
std::optional<uint8_t> ScriptedKeyboard::ReadKey() {
  if (keys_.empty()) return std::nullopt;
  const char c = keys_.front();
  keys_.pop_front();
  return static_cast<uint8_t>(c);
}

TempDir::TempDir() {
  // The counter is shared by every TempDir in the process, so two names differ even if
  // random_device returns the same value twice.
  static std::atomic<int> counter{0};
  std::random_device seed;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (;;) {
    std::filesystem::path candidate =
        base / ("corvane-test-" + std::to_string(seed()) + "-" + std::to_string(counter++));
    // create_directory returns false only when the name is already taken, and the loop then tries
    // another name; other failures throw out of the constructor.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate.string();
      return;
    }
  }
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const Bytes& bytes) const {
  // trunc replaces any earlier content of the file with exactly these bytes.
  std::ofstream out(path_ + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Thrown, not asserted: an assertion here would end only this helper, and
  // the test would go on without its file.
  if (!out.good()) throw std::runtime_error("cannot write " + name + " in " + path_);
}

Bytes TempDir::Read(const std::string& name) const {
  std::ifstream in(path_ + "/" + name, std::ios::binary);
  // The check is non-fatal: a missing file is reported, and the empty Bytes it yields lets the
  // test go on and fail its later comparisons too.
  EXPECT_TRUE(in.good()) << name << " is missing";
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TestDirectory::ReadText(const std::string& name) const {
  // Goes through the virtual Read, so it serves TempDir and MemoryDir alike, with the same report
  // on a missing file.
  const Bytes bytes = Read(name);
  return std::string(bytes.begin(), bytes.end());
}

FileSystem& TempDir::files() {
  // Created on first use and kept, so every caller shares one file system over the directory until
  // the TempDir is destroyed.
  if (!files_) files_ = NewDirectoryFileSystem(path_);
  return *files_;
}

// Removing a name that is not there returns false and does nothing.
void TempDir::Remove(const std::string& name) const { std::filesystem::remove(path_ + "/" + name); }

bool TempDir::Exists(const std::string& name) const {
  return std::filesystem::exists(path_ + "/" + name);
}

std::vector<std::string> TempDir::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no set order, so the names are sorted to keep results comparable from
  // run to run.
  std::sort(names.begin(), names.end());
  return names;
}

bool TempDir::TellsCaseApart() const {
  const std::string probe = path_ + "/case.probe";
  { std::ofstream(probe, std::ios::binary); }
  // On a file system that ignores letter case, the upper-case name finds the lower-case probe just
  // written; the probe is removed before returning.
  const bool apart = !std::filesystem::exists(path_ + "/CASE.PROBE");
  std::filesystem::remove(probe);
  return apart;
}

MemoryDir::MemoryDir() : files_(std::make_unique<MemoryFileSystem>()) {}
MemoryDir::~MemoryDir() = default;

FileSystem& MemoryDir::files() { return *files_; }

void MemoryDir::Write(const std::string& name, const Bytes& bytes) const {
  files_->SetFile(name, bytes);
}

Bytes MemoryDir::Read(const std::string& name) const {
  const std::shared_ptr<MemoryFileSystem::Node> node = files_->NodeOf(name);
  EXPECT_TRUE(node) << name << " is missing";
  // A missing name yields empty bytes after the non-fatal report.
  return node ? node->bytes : Bytes{};
}

bool MemoryDir::Exists(const std::string& name) const { return files_->NodeOf(name) != nullptr; }

std::vector<std::string> MemoryDir::Names() const { return files_->Names(); }

void MemoryDir::Remove(const std::string& name) const {
  // The Exists guard makes removing a missing name a no-op, whatever MemoryFileSystem::Remove
  // would do with it.
  if (Exists(name)) files_->Remove(name);
}

void FaultyFileSystem::Plan::Check(Fault kind, const std::string& file_name) {
  // Once fired, a plan never fires again, so it fails at most one call; calls of another kind or
  // on another file pass without being counted.
  if (fired || kind != fault || !SameNameIgnoringCase(file_name, name)) return;
  // With successes 2, the first two matching calls leave it at 1, then 0; the third finds 0, fires
  // and leaves it at -1.
  if (successes-- > 0) return;
  fired = true;
  throw Error(ErrorKind::kIo, file_name + ": injected failure");
}

void FaultyFileSystem::FailOn(Fault fault, std::string name, int successes) {
  // Replaces any earlier plan. Files opened before this call keep the plan they were wrapped with,
  // so only files opened afterwards see the new one.
  plan_ = std::make_shared<Plan>(Plan{fault, std::move(name), successes});
}

size_t FaultyFileSystem::Counts::Write(size_t size, bool& end) {
  ++writes;
  // A limit of 0 never matches, since writes is at least 1 here.
  end = writes == stop_at_write || writes == fail_at_write;
  // Ending a 10-byte write passes 5 bytes; the size 1 used by Remove and Rename passes 0, so that
  // operation does nothing.
  return end ? size / 2 : size;
}

void FaultyFileSystem::Counts::Stop(const std::string& name) const {
  // When both limits name the same write, StopDead wins over the I/O error.
  if (writes == stop_at_write) throw StopDead{};
  throw Error(ErrorKind::kIo, name + ": cannot write: No space left on device (injected)");
}

void FaultyFileSystem::Counts::Flush(const std::string& name) {
  // Every Sync is counted, planned or not; the failing one throws before the base file flushes
  // anything.
  if (++flushes == fail_at_flush) {
    fired = true;
    throw Error(ErrorKind::kIo, name + ": cannot flush to the disk: Input/output error (injected)");
  }
}

namespace {

// Shares its file system's Plan and Counts, so writes and flushes on every file opened through it
// add up in one place.
class FaultyFile : public ForwardingFile {
 public:
  FaultyFile(std::unique_ptr<File> base, std::shared_ptr<FaultyFileSystem::Plan> plan,
             std::shared_ptr<FaultyFileSystem::Counts> counts)
      : ForwardingFile(std::move(base)), plan_(std::move(plan)), counts_(std::move(counts)) {}
  size_t Read(uint64_t offset, std::span<uint8_t> out) override {
    if (plan_) plan_->Check(Fault::kRead, name());
    return base().Read(offset, out);
  }
  void Write(uint64_t offset, std::span<const uint8_t> data) override {
    // The plan is checked first: a planned failure throws before the write is counted or any byte
    // reaches the base file.
    if (plan_) plan_->Check(Fault::kWrite, name());
    bool end = false;
    const size_t n = counts_->Write(data.size(), end);
    // An empty write, or an ending write cut to nothing, skips the base file.
    if (n > 0) base().Write(offset, data.first(n));
    if (end) {
      counts_->fired = true;
      counts_->Stop(name());
    }
  }
  void Sync() override {
    counts_->Flush(name());
    base().Sync();
  }

 private:
  std::shared_ptr<FaultyFileSystem::Plan> plan_;
  std::shared_ptr<FaultyFileSystem::Counts> counts_;
};

}  // namespace

std::unique_ptr<File> FaultyFileSystem::Wrap(std::unique_ptr<File> file) {
  return std::make_unique<FaultyFile>(std::move(file), plan_, counts_);
}

std::unique_ptr<File> FaultyFileSystem::OpenOrCreate(std::string_view name) {
  // The check comes before the base call, so a failed open creates or opens nothing.
  if (plan_) plan_->Check(Fault::kOpen, std::string(name));
  return Wrap(base_.OpenOrCreate(name));
}

std::unique_ptr<File> FaultyFileSystem::OpenExisting(std::string_view name) {
  if (plan_) plan_->Check(Fault::kOpen, std::string(name));
  return Wrap(base_.OpenExisting(name));
}

std::unique_ptr<File> FaultyFileSystem::OpenForReading(std::string_view name) {
  if (plan_) plan_->Check(Fault::kOpen, std::string(name));
  return Wrap(base_.OpenForReading(name));
}

std::unique_ptr<File> FaultyFileSystem::OpenOwn(std::string_view name) {
  if (plan_) plan_->Check(Fault::kOpen, std::string(name));
  return Wrap(base_.OpenOwn(name));
}

std::unique_ptr<File> FaultyFileSystem::CreateOwn(std::string_view name) {
  if (plan_) plan_->Check(Fault::kOpen, std::string(name));
  return Wrap(base_.CreateOwn(name));
}

void FaultyFileSystem::Remove(std::string_view name) {
  if (plan_) plan_->Check(Fault::kRemove, std::string(name));
  bool end = false;
  // A deletion counts as one write of size 1; when it is the one to end, nothing is removed before
  // Stop throws.
  counts_->Write(1, end);
  if (end) {
    counts_->fired = true;
    counts_->Stop(std::string(name));
  }
  base_.Remove(name);
}

// Renames are never subject to a Plan, since Fault has no kind for them; they only count as a
// write.
void FaultyFileSystem::Rename(std::string_view from, std::string_view to) {
  bool end = false;
  counts_->Write(1, end);
  if (end) {
    counts_->fired = true;
    counts_->Stop(std::string(from));
  }
  base_.Rename(from, to);
}

std::string Hex(const Bytes& bytes) {
  std::string out;
  char cell[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Two upper-case digits per byte; cell holds them and the terminator.
    std::snprintf(cell, sizeof cell, "%02X", bytes[i]);
    // Bytes are separated by spaces, with a new line every 16 bytes: {0x0A, 0xFF} gives "0A FF".
    out += (i == 0 ? "" : (i % 16 == 0 ? "\n" : " "));
    out += cell;
  }
  return out;
}

std::pair<InPlace, std::string> SeenInPlace(File& file, uint64_t offset, size_t size) {
  // A pattern that takes no place: the scan copies the whole range as its
  // head.
  AnchorPattern pattern;
  pattern.anchor = "\r\n";
  AnchorPlace place;
  char copy;
  // Sized to the whole range so the head can take all of it; its content is reported only when
  // scan.done is set.
  std::string seen(size, '\0');
  AnchorScan scan;
  scan.pattern = &pattern;
  scan.places = std::span(&place, 1);
  scan.copies = std::span(&copy, 1);
  scan.head = std::span(seen);
  const InPlace result = file.ScanInPlace(offset, size, scan);
  return {result, scan.done ? seen : "(none)"};
}

std::string HistoryFile(const std::vector<std::string>& lines) {
  std::string file = std::string(kHistoryHeader) + "\r\n";
  for (const std::string& line : lines) file += line + "\r\n";
  return file;
}

std::vector<std::string> NonClassicAnsi(std::string_view bytes, bool moves) {
  std::vector<std::string> refused;
  for (size_t at = bytes.find('\x1b'); at != std::string_view::npos;
       at = bytes.find('\x1b', at + 1)) {
    // The sequence: ESC [, parameters and separators, and a final byte.
    size_t end = at + 1;
    if (end < bytes.size() && bytes[end] == '[') {
      ++end;
      while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) {
        ++end;
      }
    }
    // The final byte is included, clipped at the end of the input, so a sequence cut off by the
    // end is judged on what is there; without '[' the sequence is ESC and the byte after it.
    const std::string_view sequence = bytes.substr(at, std::min(end + 1, bytes.size()) - at);
    const std::string_view body = sequence.substr(1);
    bool classic = false;
    if (body.size() >= 3 && body.front() == '[' && body.back() == 'm') {
      const std::string_view n = body.substr(1, body.size() - 2);
      // Only one- or two-digit single parameters count: "\x1b[31m" gives n "31" and passes, while
      // "\x1b[1;31m" and "\x1b[007m" give -1 and are refused.
      const int value = n.empty() || n.size() > 2 || n.find(';') != std::string_view::npos
                            ? -1
                            : std::stoi(std::string(n));
      classic = value == 0 || value == 1 || value == 5 || (value >= 30 && value <= 37) ||
                (value >= 40 && value <= 47);
    } else if (moves && body.size() >= 2 && body.front() == '[' && body.back() == 'H') {
      const std::string_view position = body.substr(1, body.size() - 2);
      const size_t semicolon = position.find(';');
      // Accepts "[H" and "[5;10H"; "[;5H", "[5;H" and "[1;2;3H" are refused.
      classic = position.empty() ||
                (semicolon != std::string_view::npos && semicolon > 0 &&
                 semicolon + 1 < position.size() &&
                 position.find(';', semicolon + 1) == std::string_view::npos);
    } else if (moves) {
      classic = body == "[2J";
    }
    if (!classic) {
      std::string shown = "ESC";
      shown += body;
      refused.push_back(shown);
    }
  }
  return refused;
}

}  // namespace corvane::testing

namespace corvane {

// Lives in corvane, not corvane::testing, because gtest finds PrintTo through argument-dependent
// lookup in the record's own namespace.
void PrintTo(const HistoryRecord& record, std::ostream* out) { *out << EncodeHistoryLine(record); }

}  // namespace corvane
