// The copy-on-write view. A file the view has touched is a node: the
// directory's file it came from (if any), opened for reading, and the ranges
// written over it, kept as disjoint extents merged as they grow.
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

struct Node {
  std::string base_name;        // empty: the view created the file
  std::unique_ptr<File> base;   // the directory's file, for reading
  uint64_t base_size = 0;       // its length when the view opened it
  uint64_t size = 0;            // the length in the view
  std::map<uint64_t, Bytes> extents;  // offset -> bytes written there

  size_t Read(uint64_t offset, std::span<uint8_t> out) {
    if (offset >= size) return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(out.size(), size - offset));
    size_t from_base = 0;
    if (offset < base_size) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(n, base_size - offset));
      from_base = base->Read(offset, out.first(want));  // short if the file shrank
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(from_base),
              out.begin() + static_cast<std::ptrdiff_t>(n), 0);
    auto it = extents.upper_bound(offset);
    if (it != extents.begin()) --it;
    for (; it != extents.end() && it->first < offset + n; ++it) {
      const uint64_t lo = std::max(it->first, offset);
      const uint64_t hi = std::min<uint64_t>(it->first + it->second.size(), offset + n);
      if (lo >= hi) continue;
      std::copy_n(it->second.begin() + static_cast<std::ptrdiff_t>(lo - it->first), hi - lo,
                  out.begin() + static_cast<std::ptrdiff_t>(lo - offset));
    }
    return n;
  }

  void Write(uint64_t offset, std::span<const uint8_t> data) {
    if (data.empty()) return;
    uint64_t start = offset;
    uint64_t end = offset + data.size();
    // The extents this write touches or adjoins become one.
    auto first = extents.upper_bound(offset);
    if (first != extents.begin() && std::prev(first)->first + std::prev(first)->second.size() >= offset) {
      --first;
    }
    auto last = first;
    for (; last != extents.end() && last->first <= end; ++last) {
      start = std::min(start, last->first);
      end = std::max<uint64_t>(end, last->first + last->second.size());
    }
    Bytes merged(static_cast<size_t>(end - start));
    for (auto it = first; it != last; ++it) {
      std::copy(it->second.begin(), it->second.end(),
                merged.begin() + static_cast<std::ptrdiff_t>(it->first - start));
    }
    std::copy(data.begin(), data.end(), merged.begin() + static_cast<std::ptrdiff_t>(offset - start));
    extents.erase(first, last);
    extents.emplace(start, std::move(merged));
    size = std::max(size, end);
  }

  Bytes ReadAll(uint64_t offset, uint64_t length) {
    Bytes bytes(static_cast<size_t>(length));
    Read(offset, bytes);
    return bytes;
  }
};

class ViewFile : public File {
 public:
  ViewFile(std::shared_ptr<Node> node, std::string name, bool writable)
      : node_(std::move(node)), name_(std::move(name)), writable_(writable) {}

  size_t Read(uint64_t offset, std::span<uint8_t> out) override { return node_->Read(offset, out); }
  void Write(uint64_t offset, std::span<const uint8_t> data) override {
    if (!writable_) throw Error(ErrorKind::kInvalid, name_ + ": opened for reading only");
    node_->Write(offset, data);
  }
  uint64_t Size() override { return node_->size; }
  void Sync() override {}
  void Close() override {}
  const std::string& name() const override { return name_; }

 private:
  std::shared_ptr<Node> node_;
  std::string name_;
  bool writable_;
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
    return std::make_unique<ViewFile>(node, found, true);
  }
  std::unique_ptr<File> OpenExisting(std::string_view name) override {
    auto [found, node] = Open(name, false);
    return std::make_unique<ViewFile>(node, found, true);
  }
  std::unique_ptr<File> OpenForReading(std::string_view name) override {
    auto [found, node] = Open(name, false);
    return std::make_unique<ViewFile>(node, found, false);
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

  std::unique_ptr<FileLock> TryLock(std::string_view name) override { return base_.TryLock(name); }

  std::vector<ChangeStep> Changes() override {
    std::vector<ChangeStep> changes;
    for (auto& [name, node] : touched_) {
      if (!node->base_name.empty()) BaseFileChanges(*node, changes);
    }
    changes.insert(changes.end(), steps_.begin(), steps_.end());
    for (auto& [name, node] : touched_) {
      if (node->base_name.empty() && node->size > 0) {
        changes.push_back(Step(ChangeStep::kAppend, name, {}, 0, {}, node->ReadAll(0, node->size)));
      }
    }
    return changes;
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
    return {found, node};
  }

  // The view no longer has a file of that name.
  void Forget(const std::string& name) {
    std::erase_if(touched_, [&](const Entry& e) { return SameNameIgnoringCase(e.first, name); });
    gone_.push_back(name);
  }

  // The changed ranges of a directory's file, trimmed to the bytes that
  // differ, and the bytes beyond its old end.
  static void BaseFileChanges(Node& node, std::vector<ChangeStep>& changes) {
    for (const auto& [offset, bytes] : node.extents) {
      if (offset >= node.base_size) continue;
      const size_t within = static_cast<size_t>(std::min<uint64_t>(bytes.size(), node.base_size - offset));
      Bytes before(within);
      ReadZeroFilled(*node.base, offset, before);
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
      changes.push_back(Step(ChangeStep::kAppend, node.base_name, {}, node.base_size, {},
                                node.ReadAll(node.base_size, node.size - node.base_size)));
    }
  }

  FileSystem& base_;
  std::vector<Entry> touched_;      // the files the view has opened, by their names in it
  std::vector<std::string> gone_;   // the directory's names the view deleted or renamed
  std::vector<ChangeStep> steps_;   // creations, deletions and renames, in order
};

}  // namespace

std::unique_ptr<CopyOnWriteFileSystem> NewCopyOnWriteFileSystem(FileSystem& base) {
  return std::make_unique<View>(base);
}

}  // namespace corvane
