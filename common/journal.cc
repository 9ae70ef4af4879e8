// The journal: its bytes, its writing, and the applying of its steps.
#include "common/journal.h"

#include <array>
#include <map>
#include <memory>

#include "common/coding.h"
#include "platform/error.h"

namespace corvane {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr std::array<uint8_t, 8> kMagic = {'C', 'V', 'J', 'O', 'U', 'R', 'N', '1'};
constexpr size_t kHeaderSize = 16;  // magic, body length, checksum
constexpr uint8_t kDone = 1;        // a progress byte of a step carried out

uint32_t Crc32(std::span<const uint8_t> bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

void Put16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put64(Bytes& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutBytes(Bytes& out, std::span<const uint8_t> bytes) {
  Put32(out, static_cast<uint32_t>(bytes.size()));
  out.insert(out.end(), bytes.begin(), bytes.end());
}
void PutName(Bytes& out, const std::string& name) {
  Put16(out, static_cast<uint16_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
}

// Reads the body front to back; any read past its end marks it bad.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  bool at_end() const { return at_ == bytes_.size(); }

  uint64_t Number(int width) {
    if (!Have(static_cast<size_t>(width))) return 0;
    uint64_t v = 0;
    for (int i = 0; i < width; ++i) v |= uint64_t{bytes_[at_ + static_cast<size_t>(i)]} << (8 * i);
    at_ += static_cast<size_t>(width);
    return v;
  }
  Bytes Run(size_t n) {
    if (!Have(n)) return {};
    Bytes out(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
              bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
    at_ += n;
    return out;
  }
  std::string Name() {
    const Bytes b = Run(static_cast<size_t>(Number(2)));
    return std::string(b.begin(), b.end());
  }

 private:
  bool Have(size_t n) {
    if (bytes_.size() - at_ < n) ok_ = false;
    return ok_;
  }
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

struct Parsed {
  std::vector<ChangeStep> steps;
  uint64_t progress_offset = 0;  // one byte per step from here
};

std::optional<Parsed> Parse(std::span<const uint8_t> bytes) {
  if (bytes.size() < kHeaderSize || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
    return std::nullopt;
  }
  const uint64_t length = static_cast<uint32_t>(GetInt32(&bytes[8]));
  const uint32_t checksum = static_cast<uint32_t>(GetInt32(&bytes[12]));
  if (bytes.size() - kHeaderSize < length) return std::nullopt;
  const auto body = bytes.subspan(kHeaderSize, static_cast<size_t>(length));
  if (Crc32(body) != checksum) return std::nullopt;
  Reader in(body);
  Parsed parsed;
  const uint64_t count = in.Number(4);
  for (uint64_t i = 0; i < count && in.ok(); ++i) {
    ChangeStep step;
    step.kind = static_cast<ChangeStep::Kind>(in.Number(1));
    step.name = in.Name();
    step.to = in.Name();
    step.offset = in.Number(8);
    step.before = in.Run(static_cast<size_t>(in.Number(4)));
    step.after = in.Run(static_cast<size_t>(in.Number(4)));
    if (step.kind < ChangeStep::kChange || step.kind > ChangeStep::kRename) return std::nullopt;
    if (step.kind == ChangeStep::kChange && step.before.size() != step.after.size()) return std::nullopt;
    parsed.steps.push_back(std::move(step));
  }
  if (!in.ok() || !in.at_end()) return std::nullopt;
  parsed.progress_offset = kHeaderSize + length;
  if (bytes.size() - parsed.progress_offset < parsed.steps.size()) return std::nullopt;
  return parsed;
}

std::string Where(const ChangeStep& step) {
  return std::to_string(step.after.size()) + " bytes at offset " + std::to_string(step.offset);
}

// Carries out the steps not yet done, keeping the files it opens until a
// creation, deletion or rename, before which everything is flushed.
class Applier {
 public:
  Applier(FileSystem& files, File& journal, uint64_t progress_offset, const Report& report)
      : files_(files), journal_(journal), progress_offset_(progress_offset), report_(report) {}

  void Apply(const std::vector<ChangeStep>& steps) {
    Bytes progress(steps.size());
    ReadZeroFilled(journal_, progress_offset_, progress);
    for (size_t i = 0; i < steps.size(); ++i) {
      const ChangeStep& step = steps[i];
      switch (step.kind) {
        case ChangeStep::kChange:
          Change(step);
          break;
        case ChangeStep::kAppend:
          Append(step);
          break;
        default:
          if (progress[i] == kDone) break;
          FlushFiles();
          DirectoryStep(step);
          files_.SyncDirectory();
          const uint8_t done[] = {kDone};
          journal_.Write(progress_offset_ + i, done);
          journal_.Sync();
          break;
      }
    }
    FlushFiles();
    files_.SyncDirectory();
  }

 private:
  File* Opened(const std::string& name) {
    auto it = open_.find(name);
    if (it != open_.end()) return it->second.get();
    if (files_.Find(name).empty()) return nullptr;
    return (open_[name] = files_.OpenExisting(name)).get();
  }

  void Change(const ChangeStep& step) {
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

  void Append(const ChangeStep& step) {
    File* file = step.offset == 0 && files_.Find(step.name).empty()
                     ? (open_[step.name] = files_.OpenOrCreate(step.name)).get()
                     : Opened(step.name);
    if (file == nullptr) {
      report_(step.name + ": missing; " + Where(step) + " not appended");
      return;
    }
    const uint64_t size = file->Size();
    const uint64_t end = step.offset + step.after.size();
    bool ours = size >= step.offset;
    const uint64_t present = ours ? std::min(size, end) - step.offset : 0;
    if (ours && present > 0) {
      Bytes now(static_cast<size_t>(present));
      ReadZeroFilled(*file, step.offset, now);
      ours = std::equal(now.begin(), now.end(), step.after.begin());
    }
    if (!ours || size > end) {
      if (!ours || present < step.after.size()) {
        report_(step.name + ": the file was changed by the game since the run; " +
                Where(step) + " not appended");
      }
      return;
    }
    if (present == step.after.size()) return;
    file->Write(size, std::span(step.after).subspan(static_cast<size_t>(present)));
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

  void FlushFiles() {
    for (auto& [name, file] : open_) {
      file->Sync();
      file->Close();
    }
    open_.clear();
  }

  FileSystem& files_;
  File& journal_;
  uint64_t progress_offset_;
  const Report& report_;
  std::map<std::string, std::unique_ptr<File>> open_;
};

void DeleteJournal(FileSystem& files, std::unique_ptr<File> journal) {
  const std::string name = journal->name();
  journal->Close();
  journal.reset();
  files.Remove(name);
  files.SyncDirectory();
}

}  // namespace

std::vector<uint8_t> EncodeJournal(const std::vector<ChangeStep>& steps) {
  Bytes body;
  Put32(body, static_cast<uint32_t>(steps.size()));
  for (const ChangeStep& step : steps) {
    body.push_back(step.kind);
    PutName(body, step.name);
    PutName(body, step.to);
    Put64(body, step.offset);
    PutBytes(body, step.before);
    PutBytes(body, step.after);
  }
  Bytes out(kMagic.begin(), kMagic.end());
  Put32(out, static_cast<uint32_t>(body.size()));
  Put32(out, Crc32(body));
  out.insert(out.end(), body.begin(), body.end());
  out.resize(out.size() + steps.size(), 0);  // progress: nothing done yet
  return out;
}

std::optional<std::vector<ChangeStep>> DecodeJournal(std::span<const uint8_t> bytes) {
  std::optional<Parsed> parsed = Parse(bytes);
  if (!parsed) return std::nullopt;
  return std::move(parsed->steps);
}

void CommitView(FileSystem& files, CopyOnWriteFileSystem& view, const Report& report) {
  const std::vector<ChangeStep> steps = view.Changes();
  if (steps.empty()) return;
  const Bytes bytes = EncodeJournal(steps);
  std::unique_ptr<File> journal = files.OpenOrCreate(kJournalFileName);
  journal->Write(0, bytes);
  journal->Sync();
  files.SyncDirectory();
  Applier(files, *journal, Parse(bytes)->progress_offset, report).Apply(steps);
  DeleteJournal(files, std::move(journal));
}

void FinishJournal(FileSystem& files, const Report& report) {
  const std::string name = files.Find(kJournalFileName);
  if (name.empty()) return;
  std::unique_ptr<File> journal = files.OpenExisting(name);
  Bytes bytes(static_cast<size_t>(journal->Size()));
  ReadZeroFilled(*journal, 0, bytes);
  const std::optional<Parsed> parsed = Parse(bytes);
  if (!parsed) {
    report(name + ": written only in part by a run that stopped; discarded, the run changed nothing");
  } else {
    Applier(files, *journal, parsed->progress_offset, report).Apply(parsed->steps);
    report(name + ": finished the changes of a run that stopped");
  }
  DeleteJournal(files, std::move(journal));
}

}  // namespace corvane
