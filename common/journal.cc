// The journal: its bytes, the steps a run can make, the commit of a run's
// view, and the finishing of a stopped run's journal.
#include "common/journal.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>

#include "common/announcements.h"
#include "common/coding.h"
#include "common/mission_lock.h"
#include "common/startup.h"
#include "common/subspace.h"
#include "platform/error.h"

namespace corvane {
namespace {

using Bytes = std::vector<uint8_t>;

// A header, the body (a step count, then the steps), then one progress byte
// per step.
namespace layout {
constexpr std::array<uint8_t, 8> kMagic = {'C', 'V', 'J', 'O', 'U', 'R', 'N', '1'};
constexpr uint64_t kBodyLength = 8;
constexpr int kBodyLengthWidth = 4;
constexpr uint64_t kChecksum = 12;  // CRC-32 of the body, as zip
constexpr int kChecksumWidth = 4;
constexpr uint64_t kHeaderSize = 16;
static_assert(kMagic.size() == kBodyLength);
static_assert(kBodyLength + kBodyLengthWidth == kChecksum);
static_assert(kChecksum + kChecksumWidth == kHeaderSize);
// The widths of the body's numbers.
constexpr int kCountWidth = 4;
constexpr int kKindWidth = 1;
constexpr int kNameWidth = 2;    // the length of a name
constexpr int kOffsetWidth = 8;
constexpr int kRunWidth = 4;     // the length of a run of bytes
}  // namespace layout

constexpr uint8_t kDone = 1;  // a progress byte of a step carried out
constexpr size_t kBlockSize = 64 << 10;

class Crc32 {
 public:
  void Add(std::span<const uint8_t> bytes) {
    static const std::array<uint32_t, 256> table = [] {
      std::array<uint32_t, 256> t{};
      for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
      }
      return t;
    }();
    for (uint8_t b : bytes) state_ = table[(state_ ^ b) & 0xFF] ^ (state_ >> 8);
  }
  uint32_t value() const { return state_ ^ 0xFFFFFFFFu; }

 private:
  uint32_t state_ = 0xFFFFFFFFu;
};

// ---- The bytes ----

template <int Width, class Range>
void PutRun(Bytes& out, const Range& bytes) {
  AppendFixed<Width>(out, bytes.size());
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Reads a journal front to back, wherever its bytes are; a read past `end`
// marks it bad and yields nothing, so a length in the journal never makes
// a buffer larger than the journal.
class Reader {
 public:
  using Source = std::function<void(uint64_t offset, std::span<uint8_t> out)>;

  Reader(Source source, uint64_t at, uint64_t end) : source_(std::move(source)), at_(at), end_(end) {}
  bool ok() const { return ok_; }
  bool at_end() const { return at_ == end_; }

  template <int Width>
  uint64_t Number() {
    std::array<uint8_t, 8> bytes{};
    if (!Take(std::span(bytes).first(Width))) return 0;
    return GetFixed<Width>(bytes.data());
  }
  Bytes Run(uint64_t n) {
    if (!ok_ || end_ - at_ < n) {
      ok_ = false;
      return {};
    }
    Bytes out(static_cast<size_t>(n));
    Take(out);
    return out;
  }
  ChangeStep Step() {
    ChangeStep step;
    step.kind = static_cast<ChangeStep::Kind>(Number<layout::kKindWidth>());
    const Bytes name = Run(Number<layout::kNameWidth>());
    const Bytes to = Run(Number<layout::kNameWidth>());
    step.name.assign(name.begin(), name.end());
    step.to.assign(to.begin(), to.end());
    step.offset = Number<layout::kOffsetWidth>();
    step.before = Run(Number<layout::kRunWidth>());
    step.after = Run(Number<layout::kRunWidth>());
    return step;
  }

 private:
  bool Take(std::span<uint8_t> out) {
    if (!ok_ || end_ - at_ < out.size()) {
      ok_ = false;
      return false;
    }
    source_(at_, out);
    at_ += out.size();
    return true;
  }

  Source source_;
  uint64_t at_;
  uint64_t end_;
  bool ok_ = true;
};

struct Layout {
  uint64_t count = 0;     // steps
  uint64_t bodyEnd = 0;   // the progress bytes start here
};

// The layout of a journal of `size` bytes written whole, as its length and
// checksum show; nothing when it was written only in part. Reads the body
// block by block.
std::optional<Layout> WholeJournal(const Reader::Source& source, uint64_t size) {
  using namespace layout;
  if (size < kHeaderSize + kCountWidth) return std::nullopt;
  std::array<uint8_t, kHeaderSize> header;
  source(0, header);
  if (!std::equal(kMagic.begin(), kMagic.end(), header.begin())) return std::nullopt;
  const uint64_t length = GetFixed<kBodyLengthWidth>(&header[kBodyLength]);
  if (length < kCountWidth || size - kHeaderSize < length) return std::nullopt;
  Crc32 crc;
  Bytes block(kBlockSize);
  for (uint64_t at = 0; at < length; at += block.size()) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), length - at));
    source(kHeaderSize + at, std::span(block).first(n));
    crc.Add(std::span(block).first(n));
  }
  if (crc.value() != GetFixed<kChecksumWidth>(&header[kChecksum])) return std::nullopt;
  std::array<uint8_t, kCountWidth> count;
  source(kHeaderSize, count);
  Layout whole{GetFixed<kCountWidth>(count.data()), kHeaderSize + length};
  if (size - whole.bodyEnd < whole.count) return std::nullopt;
  return whole;
}

// Reads the steps of a whole journal one at a time.
Reader StepsOf(const Reader::Source& source, const Layout& whole) {
  return Reader(source, layout::kHeaderSize + layout::kCountWidth, whole.bodyEnd);
}

// ---- What a run can do ----

constexpr unsigned Bit(ChangeStep::Kind kind) { return 1u << kind; }

// The files a run changes, and what it does to each, one row a file: the
// kinds of steps it may take there, how what goes at the file's end comes
// (in whole records of a size, or in whole lines), and for a file of ours
// that a run makes anew whole, its one length and the name the damaged one
// is kept under. MISSIONS.BAK is only ever that new name.
struct FileRule {
  const char* name;
  unsigned kinds;
  uint64_t record = 0;     // appends come in whole records of this size
  bool lines = false;      // appends come in whole lines, each ended by CR LF
  uint64_t wholeLength = 0;
  const char* backup = nullptr;
};
constexpr unsigned kPlacedFile = Bit(ChangeStep::kChange) | Bit(ChangeStep::kAppend) |
                                 Bit(ChangeStep::kCreate);
constexpr unsigned kAppendedFile = Bit(ChangeStep::kAppend) | Bit(ChangeStep::kAppendAtEnd) |
                                   Bit(ChangeStep::kCreate);
constexpr FileRule kFileRules[] = {
    {.name = kTwDataFileName, .kinds = Bit(ChangeStep::kChange)},
    {.name = kFerrengiFileName, .kinds = kPlacedFile},
    {.name = kAliensFileName, .kinds = kPlacedFile},
    {.name = kMissionsFileName,
     .kinds = kPlacedFile | Bit(ChangeStep::kRemove) | Bit(ChangeStep::kRename),
     .wholeLength = kMissionFileSize,
     .backup = kMissionsBackupName},
    {.name = kMissionsBackupName, .kinds = 0},
    {.name = kMessagesFileName, .kinds = kAppendedFile, .record = message_field::kSize},
    {.name = kAnnouncementFileName, .kinds = kAppendedFile, .lines = true},
};

const FileRule* RuleFor(std::string_view name) {
  for (const FileRule& rule : kFileRules) {
    if (SameNameIgnoringCase(rule.name, name)) return &rule;
  }
  return nullptr;
}

// A name from a journal, fit for a message whatever bytes it holds.
std::string Shown(std::string_view name) {
  std::string shown;
  for (char c : name.substr(0, 60)) {
    shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  }
  return "\"" + shown + (name.size() > 60 ? "...\"" : "\"");
}

const char* Verb(ChangeStep::Kind kind) {
  switch (kind) {
    case ChangeStep::kChange:
      return "change";
    case ChangeStep::kAppend:
    case ChangeStep::kAppendAtEnd:
      return "append to";
    case ChangeStep::kCreate:
      return "create";
    case ChangeStep::kRemove:
      return "delete";
    case ChangeStep::kRename:
      return "rename";
  }
  return "touch";
}

bool IsDirectoryStep(const ChangeStep& step) {
  return step.kind == ChangeStep::kCreate || step.kind == ChangeStep::kRemove ||
         step.kind == ChangeStep::kRename;
}

// Checks the steps still to be done, in order, against the files as they
// stand and as the steps before leave them: a change within a file's length,
// and a file of ours made anew only as a run makes it (see FileRule).
class StepCheck {
 public:
  explicit StepCheck(FileSystem& files) : files_(files) {}

  // Why no run makes `step` here, or "". A step already done is not
  // checked: the files show it.
  std::string Problem(const ChangeStep& step, bool done) {
    if (std::string problem = StepProblem(step); !problem.empty()) return problem;
    if (done) return "";
    const FileRule& rule = *RuleFor(step.name);
    File& file = Of(step.name);
    std::optional<uint64_t>& length = file.length;
    const uint64_t size = step.after.size();
    if (file.remade && step.kind != ChangeStep::kCreate) {
      return "a step would " + std::string(Verb(step.kind)) + " " + Shown(step.name) +
             " before it is made anew";
    }
    switch (step.kind) {
      case ChangeStep::kChange:
        if (length && (step.offset > *length || size > *length - step.offset)) {
          return "a change of " + std::to_string(size) + " bytes at offset " +
                 std::to_string(step.offset) + " of " + Shown(step.name) + ", which is " +
                 std::to_string(*length) + " bytes long";
        }
        break;
      case ChangeStep::kAppend:
      case ChangeStep::kAppendAtEnd:
        length = std::max(length.value_or(0), std::min(step.offset, kJournalLimit)) + size;
        if (rule.wholeLength != 0 && (step.offset > rule.wholeLength ||
                                      size != rule.wholeLength - step.offset)) {
          return "an append of " + std::to_string(size) + " bytes at offset " +
                 std::to_string(step.offset) + " of " + Shown(step.name) + ", which a run makes " +
                 std::to_string(rule.wholeLength) + " bytes long";
        }
        break;
      case ChangeStep::kCreate:
        if (!length) length = 0;
        file.remade = false;
        break;
      case ChangeStep::kRemove:
      case ChangeStep::kRename:
        // Only a damaged file is replaced: an empty one deleted, another
        // kept under its backup name, and then made anew.
        if (length && (step.kind == ChangeStep::kRemove ? *length != 0
                                                        : *length == 0 || *length == rule.wholeLength)) {
          return "a step would " + std::string(Verb(step.kind)) + " " + Shown(step.name) +
                 ", which is " + std::to_string(*length) + " bytes long";
        }
        if (step.kind == ChangeStep::kRename) Of(step.to).length = length;
        length.reset();
        file.remade = true;
        break;
    }
    return "";
  }

  // Why the steps leave a file not made anew as a run makes it, or "".
  std::string AtTheEnd() const {
    for (const auto& [name, file] : known_) {
      if (file.remade) return Shown(name) + " is deleted or renamed and not made anew";
    }
    return "";
  }

 private:
  struct File {
    std::optional<uint64_t> length;  // none: no such file
    bool remade = false;             // deleted or renamed: its creation comes next
  };

  File& Of(const std::string& name) {
    std::string key = name;
    for (char& c : key) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    auto it = known_.find(key);
    if (it != known_.end()) return it->second;
    File file;
    const std::string found = files_.Find(name);
    if (!found.empty()) file.length = files_.OpenForReading(found)->Size();
    return known_[key] = file;
  }

  FileSystem& files_;
  std::map<std::string, File> known_;
};

// ---- Carrying steps out ----

std::string Where(const ChangeStep& step) {
  return std::to_string(step.after.size()) + " bytes at offset " + std::to_string(step.offset);
}

// How much of `bytes` the file holds at or after `from`: all of it where it
// stands whole there, else the longest beginning of it that ends the file
// (an append cut short). One pass, by the failure function of the bytes.
size_t HeldFrom(File& file, uint64_t from, const Bytes& bytes) {
  if (bytes.empty()) return 0;
  std::vector<uint32_t> fail(bytes.size(), 0);
  for (size_t i = 1, k = 0; i < bytes.size(); ++i) {
    while (k > 0 && bytes[i] != bytes[k]) k = fail[k - 1];
    if (bytes[i] == bytes[k]) ++k;
    fail[i] = static_cast<uint32_t>(k);
  }
  size_t state = 0;
  Bytes block(kBlockSize);
  for (uint64_t at = from;;) {
    const size_t n = file.Read(at, block);
    if (n == 0) return state;
    for (size_t i = 0; i < n; ++i) {
      while (state > 0 && bytes[state] != block[i]) state = fail[state - 1];
      if (bytes[state] == block[i] && ++state == bytes.size()) return state;
    }
    at += n;
  }
}

// Carries out steps, keeping the files it opens until a creation, deletion
// or rename, before which everything is flushed.
class Applier {
 public:
  Applier(FileSystem& files, const NoteSink& report) : files_(files), report_(report) {}

  // The file of that name, opened for reading and writing at the first ask;
  // nullptr when none matches.
  File* Opened(const std::string& name) {
    auto it = open_.find(name);
    if (it != open_.end()) return it->second.get();
    if (files_.Find(name).empty()) return nullptr;
    return (open_[name] = files_.OpenExisting(name)).get();
  }

  // The file of that name if it is open already, or nullptr.
  File* IfOpen(const std::string& name) {
    auto it = open_.find(name);
    return it == open_.end() ? nullptr : it->second.get();
  }

  // Carries out a step of a stopped run where it is still to be done. A
  // creation, deletion or rename is done once its progress byte in
  // `journal` (at `progress`) is not yet set, and the byte is set after it.
  void Finish(const ChangeStep& step, File& journal, uint64_t progress) {
    switch (step.kind) {
      case ChangeStep::kChange:
        FinishChange(step);
        break;
      case ChangeStep::kAppend:
        FinishAppend(step);
        break;
      case ChangeStep::kAppendAtEnd:
        FinishAppendAtEnd(step);
        break;
      default: {
        uint8_t mark[1] = {0};
        ReadZeroFilled(journal, progress, mark);
        if (mark[0] == kDone) break;
        Flush();
        DirectoryStep(step);
        files_.SyncDirectory();
        mark[0] = kDone;
        journal.Write(progress, mark);
        journal.Sync();
        break;
      }
    }
  }

  void Flush() {
    for (auto& [name, file] : open_) {
      file->Sync();
      file->Close();
    }
    open_.clear();
  }

  // Writes `bytes` over `step`'s range when it holds `expected`; false, writing
  // nothing, when it does not.
  bool WriteIfHolding(const ChangeStep& step, const Bytes& expected, const Bytes& bytes) {
    File* file = Opened(step.name);
    if (file == nullptr) return false;
    Bytes now(expected.size());
    if (file->Read(step.offset, now) != now.size() || now != expected) return false;
    file->Write(step.offset, bytes);
    return true;
  }

 private:
  void FinishChange(const ChangeStep& step) {
    File* file = Opened(step.name);
    if (file == nullptr) {
      report_(step.name + ": missing; " + Where(step) + " not written");
      return;
    }
    Bytes now(step.after.size());
    ReadZeroFilled(*file, step.offset, now);
    if (now == step.after) return;
    for (size_t i = 0; i < now.size(); ++i) {
      if (now[i] != step.before[i] && now[i] != step.after[i]) {
        report_(step.name + ": " + Where(step) +
                " were changed by the game since the run; left alone");
        return;
      }
    }
    file->Write(step.offset, step.after);
  }

  File* OpenedOrCreated(const ChangeStep& step) {
    if (step.offset == 0 && files_.Find(step.name).empty()) {
      return (open_[step.name] = files_.OpenOrCreate(step.name)).get();
    }
    return Opened(step.name);
  }

  // In place: the file must be as long as the run saw it, or hold a part of
  // the bytes there.
  void FinishAppend(const ChangeStep& step) {
    File* file = OpenedOrCreated(step);
    if (file == nullptr) {
      report_(step.name + ": missing; " + Where(step) + " not appended");
      return;
    }
    const uint64_t size = file->Size();
    const uint64_t end = step.offset + step.after.size();
    bool ours = size >= step.offset && size <= end;
    const uint64_t present = ours ? size - step.offset : 0;
    if (ours && present > 0) {
      Bytes now(static_cast<size_t>(present));
      ReadZeroFilled(*file, step.offset, now);
      ours = std::equal(now.begin(), now.end(), step.after.begin());
    }
    if (!ours) {
      report_(step.name + ": the file was changed by the game since the run; " + Where(step) +
              " not appended");
      return;
    }
    file->Write(size, std::span(step.after).subspan(static_cast<size_t>(present)));
  }

  // At the end, wherever that is: what the file already holds of the bytes
  // at or after the length the run saw is not appended again.
  void FinishAppendAtEnd(const ChangeStep& step) {
    File* file = OpenedOrCreated(step);
    if (file == nullptr) {
      report_(step.name + ": missing; " + Where(step) + " not appended");
      return;
    }
    const size_t held = HeldFrom(*file, std::min(step.offset, file->Size()), step.after);
    if (held < step.after.size()) file->Append(std::span(step.after).subspan(held));
  }

  void DirectoryStep(const ChangeStep& step) {
    const bool exists = !files_.Find(step.name).empty();
    switch (step.kind) {
      case ChangeStep::kCreate:
        if (!exists) files_.OpenOrCreate(step.name)->Close();
        break;
      case ChangeStep::kRemove:
        if (exists) files_.Remove(step.name);
        break;
      case ChangeStep::kRename:
        if (exists) files_.Rename(step.name, step.to);
        break;
      default:
        break;
    }
  }

  FileSystem& files_;
  const NoteSink& report_;
  std::map<std::string, std::unique_ptr<File>> open_;
};

void DeleteJournal(FileSystem& files, std::unique_ptr<File> journal) {
  const std::string name = journal->name();
  journal->Close();
  journal.reset();
  files.Remove(name);
  files.SyncDirectory();
}

void SetAside(FileSystem& files, const std::string& name, const std::string& why,
              const NoteSink& report) {
  if (const std::string older = files.Find(kRefusedJournalFileName); !older.empty()) {
    // Only an older journal of ours is replaced. Whatever else stands at
    // the name stays, and this journal goes: nothing in the directory may
    // stop every run.
    try {
      files.OpenOwn(older)->Close();
    } catch (const Error& e) {
      if (e.kind() != ErrorKind::kUnsafe) throw;
      files.Remove(name);
      files.SyncDirectory();
      report(why + "; deleted, nothing of it applied, as it cannot be set aside: " + e.what());
      return;
    }
    // The older one goes first: a directory cannot be renamed over a file.
    files.Remove(older);
  }
  files.Rename(name, kRefusedJournalFileName);
  files.SyncDirectory();
  report(why + "; set aside as " + kRefusedJournalFileName + ", nothing of it applied");
}

// ---- The commit ----

std::string NothingChanged(const std::string& what) { return what + "; the run changed nothing"; }

// Before the journal: every file to be changed opened for writing, and room
// on the disk for the journal and what the run adds.
void Preflight(FileSystem& files, Applier& applier, const std::vector<ChangeStep>& steps,
               uint64_t journal_size) {
  uint64_t needed = journal_size;
  const Space space = files.SpaceLeft();
  const auto check_limit = [&space](const std::string& name, uint64_t length) {
    if (length > space.largestFile) {
      throw Error(ErrorKind::kIo,
                  NothingChanged(name + ": would grow to " + std::to_string(length) +
                                 " bytes, beyond the limit of " +
                                 std::to_string(space.largestFile) + " on a file's size"));
    }
  };
  check_limit(kJournalFileName, journal_size);
  for (const ChangeStep& step : steps) {
    if (step.kind == ChangeStep::kCreate) continue;
    File* file = nullptr;  // none yet for the bytes of a file the run creates
    try {
      file = applier.Opened(step.name);
    } catch (const Error& e) {
      throw Error(e.kind(), NothingChanged(e.what()));
    }
    if (step.kind == ChangeStep::kAppend || step.kind == ChangeStep::kAppendAtEnd) {
      needed += step.after.size();
      check_limit(step.name, (file != nullptr ? file->Size() : 0) + step.after.size());
    }
  }
  if (space.freeBytes < needed) {
    throw Error(ErrorKind::kIo, NothingChanged("the disk of the game directory has " +
                                               std::to_string(space.freeBytes) +
                                               " bytes free and the run needs " +
                                               std::to_string(needed)));
  }
}

// The name of a file the game wrote since the run read it (where the run
// read, or was to write), or "" when the run's view still holds.
std::string ChangedSince(FileSystem& files, Applier& applier, CopyOnWriteFileSystem& view,
                         const std::vector<ChangeStep>& steps) {
  for (const SeenFile& seen : view.Seen()) {
    // A file the run only read is opened for reading only.
    std::unique_ptr<File> reading;
    File* file = applier.IfOpen(seen.name);
    if (file == nullptr) {
      if (files.Find(seen.name).empty()) return seen.name;
      file = (reading = files.OpenForReading(seen.name)).get();
    }
    for (const auto& [offset, bytes] : seen.ranges) {
      Bytes now(bytes.size());
      if (file->Read(offset, now) != now.size() || now != bytes) return seen.name;
    }
    if (seen.length && file->Size() != *seen.length) return seen.name;
  }
  for (const ChangeStep& step : steps) {
    if (step.kind != ChangeStep::kAppendAtEnd || IsDirectoryStep(step)) continue;
    const FileRule* rule = RuleFor(step.name);
    File* file = applier.IfOpen(step.name);
    // A message the game is still writing, or a file not whole messages: our
    // records would not line up with the game's.
    if (file != nullptr && rule != nullptr && rule->record != 0 && file->Size() % rule->record != 0) {
      return step.name;
    }
  }
  return "";
}

}  // namespace

std::vector<uint8_t> EncodeJournal(const std::vector<ChangeStep>& steps) {
  using namespace layout;
  Bytes body;
  AppendFixed<kCountWidth>(body, steps.size());
  for (const ChangeStep& step : steps) {
    AppendFixed<kKindWidth>(body, step.kind);
    PutRun<kNameWidth>(body, step.name);
    PutRun<kNameWidth>(body, step.to);
    AppendFixed<kOffsetWidth>(body, step.offset);
    PutRun<kRunWidth>(body, step.before);
    PutRun<kRunWidth>(body, step.after);
  }
  Crc32 crc;
  crc.Add(body);
  // The header, the body, and the progress bytes: nothing done yet.
  Bytes out(kHeaderSize + body.size() + steps.size(), 0);
  std::copy(kMagic.begin(), kMagic.end(), out.begin());
  PutFixed<kBodyLengthWidth>(&out[kBodyLength], body.size());
  PutFixed<kChecksumWidth>(&out[kChecksum], crc.value());
  std::copy(body.begin(), body.end(), out.begin() + kHeaderSize);
  return out;
}

std::optional<std::vector<ChangeStep>> DecodeJournal(std::span<const uint8_t> bytes) {
  const Reader::Source source = [bytes](uint64_t offset, std::span<uint8_t> out) {
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
  };
  const std::optional<Layout> whole = WholeJournal(source, bytes.size());
  if (!whole) return std::nullopt;
  Reader in = StepsOf(source, *whole);
  std::vector<ChangeStep> steps;
  for (uint64_t i = 0; i < whole->count && in.ok(); ++i) steps.push_back(in.Step());
  if (!in.ok() || !in.at_end()) return std::nullopt;
  return steps;
}

std::string StepProblem(const ChangeStep& step) {
  if (step.kind < ChangeStep::kChange || step.kind > ChangeStep::kAppendAtEnd) {
    return "a step of unknown kind " + std::to_string(step.kind);
  }
  const FileRule* rule = RuleFor(step.name);
  if (rule == nullptr) return "a step names " + Shown(step.name) + ", not one of the game's files";
  if ((rule->kinds & Bit(step.kind)) == 0) {
    return std::string("a step would ") + Verb(step.kind) + " " + Shown(step.name) +
           ", which no run does";
  }
  if (step.kind == ChangeStep::kRename ? !SameNameIgnoringCase(step.to, rule->backup)
                                       : !step.to.empty()) {
    return "a step would rename " + Shown(step.name) + " to " + Shown(step.to);
  }
  if (step.kind == ChangeStep::kChange ? step.before.size() != step.after.size()
                                       : !step.before.empty()) {
    return "a step of " + std::to_string(step.before.size()) + " bytes before and " +
           std::to_string(step.after.size()) + " after";
  }
  if (IsDirectoryStep(step) && !step.after.empty()) {
    return std::string("a step would ") + Verb(step.kind) + " " + Shown(step.name) +
           " with bytes";
  }
  const bool at_end = step.kind == ChangeStep::kAppend || step.kind == ChangeStep::kAppendAtEnd;
  if (at_end && rule->record != 0 &&
      (step.offset % rule->record != 0 || step.after.size() % rule->record != 0)) {
    return "an append of " + std::to_string(step.after.size()) + " bytes at offset " +
           std::to_string(step.offset) + " of " + Shown(step.name) + ", not whole records of " +
           std::to_string(rule->record) + " bytes";
  }
  if (at_end && rule->lines &&
      (step.after.size() < 2 || step.after[step.after.size() - 2] != '\r' ||
       step.after.back() != '\n')) {
    return "an append to " + Shown(step.name) + " that is not whole lines";
  }
  return "";
}

CommitResult CommitView(FileSystem& files, CopyOnWriteFileSystem& view, FileLock& lock,
                        const NoteSink& report) {
  std::vector<ChangeStep> steps = view.Changes();
  if (steps.empty()) return {};
  view.CloseDirectoryFiles();
  for (const ChangeStep& step : steps) {
    if (const std::string problem = StepProblem(step); !problem.empty()) {
      throw Error(ErrorKind::kInvalid, NothingChanged("the run made " + problem));
    }
  }
  const Bytes bytes = EncodeJournal(steps);
  // A start reads no longer journal: it would set this one aside.
  if (bytes.size() > kJournalLimit) {
    throw Error(ErrorKind::kInvalid,
                NothingChanged("the run's changes take " + std::to_string(bytes.size()) +
                               " bytes in " + kJournalFileName + ", more than the " +
                               std::to_string(kJournalLimit) + " a start reads"));
  }
  // A file the run creates may have been created by the game meanwhile,
  // under a name in another letter case: look again before creating it.
  if (std::any_of(steps.begin(), steps.end(),
                  [](const ChangeStep& step) { return step.kind == ChangeStep::kCreate; })) {
    files.Relist();
  }
  Applier applier(files, report);
  Preflight(files, applier, steps, bytes.size());

  std::unique_ptr<File> journal = files.CreateOwn(kJournalFileName);
  try {
    journal->Write(0, bytes);
    journal->Sync();
    files.SyncDirectory();
  } catch (const Error& e) {
    journal.reset();
    files.Remove(kJournalFileName);
    throw Error(e.kind(), NothingChanged(e.what()));
  }
  const auto discard = [&] {
    applier.Flush();
    DeleteJournal(files, std::move(journal));
  };
  if (!lock.InPlace()) {
    discard();
    throw Error(ErrorKind::kIo,
                NothingChanged(std::string(kLockFileName) +
                               ": the lock file was deleted or replaced during the run, so "
                               "another run could take it"));
  }
  std::string changed;
  try {
    changed = ChangedSince(files, applier, view, steps);
  } catch (const Error& e) {
    discard();
    throw Error(e.kind(), NothingChanged(e.what()));
  }
  if (!changed.empty()) {
    discard();
    return {false, changed};
  }

  // The changes in place first: should the game write one of their ranges
  // after the check above, those already made are undone.
  std::vector<const ChangeStep*> made;
  const uint64_t progress = bytes.size() - steps.size();
  size_t i = 0;
  for (; i < steps.size() && !IsDirectoryStep(steps[i]); ++i) {
    const ChangeStep& step = steps[i];
    bool done = true;
    if (step.kind == ChangeStep::kChange) {
      done = applier.WriteIfHolding(step, step.before, step.after);
      if (done) made.push_back(&step);
    } else if (step.kind == ChangeStep::kAppend) {
      File* file = applier.Opened(step.name);
      done = file != nullptr && file->Size() == step.offset;
      if (done) file->Write(step.offset, step.after);
    } else {
      applier.Opened(step.name)->Append(step.after);
    }
    if (!done) {
      for (auto it = made.rbegin(); it != made.rend(); ++it) {
        if (!applier.WriteIfHolding(**it, (*it)->after, (*it)->before)) {
          report((*it)->name + ": " + Where(**it) + " were written by the game after ours; left as the game wrote them");
        }
      }
      discard();
      return {false, step.name};
    }
  }
  for (; i < steps.size(); ++i) applier.Finish(steps[i], *journal, progress + i);
  applier.Flush();
  files.SyncDirectory();
  DeleteJournal(files, std::move(journal));
  return {};
}

void FinishJournal(FileSystem& files, const NoteSink& report) {
  const std::string name = files.Find(kJournalFileName);
  if (name.empty()) return;
  std::unique_ptr<File> journal;
  try {
    journal = files.OpenOwn(name);
  } catch (const Error& e) {
    if (e.kind() != ErrorKind::kUnsafe) throw;
    SetAside(files, name, e.what(), report);
    return;
  }
  const uint64_t size = journal->Size();
  if (size > kJournalLimit) {
    journal.reset();
    SetAside(files, name,
             name + ": " + std::to_string(size) + " bytes long, more than any run writes", report);
    return;
  }
  const Reader::Source source = [&journal](uint64_t offset, std::span<uint8_t> out) {
    ReadZeroFilled(*journal, offset, out);
  };
  const std::optional<Layout> whole = WholeJournal(source, size);
  if (!whole) {
    report(name + ": written only in part by a run that stopped; discarded, the run changed nothing");
    DeleteJournal(files, std::move(journal));
    return;
  }
  // Every step is checked before any is carried out.
  std::string problem;
  {
    Reader in = StepsOf(source, *whole);
    StepCheck check(files);
    for (uint64_t i = 0; i < whole->count && problem.empty(); ++i) {
      const ChangeStep step = in.Step();
      if (!in.ok()) break;
      uint8_t progress[1];
      source(whole->bodyEnd + i, progress);
      problem = check.Problem(step, progress[0] == kDone);
      if (!problem.empty()) problem = "step " + std::to_string(i + 1) + ": " + problem;
    }
    if (problem.empty() && (!in.ok() || !in.at_end())) {
      problem = "its steps do not fill its length";
    }
    if (problem.empty()) problem = check.AtTheEnd();
  }
  if (!problem.empty()) {
    journal.reset();
    SetAside(files, name, name + ": refused (" + problem + ")", report);
    return;
  }
  Applier applier(files, report);
  Reader in = StepsOf(source, *whole);
  for (uint64_t i = 0; i < whole->count; ++i) applier.Finish(in.Step(), *journal, whole->bodyEnd + i);
  applier.Flush();
  files.SyncDirectory();
  report(name + ": finished the changes of a run that stopped");
  DeleteJournal(files, std::move(journal));
}

}  // namespace corvane
