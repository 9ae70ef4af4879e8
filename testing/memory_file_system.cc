// Files in memory behind the file seam.
#include "testing/memory_file_system.h"

#include <algorithm>

#include "platform/error.h"

namespace corvane {
namespace {

using Node = MemoryFileSystem::Node;

// A handle holds a share of the node, so it keeps working after its name is removed or renamed; it
// also shares the file system's state, so later size and disk limits apply to it.
class MemoryFile : public File {
 public:
  MemoryFile(std::shared_ptr<Node> node, std::string name, bool writable,
             std::shared_ptr<MemoryFileSystem::State> state)
      : node_(std::move(node)), name_(std::move(name)), writable_(writable),
        state_(std::move(state)) {}

  // A read at or past the end returns 0. Otherwise it copies the smaller of the buffer and the
  // bytes left: a 4-byte file read at 2 into 4 bytes gives 2.
  size_t Read(uint64_t offset, std::span<uint8_t> out) override {
    const std::vector<uint8_t>& bytes = Open("read").bytes;
    if (offset >= bytes.size()) return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(out.size(), bytes.size() - offset));
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), n, out.begin());
    return n;
  }

  void Write(uint64_t offset, std::span<const uint8_t> data) override {
    std::vector<uint8_t>& bytes = Open("write").bytes;
    // The closed check comes first, so a closed read-only handle reports kIo, not kInvalid.
    if (!writable_) throw Error(ErrorKind::kInvalid, name_ + ": opened for reading only");
    if (data.empty()) return;
    const std::string cannot = name_ + ": cannot write " + std::to_string(data.size()) +
                               " bytes at offset " + std::to_string(offset) + ": ";
    // The size is compared with the limit minus the offset, so offset plus size cannot overflow:
    // with a limit of 9, 2 bytes at offset 8 fail because 2 > 1.
    if (offset > state_->sizeLimit || data.size() > state_->sizeLimit - offset) {
      throw Error(ErrorKind::kIo, cannot + "file too large");
    }
    // A full disk takes what fits.
    const uint64_t room = state_->RoomFor(*node_);
    const bool fits = offset + data.size() <= room;
    // With room for 10 bytes, a write of 4 at offset 8 writes 2, grows the file to 10 and then
    // throws.
    if (!fits) data = data.first(offset < room ? static_cast<size_t>(room - offset) : 0);
    const size_t end = static_cast<size_t>(offset) + data.size();
    // Any gap between the old end and the offset is filled with zeros.
    if (end > bytes.size()) bytes.resize(end, 0);
    std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    if (!fits) throw Error(ErrorKind::kIo, cannot + "No space left on device");
  }

  InPlace ScanInPlace(uint64_t offset, size_t size, AnchorScan& scan) override {
    const std::vector<uint8_t>& bytes = Open("read").bytes;
    // A range that no longer lies inside the bytes reports kShrank and scans nothing.
    if (offset > bytes.size() || size > bytes.size() - offset) return InPlace::kShrank;
    ScanForAnchors(std::string_view(reinterpret_cast<const char*>(bytes.data()) + offset, size),
                   scan);
    return InPlace::kScanned;
  }

  uint64_t Size() override { return Open("read its length").bytes.size(); }
  void Truncate(uint64_t length) override {
    std::vector<uint8_t>& bytes = Open("cut").bytes;
    // Truncate only shortens; a longer length leaves the file as it is.
    if (length < bytes.size()) bytes.resize(static_cast<size_t>(length));
  }
  void Reserve(uint64_t offset, uint64_t length) override {
    Node& node = Open("reserve room for");
    // A reservation never shrinks, and growing it is bounded by the node's own blocks plus the
    // free ones.
    if (offset + length <= node.reserved) return;
    if (offset + length > state_->RoomFor(node)) {
      throw Error(ErrorKind::kIo, name_ + ": cannot reserve " + std::to_string(length) +
                                      " bytes on the disk: No space left on device");
    }
    node.reserved = offset + length;
  }
  bool StillNamed() override {
    const auto it = state_->files.find(name_);
    // True only while the handle is open and its name still maps to this same node; removing or
    // renaming the file makes it false.
    return node_ && it != state_->files.end() && it->second == node_;
  }
  void Sync() override { Open("flush"); }
  // Drops only this handle's share; the node lives on while the map or another handle holds it.
  void Close() override { node_.reset(); }
  const std::string& name() const override { return name_; }

 private:
  Node& Open(const char* action) {
    if (!node_) throw Error(ErrorKind::kIo, name_ + ": cannot " + action + ": file closed");
    return *node_;
  }

  std::shared_ptr<Node> node_;  // null once closed
  std::string name_;
  bool writable_;
  std::shared_ptr<MemoryFileSystem::State> state_;  // the file system's, as it changes
};

class MemoryLock : public FileLock {
 public:
  MemoryLock(MemoryFileSystem& files, std::shared_ptr<Node> node, std::string name)
      : files_(files), node_(std::move(node)), name_(std::move(name)) {
    // The flag is set on the node, not on the name, so the destructor clears it on that same node
    // even after a rename.
    node_->locked = true;
  }
  ~MemoryLock() override { node_->locked = false; }

  // True while the locked name still maps to the node that was locked.
  bool InPlace() override { return files_.NodeOf(name_) == node_; }

 private:
  MemoryFileSystem& files_;
  std::shared_ptr<Node> node_;
  std::string name_;
};

Error NotFound(std::string_view name, const char* action) {
  return Error(ErrorKind::kNotFound,
               std::string(name) + ": cannot " + action + ": file not found");
}

}  // namespace

void MemoryFileSystem::SetFile(const std::string& name, std::vector<uint8_t> bytes) {
  // An existing node keeps its identity, so open handles see the new bytes.
  std::shared_ptr<Node>& node = files_[name];
  if (!node) node = std::make_shared<Node>();
  node->bytes = std::move(bytes);
}

std::vector<uint8_t> MemoryFileSystem::FileBytes(const std::string& name) const {
  const auto it = files_.find(name);
  if (it == files_.end()) throw NotFound(name, "read");
  return it->second->bytes;
}

std::vector<std::string> MemoryFileSystem::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : files_) names.push_back(entry.first);
  return names;  // the map keeps them sorted
}

std::string MemoryFileSystem::Find(std::string_view name) {
  std::vector<std::string> matches;
  for (const auto& entry : files_) {
    if (SameNameIgnoringCase(entry.first, name)) matches.push_back(entry.first);
  }
  return TheOneMatch(name, std::move(matches));
}

std::string MemoryFileSystem::Existing(std::string_view name, const char* action) {
  std::string found = Find(name);
  if (found.empty()) throw NotFound(name, action);
  return found;
}

std::string MemoryFileSystem::FindOrCreate(std::string_view name) {
  std::string found = Find(name);
  if (!found.empty()) return found;
  // A new file takes the name exactly as asked.
  files_[std::string(name)] = std::make_shared<Node>();
  return std::string(name);
}

std::unique_ptr<File> MemoryFileSystem::Open(const std::string& name, bool writable) {
  // at() throws when the name is absent, so callers pass names already resolved by Find.
  return std::make_unique<MemoryFile>(files_.at(name), name, writable, state_);
}

uint64_t MemoryFileSystem::State::BlocksFree() const {
  // Zero blocks means the disk has no bound.
  if (blocks == 0) return UINT64_MAX;
  uint64_t used = 0;
  for (const auto& [name, node] : files) {
    // Each file counts the larger of its length and its reservation, rounded up to whole blocks:
    // with 512-byte blocks, 513 bytes take 2.
    used += BlocksOf(std::max<uint64_t>(node->bytes.size(), node->reserved));
  }
  // Used blocks can exceed the disk after set_disk shrinks it, and then nothing is free.
  return used < blocks ? blocks - used : 0;
}

uint64_t MemoryFileSystem::State::RoomFor(const Node& node) const {
  const uint64_t free = BlocksFree();
  if (free == UINT64_MAX) return sizeLimit;
  // The blocks it takes, its last partly, and the free ones.
  const uint64_t own = BlocksOf(std::max<uint64_t>(node.bytes.size(), node.reserved));
  // With 512-byte blocks, a 600-byte node (2 blocks) and 3 free blocks can grow to 2560 bytes,
  // capped by the size limit.
  return std::min(sizeLimit, (own + free) * blockSize);
}

Space MemoryFileSystem::SpaceLeft() {
  const uint64_t free = state_->BlocksFree();
  // Unbounded stays UINT64_MAX instead of being multiplied by the block size.
  return Space{free == UINT64_MAX ? UINT64_MAX : free * state_->blockSize, state_->sizeLimit,
               state_->blockSize};
}

std::unique_ptr<File> MemoryFileSystem::OpenOrCreate(std::string_view name) {
  return Open(FindOrCreate(name), true);
}

std::unique_ptr<File> MemoryFileSystem::OpenExisting(std::string_view name) {
  return Open(Existing(name, "open"), true);
}

std::unique_ptr<File> MemoryFileSystem::OpenForReading(std::string_view name) {
  return Open(Existing(name, "open"), false);
}

void MemoryFileSystem::Remove(std::string_view name) { files_.erase(Existing(name, "delete")); }

void MemoryFileSystem::Rename(std::string_view from, std::string_view to) {
  const std::string source = Existing(from, "rename");
  std::shared_ptr<Node> node = files_.at(source);
  std::string target = Find(to);
  // An existing file that matches in any letter case is replaced under its stored name.
  if (target.empty()) target = std::string(to);
  // The source is erased before the target is set, so renaming a file to its own name puts the
  // same node back.
  files_.erase(source);
  files_[target] = std::move(node);
}

std::unique_ptr<FileLock> MemoryFileSystem::TryLock(std::string_view name) {
  // Locking a missing name creates an empty file under that name.
  const std::string found = FindOrCreate(name);
  const std::shared_ptr<Node>& node = files_.at(found);
  if (node->locked) return nullptr;
  return std::make_unique<MemoryLock>(*this, node, found);
}

std::unique_ptr<File> MemoryFileSystem::OpenOwn(std::string_view name) {
  return Open(Existing(name, "open"), true);
}

std::unique_ptr<File> MemoryFileSystem::CreateOwn(std::string_view name) {
  // Only an entry of exactly this name counts as existing here.
  if (files_.count(std::string(name)) != 0) {
    throw Error(ErrorKind::kIo, std::string(name) + ": cannot create: File exists");
  }
  return OpenOrCreate(name);
}

std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::NodeOf(const std::string& name) const {
  const auto it = files_.find(name);
  return it == files_.end() ? nullptr : it->second;
}

}  // namespace corvane
