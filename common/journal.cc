// The journal: its bytes, the steps a run can make, the commit of a run's
// view, and the finishing of a stopped run's journal.
#include "common/journal.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>

#include "common/announcements.h"
#include "common/coding.h"
#include "common/mission_history.h"
#include "common/mission_lock.h"
#include "common/startup.h"
#include "common/subspace.h"
#include "platform/error.h"

namespace corvane {
namespace {

using Bytes = std::vector<uint8_t>;

// A header, the body (a record count, then the records), then one progress
// byte per record.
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
  uint64_t count = 0;     // records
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

// Reads the records of a whole journal one at a time.
Reader RecordsOf(const Reader::Source& source, const Layout& whole) {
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
  bool oursAlone = false;  // only our runs write it: no line of the game's to wait for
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
    {.name = kHistoryFileName,
     .kinds = Bit(ChangeStep::kAppendAtEnd) | Bit(ChangeStep::kCreate),
     .lines = true,
     .oursAlone = true},
};

const FileRule* RuleFor(std::string_view name) {
  for (const FileRule& rule : kFileRules) {
    if (SameNameIgnoringCase(rule.name, name)) return &rule;
  }
  return nullptr;
}

// A name from a journal, fit for a message whatever bytes it holds.
std::string QuotedForMessage(std::string_view name) {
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
    File& file = FileNamed(step.name);
    std::optional<uint64_t>& length = file.length;
    const uint64_t size = step.after.size();
    if (file.remade && step.kind != ChangeStep::kCreate) {
      return "a step would " + std::string(Verb(step.kind)) + " " + QuotedForMessage(step.name) +
             " before it is made anew";
    }
    switch (step.kind) {
      case ChangeStep::kChange:
        if (length && (step.offset > *length || size > *length - step.offset)) {
          return "a change of " + std::to_string(size) + " bytes at offset " +
                 std::to_string(step.offset) + " of " + QuotedForMessage(step.name) + ", which is " +
                 std::to_string(*length) + " bytes long";
        }
        break;
      case ChangeStep::kAppend:
      case ChangeStep::kAppendAtEnd:
        length = std::max(length.value_or(0), std::min(step.offset, kJournalLimit)) + size;
        if (rule.wholeLength != 0 && (step.offset > rule.wholeLength ||
                                      size != rule.wholeLength - step.offset)) {
          return "an append of " + std::to_string(size) + " bytes at offset " +
                 std::to_string(step.offset) + " of " + QuotedForMessage(step.name) + ", which a run makes " +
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
          return "a step would " + std::string(Verb(step.kind)) + " " + QuotedForMessage(step.name) +
                 ", which is " + std::to_string(*length) + " bytes long";
        }
        if (step.kind == ChangeStep::kRename) FileNamed(step.to).length = length;
        length.reset();
        file.remade = true;
        break;
    }
    return "";
  }

  // Why the steps leave a file not made anew as a run makes it, or "".
  std::string AtTheEnd() const {
    for (const auto& [name, file] : known_) {
      if (file.remade) return QuotedForMessage(name) + " is deleted or renamed and not made anew";
    }
    return "";
  }

 private:
  struct File {
    std::optional<uint64_t> length;  // none: no such file
    bool remade = false;             // deleted or renamed: its creation comes next
  };

  File& FileNamed(const std::string& name) {
    const std::string key = FoldedFileName(name);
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

// ---- The records ----

// Besides the steps, a journal holds what the run read, its lines for the
// log, and the commit point; each record has a step's fields.
using Record = ChangeStep;
// The kinds of the records that are no steps.
constexpr uint8_t kSeenRange = 7;    // `before` was at `offset` of `name` when the run read it
constexpr uint8_t kSeenLength = 8;   // `name` was `offset` bytes long when the run read to its end
constexpr uint8_t kEvent = 9;        // a line for the log: `after`, of kind before[0], of slot `offset`
constexpr uint8_t kCommitPoint = 10; // marked once the steps before it are made and on the disk

bool IsStep(const Record& record) {
  return record.kind >= ChangeStep::kChange && record.kind <= ChangeStep::kAppendAtEnd;
}

// A step that writes bytes at a place it knows: it can be taken back.
bool ChangesInPlace(const ChangeStep& step) {
  return step.kind == ChangeStep::kChange || step.kind == ChangeStep::kAppend;
}

Record MakeRecord(uint8_t kind, std::string name = {}, uint64_t offset = 0, Bytes before = {},
                  Bytes after = {}) {
  Record record;
  record.kind = static_cast<ChangeStep::Kind>(kind);
  record.name = std::move(name);
  record.offset = offset;
  record.before = std::move(before);
  record.after = std::move(after);
  return record;
}

// The records of a journal in their order: what the run read, the steps in
// place, the commit point, the other steps, the lines for the log.
std::vector<Record> RecordsOf(const Journal& journal) {
  std::vector<Record> records;
  for (const SeenFile& seen : journal.seen) {
    for (const auto& [offset, bytes] : seen.ranges) {
      records.push_back(MakeRecord(kSeenRange, seen.name, offset, bytes));
    }
    if (seen.length) records.push_back(MakeRecord(kSeenLength, seen.name, *seen.length));
  }
  size_t i = 0;
  for (; i < journal.steps.size() && ChangesInPlace(journal.steps[i]); ++i) {
    records.push_back(journal.steps[i]);
  }
  records.push_back(MakeRecord(kCommitPoint));
  records.insert(records.end(), journal.steps.begin() + static_cast<std::ptrdiff_t>(i),
                 journal.steps.end());
  for (const JournalEvent& event : journal.events) {
    records.push_back(MakeRecord(kEvent, {}, static_cast<uint16_t>(event.slot), Bytes{event.kind},
                                 Bytes(event.line.begin(), event.line.end())));
  }
  return records;
}

std::vector<uint8_t> Encode(const std::vector<Record>& records) {
  using namespace layout;
  Bytes body;
  AppendFixed<kCountWidth>(body, records.size());
  for (const Record& record : records) {
    AppendFixed<kKindWidth>(body, record.kind);
    PutRun<kNameWidth>(body, record.name);
    PutRun<kNameWidth>(body, record.to);
    AppendFixed<kOffsetWidth>(body, record.offset);
    PutRun<kRunWidth>(body, record.before);
    PutRun<kRunWidth>(body, record.after);
  }
  Crc32 crc;
  crc.Add(body);
  // The header, the body, and the progress bytes: nothing done yet.
  Bytes out(kHeaderSize + body.size() + records.size(), 0);
  std::copy(kMagic.begin(), kMagic.end(), out.begin());
  PutFixed<kBodyLengthWidth>(&out[kBodyLength], body.size());
  PutFixed<kChecksumWidth>(&out[kChecksum], crc.value());
  std::copy(body.begin(), body.end(), out.begin() + kHeaderSize);
  return out;
}

JournalEvent EventOf(const Record& record) {
  return JournalEvent{record.before.empty() ? uint8_t{0} : record.before[0],
                      static_cast<int16_t>(static_cast<uint16_t>(record.offset)),
                      std::string(record.after.begin(), record.after.end())};
}

// Why no run writes `record` into its journal, or "".
std::string RecordProblem(const Record& record) {
  const bool no_name = record.name.empty() && record.to.empty();
  switch (static_cast<uint8_t>(record.kind)) {
    case kSeenRange:
    case kSeenLength:
      if (RuleFor(record.name) == nullptr) {
        return "a record names " + QuotedForMessage(record.name) + ", not one of the game's files";
      }
      if (!record.to.empty() || !record.after.empty() ||
          record.before.empty() != (record.kind == kSeenLength)) {
        return "a record of what the run read that holds more";
      }
      return "";
    case kEvent:
      if (!no_name || record.before.size() != 1 || record.offset > UINT16_MAX) {
        return "a line for the log of another form";
      }
      return "";
    case kCommitPoint:
      if (!no_name || record.offset != 0 || !record.before.empty() || !record.after.empty()) {
        return "a commit point that holds more";
      }
      return "";
    default:
      return StepProblem(record);
  }
}

// ---- Carrying steps out ----

std::string BytesAtOffset(const ChangeStep& step) {
  return std::to_string(step.after.size()) + " bytes at offset " + std::to_string(step.offset);
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", seconds);
  return text;
}

// Whether a file that takes what a run appends ends where the game's next
// record or line begins: whole records, or a last line with its end.
bool EndsWhole(File& file, const FileRule& rule) {
  const uint64_t size = file.Size();
  if (rule.record != 0) return size % rule.record == 0;
  if (!rule.lines || size == 0) return true;
  uint8_t last[1] = {0};
  return file.Read(size - 1, last) == 1 && last[0] == '\n';
}

// Waits while the file does not end whole, as while the game is writing its
// last record or line; true once it does. Says in the report when it
// waited.
bool WaitUntilWhole(File& file, const FileRule& rule, Clock& clock, const NoteSink& report) {
  // A line of ours cut short is finished by no one.
  if (rule.oursAlone) return EndsWhole(file, rule);
  const char* what = rule.record != 0 ? "a message" : "a line";
  for (int look = 0;; ++look) {
    const bool whole = EndsWhole(file, rule);
    if (whole && look == 0) return true;
    if (whole || look == kGameWriteChecks) {
      const std::string waited = Seconds(look * kGameWriteCheckSeconds);
      report(file.name() + ": the game was writing " + what + "; " +
             (whole ? "waited " + waited + " seconds for it"
                    : "still not whole after " + waited + " seconds"));
      return whole;
    }
    clock.Sleep(kGameWriteCheckSeconds);
  }
}

// Where an append stands in a file that takes whole records or lines.
struct Made {
  bool found = false;
  uint64_t at = 0;        // where it begins
  uint64_t whole = 0;     // bytes of its whole records or lines there
  uint64_t part = 0;      // bytes of the one after them, cut short
  bool followed = false;  // others' bytes follow them
};

// The ends of the records or lines of `bytes`, in order.
std::vector<uint64_t> UnitEnds(const Bytes& bytes, const FileRule& rule) {
  std::vector<uint64_t> ends;
  for (uint64_t i = 0; i < bytes.size(); ++i) {
    const bool end = rule.record != 0 ? (i + 1) % rule.record == 0 : bytes[i] == '\n';
    if (end || i + 1 == bytes.size()) ends.push_back(i + 1);
  }
  return ends;
}

// Looks for `ours` in `file` only where a record or line of the file begins,
// at or after `from` (from the start when the file is now shorter, as when
// the game trimmed it): there it is whole, or its first records or lines
// are, either ending the file (a write cut short, perhaps within a record)
// or followed by others' bytes (the game appended after a cut). A lone part
// of a record followed by others' bytes is taken for a coincidence. Reads
// the file in blocks.
Made FindAppend(File& file, uint64_t from, const Bytes& ours, const FileRule& rule) {
  const uint64_t size = file.Size();
  const std::vector<uint64_t> ends = UnitEnds(ours, rule);
  if (ours.empty()) return {};
  uint64_t start = from <= size ? from : 0;
  // How many bytes of ours stand at `at`, reading the first record or line
  // before the rest.
  Bytes there;
  const auto held = [&](uint64_t at) {
    uint64_t n = 0;
    for (uint64_t want : {ends.front(), static_cast<uint64_t>(ours.size())}) {
      there.resize(static_cast<size_t>(std::min<uint64_t>(want, size - at)));
      const size_t got = file.Read(at, there);
      n = 0;
      while (n < got && there[n] == ours[n]) ++n;
      if (n < want) break;
    }
    return n;
  };
  const auto judge = [&](uint64_t at, Made& made) {
    const uint64_t n = held(at);
    if (n == 0) return false;
    uint64_t whole = 0;
    for (uint64_t end : ends) {
      if (end <= n) whole = end;
    }
    made = {true, at, whole, n - whole, at + n < size};
    if (n == ours.size()) made.followed = false;
    if (!made.followed) return true;
    // Others' bytes follow. In a file of records they begin at a record
    // boundary, unless a part of ours stands before them: bytes of theirs
    // alike to ours are no part of ours.
    if (rule.record != 0 && (size - (at + whole)) % rule.record == 0) made.part = 0;
    return whole > 0;
  };
  Made made;
  if (rule.record != 0) {
    for (uint64_t at = start; at < size; at += rule.record) {
      if (judge(at, made)) return made;
    }
    return {};
  }
  // Lines: one begins at the start of the file and after each line end.
  Bytes block(kBlockSize);
  uint8_t before[1] = {'\n'};
  if (start > 0 && file.Read(start - 1, before) != 1) return {};
  bool begins = before[0] == '\n';
  for (uint64_t at = start; at < size;) {
    const size_t got = file.Read(at, block);
    if (got == 0) break;
    for (size_t i = 0; i < got; ++i) {
      if (begins && judge(at + i, made)) return made;
      begins = block[i] == '\n';
    }
    at += got;
  }
  return {};
}

// Carries out steps, keeping the files it opens until a creation, deletion
// or rename, before which everything is flushed.
class Applier {
 public:
  Applier(FileSystem& files, Clock& clock, const NoteSink& report)
      : files_(files), clock_(clock), report_(report) {}

  // The file of that name, opened for reading and writing at the first ask;
  // nullptr when none matches.
  File* OpenOnFirstUse(const std::string& name) {
    auto it = open_.find(name);
    if (it != open_.end()) return it->second.get();
    if (files_.Find(name).empty()) return nullptr;
    try {
      return (open_[name] = files_.OpenExisting(name)).get();
    } catch (const Error& e) {
      if (e.kind() != ErrorKind::kNotFound) throw;
      return nullptr;  // deleted since the directory was listed
    }
  }

  // The file of that name if it is open already, or nullptr.
  File* AlreadyOpen(const std::string& name) {
    auto it = open_.find(name);
    return it == open_.end() ? nullptr : it->second.get();
  }

  // Lets go of every open file whose name leads to another file now (the
  // game put a copy in its place, say), so that the name is opened anew;
  // returns the first such name, or "".
  std::string LetGoOfReplaced() {
    std::string first;
    for (auto it = open_.begin(); it != open_.end();) {
      if (it->second->StillNamed()) {
        ++it;
        continue;
      }
      if (first.empty()) first = it->first;
      it = open_.erase(it);
    }
    return first;
  }

  // What a step in place finds where it writes; `made`, of a growth, gets
  // how much of it the file holds.
  enum class Holds { kBefore, kAfter, kPart, kOther };
  Holds Look(const ChangeStep& step, uint64_t* made = nullptr) {
    File* file = OpenOnFirstUse(step.name);
    if (file == nullptr) return Holds::kOther;
    if (step.kind == ChangeStep::kAppend) {
      // The file must be as long as the run saw it, or hold a part of the
      // bytes there.
      const uint64_t size = file->Size();
      if (made != nullptr) *made = size - std::min(size, step.offset);
      if (size == step.offset) return Holds::kBefore;
      if (size < step.offset || size - step.offset > step.after.size()) return Holds::kOther;
      Bytes now(static_cast<size_t>(size - step.offset));
      if (file->Read(step.offset, now) != now.size() ||
          !std::equal(now.begin(), now.end(), step.after.begin())) {
        return Holds::kOther;
      }
      return now.size() == step.after.size() ? Holds::kAfter : Holds::kPart;
    }
    Bytes now(step.after.size());
    if (file->Read(step.offset, now) != now.size()) return Holds::kOther;
    if (now == step.after) return Holds::kAfter;
    if (now == step.before) return Holds::kBefore;
    for (size_t i = 0; i < now.size(); ++i) {
      if (now[i] != step.before[i] && now[i] != step.after[i]) return Holds::kOther;
    }
    return Holds::kPart;  // a write cut short
  }

  // Makes a step in place where the file holds its bytes before (or a part
  // of its bytes after); false, writing nothing, where it holds others.
  bool Apply(const ChangeStep& step) {
    uint64_t made = 0;
    const Holds holds = Look(step, &made);
    if (holds == Holds::kOther) return false;
    if (holds == Holds::kAfter) return true;
    File& file = *OpenOnFirstUse(step.name);
    if (step.kind == ChangeStep::kAppend) {
      file.Write(step.offset + made, std::span(step.after).subspan(static_cast<size_t>(made)));
    } else {
      file.Write(step.offset, step.after);
    }
    return true;
  }

  // Takes a step in place back, byte by byte: what holds its bytes after gets
  // its bytes before again, what the game wrote since stays. A growth is
  // cut off again when the file still ends with it.
  void Undo(const ChangeStep& step) {
    File* file = OpenOnFirstUse(step.name);
    if (file == nullptr) return;
    if (step.kind == ChangeStep::kAppend) {
      const Holds holds = Look(step);
      if (holds == Holds::kAfter || holds == Holds::kPart) file->Truncate(step.offset);
      return;
    }
    Bytes now(step.after.size());
    if (file->Read(step.offset, now) != now.size()) return;
    Bytes back = now;
    for (size_t i = 0; i < now.size(); ++i) {
      if (now[i] == step.after[i]) back[i] = step.before[i];
    }
    if (back != now) file->Write(step.offset, back);
  }

  // Carries out a step that cannot be taken back, where it is still to be
  // done: a creation, deletion or rename once, an append once its bytes are
  // not found in the file. Its progress byte in `journal` (at `progress`) is
  // set after it. `fresh`: nothing of it can be there yet.
  void Finish(const ChangeStep& step, File& journal, uint64_t progress, bool fresh) {
    uint8_t mark[1] = {0};
    if (!fresh) ReadZeroFilled(journal, progress, mark);
    if (mark[0] == kDone) return;
    switch (step.kind) {
      case ChangeStep::kAppend:
        FinishAppend(step);
        break;
      case ChangeStep::kAppendAtEnd:
        FinishAppendAtEnd(step, fresh);
        break;
      default:
        Flush();
        DirectoryStep(step);
        files_.SyncDirectory();
        break;
    }
    mark[0] = kDone;
    journal.Write(progress, mark);
    if (IsDirectoryStep(step)) journal.Sync();
  }

  // Makes what was written durable, keeping the files open.
  void Sync() {
    for (auto& [name, file] : open_) file->Sync();
  }

  void Flush() {
    for (auto& [name, file] : open_) {
      file->Sync();
      file->Close();
    }
    open_.clear();
  }

 private:
  File* OpenedOrCreated(const ChangeStep& step) {
    if (step.offset == 0 && files_.Find(step.name).empty()) {
      return (open_[step.name] = files_.OpenOrCreate(step.name)).get();
    }
    return OpenOnFirstUse(step.name);
  }

  // The bytes of a file the run created, at the length it was created with.
  void FinishAppend(const ChangeStep& step) {
    if (OpenedOrCreated(step) == nullptr) {
      report_(step.name + ": missing; " + BytesAtOffset(step) + " not appended");
      return;
    }
    if (!Apply(step)) {
      report_(step.name + ": the file was changed by the game since the run; " + BytesAtOffset(step) +
              " not appended");
    }
  }

  // At the end, wherever that is, unless the file holds it already; should
  // the game put another file at the name meanwhile, there too.
  void FinishAppendAtEnd(const ChangeStep& step, bool fresh) {
    for (int tries = 0;; ++tries) {
      File* file = OpenedOrCreated(step);
      if (file == nullptr) {
        report_(step.name + ": missing; " + BytesAtOffset(step) + " not appended");
        return;
      }
      AppendUnlessMade(*file, step, fresh);
      if (file->StillNamed() || tries == 3) return;
      open_.erase(step.name);
      fresh = false;
    }
  }

  void AppendUnlessMade(File& file, const ChangeStep& step, bool fresh) {
    const FileRule& rule = *RuleFor(step.name);
    bool whole = WaitUntilWhole(file, rule, clock_, report_);
    uint64_t made = 0;
    if (!fresh) {
      const Made found = FindAppend(file, step.offset, step.after, rule);
      if (found.found && found.whole == step.after.size()) return;
      if (found.found) {
        made = found.whole;
        if (found.part > 0 && found.followed) {
          whole = true;  // the tear is said here
          // Taking it back would cut the game's bytes after it: it stays,
          // and the rest goes after the game's.
          const std::string at = std::to_string(found.at + found.whole);
          report_(rule.record != 0
                      ? step.name + ": " + std::to_string(found.part) + " bytes at offset " + at +
                            " are a part of a message of the run's that a stop cut short, and "
                            "the game wrote after them; the run's messages follow the game's, "
                            "and the file is whole messages again once those bytes are removed"
                      : step.name + ": a stop cut the run's lines short at offset " + at +
                            ", and the game wrote after them; the rest of the run's lines "
                            "follow the game's");
        } else if (found.part > 0) {
          TakeBack(file, found.at + found.whole, found.at + found.whole + found.part);
          whole = EndsWhole(file, rule);
        }
      }
    }
    Append(file, std::span(step.after).subspan(static_cast<size_t>(made)), rule, whole);
  }

  // Appends, after a line end of its own where the last line has none
  // (`whole`: the file ends whole). A write cut short is taken back where
  // nothing followed it.
  void Append(File& file, std::span<const uint8_t> bytes, const FileRule& rule, bool whole) {
    if (bytes.empty()) return;
    Bytes all;
    if (!whole) {
      if (rule.lines) {
        all = {'\r', '\n'};
      } else {
        report_(file.name() + ": the game left a part of a message at its end; the run's "
                "follow it, and are whole messages again once it is mended");
      }
    }
    all.insert(all.end(), bytes.begin(), bytes.end());
    const uint64_t size = file.Size();
    try {
      file.Append(all);
    } catch (const Error&) {
      const Made cut = FindAppend(file, size, Bytes(bytes.begin(), bytes.end()), rule);
      if (cut.found && !cut.followed && cut.part > 0) {
        TakeBack(file, cut.at + cut.whole, cut.at + cut.whole + cut.part);
      }
      throw;
    }
  }

  // Cuts the file back to `to` while it ends at `end`, with a part of ours.
  void TakeBack(File& file, uint64_t to, uint64_t end) {
    if (file.Size() == end) file.Truncate(to);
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
  Clock& clock_;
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

void Mark(File& journal, uint64_t progress) {
  const uint8_t done[1] = {kDone};
  journal.Write(progress, done);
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
// on the disk, counted in its blocks, for the journal, what the run adds
// and a margin; the growth of the files there are reserved where the system
// can, so that the journal cannot take their room.
void Preflight(FileSystem& files, Applier& applier, const std::vector<ChangeStep>& steps,
               uint64_t journal_size) {
  const Space space = files.SpaceLeft();
  const uint64_t block = std::max<uint64_t>(space.blockSize, 1);
  const auto blocks = [block](uint64_t bytes) { return bytes / block + (bytes % block != 0); };
  const auto check_limit = [&space](const std::string& name, uint64_t length) {
    if (length > space.largestFile) {
      throw Error(ErrorKind::kIo,
                  NothingChanged(name + ": would grow to " + std::to_string(length) +
                                 " bytes, beyond the limit of " +
                                 std::to_string(space.largestFile) + " on a file's size"));
    }
  };
  check_limit(kJournalFileName, journal_size);
  uint64_t needed = blocks(journal_size) + kSpareBlocks;
  struct Growth {
    File* file;
    uint64_t from, length;
  };
  std::vector<Growth> growths;
  for (const ChangeStep& step : steps) {
    if (step.kind == ChangeStep::kCreate) continue;
    File* file = nullptr;  // none yet for the bytes of a file the run creates
    try {
      file = applier.OpenOnFirstUse(step.name);
    } catch (const Error& e) {
      throw Error(e.kind(), NothingChanged(e.what()));
    }
    if (step.kind != ChangeStep::kAppend && step.kind != ChangeStep::kAppendAtEnd) continue;
    // An announcement may need a line end of its own.
    const uint64_t length = step.after.size() + (RuleFor(step.name)->lines ? 2 : 0);
    const uint64_t size = file != nullptr ? file->Size() : 0;
    check_limit(step.name, size + length);
    needed += blocks(size + length) - blocks(size);
    if (file != nullptr) growths.push_back({file, size, length});
  }
  if (space.freeBytes / block < needed) {
    throw Error(ErrorKind::kIo,
                NothingChanged("the disk of the game directory has room for " +
                               std::to_string(space.freeBytes / block) + " more blocks of " +
                               std::to_string(block) + " bytes, and the run needs " +
                               std::to_string(needed) + " (its journal, what it adds, and " +
                               std::to_string(kSpareBlocks) + " to spare)"));
  }
  for (const Growth& growth : growths) {
    try {
      growth.file->Reserve(growth.from, growth.length);
    } catch (const Error& e) {
      throw Error(e.kind(), NothingChanged(e.what()));
    }
  }
}

// Whether the bytes the run saw of a file (or the length) are still there.
bool StillThere(File& file, const SeenFile& seen) {
  for (const auto& [offset, bytes] : seen.ranges) {
    Bytes now(bytes.size());
    if (file.Read(offset, now) != now.size() || now != bytes) return false;
  }
  return !seen.length || file.Size() == *seen.length;
}

// The name of a file the game wrote since the run read it (where the run
// read, or was to write), or "" when the run's view still holds.
std::string ChangedSince(FileSystem& files, Applier& applier, const SeenFile& seen) {
  File* file = applier.AlreadyOpen(seen.name);
  std::unique_ptr<File> reading;  // a file the run only read
  if (file == nullptr) {
    if (files.Find(seen.name).empty()) return seen.name;
    try {
      file = (reading = files.OpenForReading(seen.name)).get();
    } catch (const Error& e) {
      if (e.kind() != ErrorKind::kNotFound) throw;
      return seen.name;
    }
  }
  return StillThere(*file, seen) ? "" : seen.name;
}

// The same, for everything the run saw, the files it changes being still the
// ones it opened, and a file that takes whole messages being still whole
// (after a wait for a message the game is writing).
std::string ChangedSince(FileSystem& files, Applier& applier,
                         const std::vector<SeenFile>& seen_files,
                         const std::vector<ChangeStep>& steps, Clock& clock,
                         const NoteSink& report) {
  if (const std::string replaced = applier.LetGoOfReplaced(); !replaced.empty()) return replaced;
  for (const SeenFile& seen : seen_files) {
    if (const std::string changed = ChangedSince(files, applier, seen); !changed.empty()) {
      return changed;
    }
  }
  for (const ChangeStep& step : steps) {
    if (step.kind != ChangeStep::kAppendAtEnd) continue;
    const FileRule& rule = *RuleFor(step.name);
    File* file = applier.AlreadyOpen(step.name);
    // Our records would not line up with the game's.
    if (file != nullptr && rule.record != 0 && !WaitUntilWhole(*file, rule, clock, report)) {
      return step.name;
    }
  }
  return "";
}

}  // namespace

std::vector<uint8_t> EncodeJournal(const Journal& journal) { return Encode(RecordsOf(journal)); }

std::vector<uint8_t> EncodeJournal(const std::vector<ChangeStep>& steps) {
  return EncodeJournal(Journal{{}, steps, {}});
}

std::optional<Journal> DecodeJournal(std::span<const uint8_t> bytes) {
  const Reader::Source source = [bytes](uint64_t offset, std::span<uint8_t> out) {
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
  };
  const std::optional<Layout> whole = WholeJournal(source, bytes.size());
  if (!whole) return std::nullopt;
  Reader in = RecordsOf(source, *whole);
  Journal journal;
  for (uint64_t i = 0; i < whole->count && in.ok(); ++i) {
    const Record record = in.Step();
    switch (static_cast<uint8_t>(record.kind)) {
      case kSeenRange:
      case kSeenLength:
        if (journal.seen.empty() || journal.seen.back().name != record.name) {
          journal.seen.push_back(SeenFile{record.name, {}, {}});
        }
        if (record.kind == kSeenRange) {
          journal.seen.back().ranges.emplace_back(record.offset, record.before);
        } else {
          journal.seen.back().length = record.offset;
        }
        break;
      case kEvent:
        journal.events.push_back(EventOf(record));
        break;
      case kCommitPoint:
        break;
      default:
        journal.steps.push_back(record);
        break;
    }
  }
  if (!in.ok() || !in.at_end()) return std::nullopt;
  return journal;
}

std::string StepProblem(const ChangeStep& step) {
  if (step.kind < ChangeStep::kChange || step.kind > ChangeStep::kAppendAtEnd) {
    return "a step of unknown kind " + std::to_string(step.kind);
  }
  const FileRule* rule = RuleFor(step.name);
  if (rule == nullptr) return "a step names " + QuotedForMessage(step.name) + ", not one of the game's files";
  if ((rule->kinds & Bit(step.kind)) == 0) {
    return std::string("a step would ") + Verb(step.kind) + " " + QuotedForMessage(step.name) +
           ", which no run does";
  }
  if (step.kind == ChangeStep::kRename ? !SameNameIgnoringCase(step.to, rule->backup)
                                       : !step.to.empty()) {
    return "a step would rename " + QuotedForMessage(step.name) + " to " + QuotedForMessage(step.to);
  }
  if (step.kind == ChangeStep::kChange ? step.before.size() != step.after.size()
                                       : !step.before.empty()) {
    return "a step of " + std::to_string(step.before.size()) + " bytes before and " +
           std::to_string(step.after.size()) + " after";
  }
  if (IsDirectoryStep(step) && !step.after.empty()) {
    return std::string("a step would ") + Verb(step.kind) + " " + QuotedForMessage(step.name) +
           " with bytes";
  }
  const bool at_end = step.kind == ChangeStep::kAppend || step.kind == ChangeStep::kAppendAtEnd;
  if (at_end && rule->record != 0 &&
      (step.offset % rule->record != 0 || step.after.size() % rule->record != 0)) {
    return "an append of " + std::to_string(step.after.size()) + " bytes at offset " +
           std::to_string(step.offset) + " of " + QuotedForMessage(step.name) + ", not whole records of " +
           std::to_string(rule->record) + " bytes";
  }
  if (at_end && rule->lines &&
      (step.after.size() < 2 || step.after[step.after.size() - 2] != '\r' ||
       step.after.back() != '\n')) {
    return "an append to " + QuotedForMessage(step.name) + " that is not whole lines";
  }
  return "";
}

CommitResult CommitView(FileSystem& files, CopyOnWriteFileSystem& view, FileLock& lock,
                        Clock& clock, const std::vector<JournalEvent>& events,
                        const NoteSink& report) {
  const std::vector<ChangeStep> steps = view.Changes();
  if (steps.empty()) return {};
  view.CloseDirectoryFiles();
  for (const ChangeStep& step : steps) {
    if (const std::string problem = StepProblem(step); !problem.empty()) {
      throw Error(ErrorKind::kInvalid, NothingChanged("the run made " + problem));
    }
  }
  const Journal run{view.Seen(), steps, events};
  const std::vector<Record> records = RecordsOf(run);
  const Bytes bytes = Encode(records);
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
  Applier applier(files, clock, report);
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
  const uint64_t progress = bytes.size() - records.size();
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
    changed = ChangedSince(files, applier, run.seen, steps, clock, report);
  } catch (const Error& e) {
    discard();
    throw Error(e.kind(), NothingChanged(e.what()));
  }
  if (!changed.empty()) {
    discard();
    return {false, changed};
  }

  // The changes in place first. Should the game write one of their ranges
  // after the check above, or put another file in place of one, those
  // already made are taken back: nothing that cannot be was done yet.
  std::vector<const ChangeStep*> made;
  const auto take_back = [&](const std::string& file) {
    for (auto it = made.rbegin(); it != made.rend(); ++it) applier.Undo(**it);
    discard();
    return CommitResult{false, file};
  };
  size_t r = 0;
  for (; records[r].kind != kCommitPoint; ++r) {
    if (!IsStep(records[r])) continue;
    if (!applier.Apply(records[r])) return take_back(records[r].name);
    made.push_back(&records[r]);
    Mark(*journal, progress + r);
  }
  // A file replaced meanwhile may be a copy with our changes in it: they
  // are taken back from the file now at its name.
  if (const std::string replaced = applier.LetGoOfReplaced(); !replaced.empty()) {
    return take_back(replaced);
  }
  // The commit point: from here on, a stop leaves the rest to the next
  // start, which finishes it whatever the game wrote since.
  applier.Sync();
  Mark(*journal, progress + r);
  journal->Sync();
  for (++r; r < records.size(); ++r) {
    if (IsStep(records[r])) applier.Finish(records[r], *journal, progress + r, true);
  }
  applier.Flush();
  files.SyncDirectory();
  DeleteJournal(files, std::move(journal));
  return {};
}

std::vector<JournalEvent> FinishJournal(FileSystem& files, Clock& clock, const NoteSink& report) {
  const std::string name = files.Find(kJournalFileName);
  if (name.empty()) return {};
  std::unique_ptr<File> journal;
  try {
    journal = files.OpenOwn(name);
  } catch (const Error& e) {
    if (e.kind() != ErrorKind::kUnsafe) throw;
    SetAside(files, name, e.what(), report);
    return {};
  }
  const uint64_t size = journal->Size();
  if (size > kJournalLimit) {
    journal.reset();
    SetAside(files, name,
             name + ": " + std::to_string(size) + " bytes long, more than any run writes", report);
    return {};
  }
  const Reader::Source source = [&journal](uint64_t offset, std::span<uint8_t> out) {
    ReadZeroFilled(*journal, offset, out);
  };
  const std::optional<Layout> whole = WholeJournal(source, size);
  if (!whole) {
    report(name + ": written only in part by a run that stopped; discarded, the run changed nothing");
    DeleteJournal(files, std::move(journal));
    return {};
  }
  const auto done = [&](uint64_t r) {
    uint8_t mark[1] = {0};
    source(whole->bodyEnd + r, mark);
    return mark[0] == kDone;
  };

  // Every record is checked before any step is carried out. The steps that
  // can be taken back end at the commit point (in an older journal, which
  // has none, at the first step that cannot).
  std::string problem;
  std::optional<uint64_t> commit_point;
  uint64_t in_place_end = whole->count;
  {
    Reader in = RecordsOf(source, *whole);
    StepCheck check(files);
    bool past = false;  // a step that cannot be taken back came
    int step = 0;
    for (uint64_t r = 0; r < whole->count && problem.empty(); ++r) {
      const Record record = in.Step();
      if (!in.ok()) break;
      if (!IsStep(record)) {
        problem = RecordProblem(record);
        if (problem.empty() && record.kind == kCommitPoint) {
          if (commit_point || past) problem = "a commit point out of place";
          commit_point = in_place_end = r;
        }
        continue;
      }
      ++step;
      if (!ChangesInPlace(record) && !past && !commit_point) in_place_end = r;
      past = past || !ChangesInPlace(record);
      if (record.kind == ChangeStep::kChange && (past || commit_point)) {
        problem = "a change after a step that cannot be taken back";
      }
      // The bytes of a file that takes appends come only with its creation,
      // never where taking them back could cut another's.
      const FileRule* rule = RuleFor(record.name);
      if (record.kind == ChangeStep::kAppend && !past && !commit_point && rule != nullptr &&
          (rule->record != 0 || rule->lines)) {
        problem = "an append to " + QuotedForMessage(record.name) + " that could be taken back";
      }
      if (problem.empty()) problem = check.Problem(record, done(r));
      if (!problem.empty()) problem = "step " + std::to_string(step) + ": " + problem;
    }
    if (problem.empty() && (!in.ok() || !in.at_end())) {
      problem = "its records do not fill its length";
    }
    if (problem.empty()) problem = check.AtTheEnd();
  }
  if (!problem.empty()) {
    journal.reset();
    SetAside(files, name, name + ": refused (" + problem + ")", report);
    return {};
  }

  Applier applier(files, clock, report);
  // Each of the first `to` records, with its number.
  const auto each_record = [&](uint64_t to,
                               const std::function<void(uint64_t, const Record&)>& each) {
    Reader in = RecordsOf(source, *whole);
    for (uint64_t r = 0; r < to; ++r) each(r, in.Step());
  };
  const auto discard = [&](const std::string& why) {
    applier.Flush();
    report(name + ": " + why);
    DeleteJournal(files, std::move(journal));
    return std::vector<JournalEvent>{};
  };
  if (!commit_point || !done(*commit_point)) {
    // Not every change in place was made: which were, and whether the game
    // wrote where one was still to be made.
    bool begun = false;
    std::string conflict;
    each_record(in_place_end, [&](uint64_t r, const Record& record) {
      if (!IsStep(record)) return;
      const Applier::Holds holds = applier.Look(record);
      begun = begun || done(r) || holds == Applier::Holds::kAfter ||
              holds == Applier::Holds::kPart;
      if (!done(r) && holds == Applier::Holds::kOther && conflict.empty()) conflict = record.name;
    });
    if (!begun) {
      // Nothing was changed: the run stands only while what it read does.
      std::string changed = conflict;
      each_record(whole->count, [&](uint64_t, const Record& record) {
        if (!changed.empty() || (record.kind != kSeenRange && record.kind != kSeenLength)) return;
        SeenFile seen{record.name, {}, {}};
        if (record.kind == kSeenRange) {
          seen.ranges.emplace_back(record.offset, record.before);
        } else {
          seen.length = record.offset;
        }
        changed = ChangedSince(files, applier, seen);
      });
      if (!changed.empty()) {
        return discard(changed + " was written by the game after a run stopped, before it "
                       "changed anything; discarded, nothing of it applied (the run is made again)");
      }
    } else if (!conflict.empty()) {
      each_record(in_place_end, [&](uint64_t, const Record& record) {
        if (IsStep(record)) applier.Undo(record);
      });
      return discard(conflict + " was written by the game where a run that stopped had still "
                     "to write; what it had changed was taken back; discarded, nothing of it "
                     "applied (the run is made again)");
    }
    each_record(in_place_end, [&](uint64_t r, const Record& record) {
      if (!IsStep(record) || done(r)) return;
      applier.Apply(record);
      Mark(*journal, whole->bodyEnd + r);
    });
    applier.Sync();
    if (commit_point) {
      Mark(*journal, whole->bodyEnd + *commit_point);
      journal->Sync();
    }
  }
  // The rest, whatever the game wrote since: the payments they tell of are
  // made.
  std::vector<JournalEvent> events;
  each_record(whole->count, [&](uint64_t r, const Record& record) {
    if (record.kind == kEvent) events.push_back(EventOf(record));
    if (IsStep(record) && r >= in_place_end) {
      applier.Finish(record, *journal, whole->bodyEnd + r, false);
    }
  });
  applier.Flush();
  files.SyncDirectory();
  report(name + ": finished the changes of a run that stopped");
  DeleteJournal(files, std::move(journal));
  return events;
}

void WaitForTheGamesWrites(FileSystem& files, Clock& clock, const NoteSink& report) {
  for (const FileRule& rule : kFileRules) {
    if ((rule.record == 0 && !rule.lines) || rule.oursAlone) continue;
    const std::string found = files.Find(rule.name);
    if (found.empty()) continue;
    WaitUntilWhole(*files.OpenForReading(found), rule, clock, report);
  }
}

}  // namespace corvane
