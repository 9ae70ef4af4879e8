// The copy-on-write view. A file the view has touched is a node: the
// directory's file it came from (if any), opened for reading, the ranges
// written over it and the ranges of it the run saw, each kept as disjoint
// extents merged as they grow.
#include "platform/copy_on_write_file_system.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

#include "platform/error.h"

namespace corvane {
namespace {

using Bytes = std::vector<uint8_t>;

ChangeStep Step(ChangeStep::Kind kind, std::string name, std::string to = {}, uint64_t offset = 0,
                Bytes before = {}, Bytes after = {}) {
  ChangeStep step;
  step.kind = kind;
  step.name = std::move(name);
  step.to = std::move(to);
  step.offset = offset;
  step.before = std::move(before);
  step.after = std::move(after);
  return step;
}

// Disjoint byte ranges by offset, merged where they touch.
class Ranges {
 public:
  // Puts `data` at `offset`, over whatever was there.
  void Overwrite(uint64_t offset, std::span<const uint8_t> data) {
    if (data.empty()) return;
    uint64_t start = offset;
    uint64_t end = offset + data.size();
    // The ranges this one touches or adjoins become one.
    auto first = ranges_.upper_bound(offset);
    if (first != ranges_.begin() && std::prev(first)->first + std::prev(first)->second.size() >= offset) {
      --first;
    }
    auto last = first;
    for (; last != ranges_.end() && last->first <= end; ++last) {
      start = std::min(start, last->first);
      end = std::max<uint64_t>(end, last->first + last->second.size());
    }
    Bytes merged(static_cast<size_t>(end - start));
    for (auto it = first; it != last; ++it) {
      std::copy(it->second.begin(), it->second.end(),
                merged.begin() + static_cast<std::ptrdiff_t>(it->first - start));
    }
    std::copy(data.begin(), data.end(), merged.begin() + static_cast<std::ptrdiff_t>(offset - start));
    ranges_.erase(first, last);
    ranges_.emplace(start, std::move(merged));
  }

  // Puts the bytes of `data` that fall where nothing is kept yet: what was
  // kept first stays.
  void FillGaps(uint64_t offset, std::span<const uint8_t> data) {
    if (data.empty()) return;
    Bytes merged(data.begin(), data.end());
    CopyInto(offset, merged);
    Overwrite(offset, merged);
  }

  // Copies the kept bytes that fall within out, placed at `offset`, into it.
  void CopyInto(uint64_t offset, std::span<uint8_t> out) const {
    auto it = ranges_.upper_bound(offset);
    if (it != ranges_.begin()) --it;
    for (; it != ranges_.end() && it->first < offset + out.size(); ++it) {
      const uint64_t lo = std::max(it->first, offset);
      const uint64_t hi = std::min<uint64_t>(it->first + it->second.size(), offset + out.size());
      if (lo >= hi) continue;
      std::copy_n(it->second.begin() + static_cast<std::ptrdiff_t>(lo - it->first), hi - lo,
                  out.begin() + static_cast<std::ptrdiff_t>(lo - offset));
    }
  }

  // Whether any kept byte falls within [offset, offset + size).
  bool Overlaps(uint64_t offset, uint64_t size) const {
    auto it = ranges_.upper_bound(offset);
    if (it != ranges_.begin() && std::prev(it)->first + std::prev(it)->second.size() > offset) {
      return true;
    }
    return it != ranges_.end() && it->first < offset + size;
  }

  // Drops every kept byte at or beyond `length`.
  void Cut(uint64_t length) {
    auto it = ranges_.lower_bound(length);
    ranges_.erase(it, ranges_.end());
    if (!ranges_.empty()) {
      auto& [offset, bytes] = *ranges_.rbegin();
      if (offset + bytes.size() > length) bytes.resize(static_cast<size_t>(length - offset));
    }
  }

  bool empty() const { return ranges_.empty(); }
  const std::map<uint64_t, Bytes>& all() const { return ranges_; }

 private:
  std::map<uint64_t, Bytes> ranges_;
};

struct Node {
  std::string base_name;        // empty: the view created the file
  std::unique_ptr<File> base;   // the directory's file, for reading
  uint64_t base_size = 0;       // its length when the view opened it
  uint64_t size = 0;            // the length in the view
  Ranges written;               // the bytes the view wrote
  Ranges seen;                  // the directory's bytes the run saw
  bool saw_end = false;         // a read of the run reached the end
  bool grown_in_place = false;  // a write in place went beyond the end
  bool shortened = false;       // cut below the directory's length
  // The directory's bytes by pages, for the small reads: a run reads many
  // small fields (a name, a status, a record), and each page is asked of the
  // system once and then stays as it was first read.
  static constexpr size_t kPage = 4096;
  static constexpr size_t kMostPages = 256;
  std::map<uint64_t, Bytes> pages;

  // `watch`: the run reads to decide what it writes; keep what it sees.
  size_t Read(uint64_t offset, std::span<uint8_t> out, bool watch) {
    if (watch && offset + out.size() > base_size) saw_end = true;
    if (offset >= size) return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(out.size(), size - offset));
    size_t from_base = 0;
    if (offset < base_size) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(n, base_size - offset));
      from_base = ReadBase(offset, out.first(want));  // short if the file shrank
      if (watch) See(offset, out.first(from_base), want);
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(from_base),
              out.begin() + static_cast<std::ptrdiff_t>(n), 0);
    written.CopyInto(offset, out.first(n));
    return n;
  }

  // `append`: the bytes go at the end wherever that will be, not in place.
  void Write(uint64_t offset, std::span<const uint8_t> data, bool append) {
    if (data.empty()) return;
    if (!append && offset < base_size) {
      // What the write replaces must still be there when the change is
      // carried in.
      const size_t want = static_cast<size_t>(std::min<uint64_t>(data.size(), base_size - offset));
      Bytes replaced(want);
      See(offset, std::span(replaced).first(ReadBase(offset, replaced)), want);
    }
    if (!append && offset + data.size() > base_size) grown_in_place = true;
    written.Overwrite(offset, data);
    size = std::max<uint64_t>(size, offset + data.size());
  }

  void Truncate(uint64_t length) {
    if (length >= size) return;
    size = length;
    written.Cut(length);
    if (length < base_size) shortened = true;
  }

  File& Base() {
    if (!base) throw Error(ErrorKind::kIo, base_name + ": the view closed it");
    return *base;
  }

  // Reads the directory's bytes at [offset, offset + out.size()), within its
  // length when the view opened it; fewer where the file is shorter now. A
  // read of up to a page comes from the pages; a larger one is read anew.
  size_t ReadBase(uint64_t offset, std::span<uint8_t> out) {
    if (out.size() > kPage) return Base().Read(offset, out);
    size_t done = 0;
    while (done < out.size()) {
      const uint64_t at = offset + done;
      const Bytes& page = Page(at / kPage);
      const size_t within = static_cast<size_t>(at % kPage);
      if (within >= page.size()) break;  // the file shrank
      const size_t n = std::min(out.size() - done, page.size() - within);
      std::copy_n(page.begin() + static_cast<std::ptrdiff_t>(within), n,
                  out.begin() + static_cast<std::ptrdiff_t>(done));
      done += n;
    }
    return done;
  }

  const Bytes& Page(uint64_t index) {
    if (auto it = pages.find(index); it != pages.end()) return it->second;
    if (pages.size() == kMostPages) pages.clear();
    const uint64_t start = index * kPage;
    Bytes page(static_cast<size_t>(std::min<uint64_t>(kPage, base_size - start)));
    page.resize(Base().Read(start, page));
    return pages.emplace(index, std::move(page)).first->second;
  }

  void See(uint64_t offset, std::span<const uint8_t> bytes, size_t wanted) {
    seen.FillGaps(offset, bytes);
    if (bytes.size() < wanted) saw_end = true;
  }

  Bytes ReadAll(uint64_t offset, uint64_t length) {
    Bytes bytes(static_cast<size_t>(length));
    Read(offset, bytes, false);
    return bytes;
  }

  // The bytes the run saw at [offset, offset + length), zero where it saw
  // none.
  Bytes SeenBytes(uint64_t offset, size_t length) const {
    Bytes bytes(length);
    seen.CopyInto(offset, bytes);
    return bytes;
  }

  ChangeStep::Kind TailKind() const {
    return grown_in_place ? ChangeStep::kAppend : ChangeStep::kAppendAtEnd;
  }
};

// How a view's file is open.
enum class Access {
  kWrite,   // for reading and writing; what is read is kept as seen
  kRead,    // for reading only; what is read is kept as seen
  kSearch,  // for a search: what is read is not kept
};

class ViewFile : public File {
 public:
  ViewFile(std::shared_ptr<Node> node, std::string name, Access access)
      : node_(std::move(node)), name_(std::move(name)), access_(access) {}

  // What is read is kept as seen, unless the file was opened for a search:
  // a run's decisions rest on what it reads.
  size_t Read(uint64_t offset, std::span<uint8_t> out) override {
    return node_->Read(offset, out, access_ != Access::kSearch);
  }
  void Write(uint64_t offset, std::span<const uint8_t> data) override {
    CheckWritable();
    node_->Write(offset, data, false);
  }
  uint64_t Append(std::span<const uint8_t> data) override {
    CheckWritable();
    const uint64_t at = node_->size;
    node_->Write(at, data, true);
    return at;
  }
  // The directory's bytes are looked at in place where the view wrote none
  // over them, for a search; any other read is read, so that it is kept.
  InPlace ScanInPlace(uint64_t offset, size_t size, AnchorScan& scan) override {
    if (access_ != Access::kSearch || offset > node_->base_size || size > node_->base_size - offset ||
        node_->written.Overlaps(offset, size)) {
      return InPlace::kNotAvailable;
    }
    return node_->Base().ScanInPlace(offset, size, scan);
  }
  uint64_t Size() override { return node_->size; }
  void Truncate(uint64_t length) override {
    CheckWritable();
    node_->Truncate(length);
  }
  // The view's files take no room until its changes are carried in, and
  // none is ever put in another's place.
  void Reserve(uint64_t, uint64_t) override {}
  bool StillNamed() override { return true; }
  void Sync() override {}
  void Close() override {}
  const std::string& name() const override { return name_; }

 private:
  void CheckWritable() const {
    if (access_ != Access::kWrite) {
      throw Error(ErrorKind::kInvalid, name_ + ": opened for reading only");
    }
  }

  std::shared_ptr<Node> node_;
  std::string name_;
  Access access_;
};

class View : public CopyOnWriteFileSystem {
 public:
  explicit View(FileSystem& base) : base_(base) {}

  std::string Find(std::string_view name) override {
    if (const Entry* entry = Touched(name)) return entry->first;
    return InBase(name);
  }

  std::unique_ptr<File> OpenOrCreate(std::string_view name) override {
    auto [found, node] = Open(name, true);
    return std::make_unique<ViewFile>(node, found, Access::kWrite);
  }
  std::unique_ptr<File> OpenExisting(std::string_view name) override {
    auto [found, node] = Open(name, false);
    return std::make_unique<ViewFile>(node, found, Access::kWrite);
  }
  std::unique_ptr<File> OpenForReading(std::string_view name) override {
    auto [found, node] = Open(name, false);
    return std::make_unique<ViewFile>(node, found, Access::kRead);
  }
  std::unique_ptr<File> OpenForSearch(std::string_view name) override {
    auto [found, node] = Open(name, false);
    return std::make_unique<ViewFile>(node, found, Access::kSearch);
  }

  void Remove(std::string_view name) override {
    std::string found = Find(name);
    if (found.empty()) {
      throw Error(ErrorKind::kNotFound, std::string(name) + ": cannot delete: file not found");
    }
    Forget(found);
    steps_.push_back(Step(ChangeStep::kRemove, found));
  }

  void Rename(std::string_view from, std::string_view to) override {
    std::string source = Find(from);
    if (source.empty()) {
      throw Error(ErrorKind::kNotFound, std::string(from) + ": cannot rename: file not found");
    }
    std::shared_ptr<Node> node = Open(source, false).second;
    std::string target = Find(to);
    if (target.empty()) target = std::string(to);
    Forget(source);
    Forget(target);
    touched_.emplace_back(target, node);
    steps_.push_back(Step(ChangeStep::kRename, source, target));
  }

  void SyncDirectory() override {}
  void Relist() override { base_.Relist(); }
  void CreateFilesLike(std::string_view model) override { base_.CreateFilesLike(model); }

  std::unique_ptr<FileLock> TryLock(std::string_view name) override { return base_.TryLock(name); }

  void CloseDirectoryFiles() override {
    for (const std::shared_ptr<Node>& node : opened_) {
      node->base.reset();
      node->pages.clear();
    }
  }

  // The directory's file must be one the programs could have made; the view
  // then works on it as on any other.
  std::unique_ptr<File> OpenOwn(std::string_view name) override {
    if (Touched(name) == nullptr) {
      const std::string found = InBase(name);
      if (found.empty()) {
        throw Error(ErrorKind::kNotFound, std::string(name) + ": cannot open: file not found");
      }
      base_.OpenOwn(found);
    }
    return OpenExisting(name);
  }

  std::unique_ptr<File> CreateOwn(std::string_view name) override {
    if (!Find(name).empty()) {
      throw Error(ErrorKind::kIo, std::string(name) + ": cannot create: File exists");
    }
    return OpenOrCreate(name);
  }

  Space SpaceLeft() override { return base_.SpaceLeft(); }

  std::vector<ChangeStep> Changes() override {
    // What can be taken back comes first: the changes in place, then the
    // growths at an exact length; what is added after the game's own bytes
    // comes last.
    std::vector<ChangeStep> changes;
    std::vector<ChangeStep> grown;
    std::vector<ChangeStep> at_end;
    for (auto& [name, node] : touched_) {
      if (node->base_name.empty()) continue;
      BaseFileChanges(*node, changes, node->TailKind() == ChangeStep::kAppend ? grown : at_end);
    }
    changes.insert(changes.end(), grown.begin(), grown.end());
    changes.insert(changes.end(), steps_.begin(), steps_.end());
    for (auto& [name, node] : touched_) {
      if (node->base_name.empty() && node->size > 0) {
        changes.push_back(Step(node->TailKind(), name, {}, 0, {}, node->ReadAll(0, node->size)));
      }
    }
    changes.insert(changes.end(), at_end.begin(), at_end.end());
    return changes;
  }

  std::vector<SeenFile> Seen() override {
    std::vector<SeenFile> seen;
    for (const std::shared_ptr<Node>& node : opened_) {
      if (node->base_name.empty()) continue;
      SeenFile file{node->base_name, {}, {}};
      for (const auto& [offset, bytes] : node->seen.all()) file.ranges.emplace_back(offset, bytes);
      if (node->saw_end || node->grown_in_place) file.length = node->base_size;
      if (!file.ranges.empty() || file.length) seen.push_back(std::move(file));
    }
    return seen;
  }

 private:
  using Entry = std::pair<std::string, std::shared_ptr<Node>>;

  Entry* Touched(std::string_view name) {
    for (Entry& entry : touched_) {
      if (SameNameIgnoringCase(entry.first, name)) return &entry;
    }
    return nullptr;
  }

  // The directory's file of that name, unless the view deleted or renamed it.
  std::string InBase(std::string_view name) {
    std::string found = base_.Find(name);
    for (const std::string& g : gone_) {
      if (SameNameIgnoringCase(g, found)) return {};
    }
    return found;
  }

  std::pair<std::string, std::shared_ptr<Node>> Open(std::string_view name, bool create) {
    if (Entry* entry = Touched(name)) return *entry;
    auto node = std::make_shared<Node>();
    std::string found = InBase(name);
    if (!found.empty()) {
      node->base_name = found;
      node->base = base_.OpenForReading(found);
      node->base_size = node->size = node->base->Size();
    } else if (!create) {
      throw Error(ErrorKind::kNotFound, std::string(name) + ": cannot open: file not found");
    } else {
      found = std::string(name);
      steps_.push_back(Step(ChangeStep::kCreate, found));
    }
    touched_.emplace_back(found, node);
    opened_.push_back(node);
    return {found, node};
  }

  // The view no longer has a file of that name.
  void Forget(const std::string& name) {
    std::erase_if(touched_, [&](const Entry& e) { return SameNameIgnoringCase(e.first, name); });
    gone_.push_back(name);
  }

  // The changed ranges of a directory's file, trimmed to the bytes that
  // differ, into `changes`; the bytes beyond its old end into `ends`.
  static void BaseFileChanges(Node& node, std::vector<ChangeStep>& changes,
                              std::vector<ChangeStep>& ends) {
    if (node.shortened) {
      throw Error(ErrorKind::kInvalid,
                  node.base_name + ": a view cannot carry a shortened file into its directory");
    }
    for (const auto& [offset, bytes] : node.written.all()) {
      if (offset >= node.base_size) continue;
      const size_t within = static_cast<size_t>(std::min<uint64_t>(bytes.size(), node.base_size - offset));
      const Bytes before = node.SeenBytes(offset, within);
      size_t lo = 0;
      while (lo < within && before[lo] == bytes[lo]) ++lo;
      if (lo == within) continue;
      size_t hi = within;
      while (before[hi - 1] == bytes[hi - 1]) --hi;
      const auto b = static_cast<std::ptrdiff_t>(lo);
      const auto e = static_cast<std::ptrdiff_t>(hi);
      changes.push_back(Step(ChangeStep::kChange, node.base_name, {}, offset + lo,
                             Bytes(before.begin() + b, before.begin() + e),
                             Bytes(bytes.begin() + b, bytes.begin() + e)));
    }
    if (node.size > node.base_size) {
      ends.push_back(Step(node.TailKind(), node.base_name, {}, node.base_size, {},
                          node.ReadAll(node.base_size, node.size - node.base_size)));
    }
  }

  FileSystem& base_;
  std::vector<Entry> touched_;      // the files the view has opened, by their names in it
  std::vector<std::shared_ptr<Node>> opened_;  // every file it opened, gone ones too
  std::vector<std::string> gone_;   // the directory's names the view deleted or renamed
  std::vector<ChangeStep> steps_;   // creations, deletions and renames, in order
};

}  // namespace

std::unique_ptr<CopyOnWriteFileSystem> NewCopyOnWriteFileSystem(FileSystem& base) {
  return std::make_unique<View>(base);
}

}  // namespace corvane
