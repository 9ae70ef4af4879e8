// A file system whose files live in memory: the directory seam for fuzzers
// and tests that need no disk. Names match without regard to letter case as
// in a real directory; a file stays readable and writable through the handles
// open on it after it is removed or renamed, as on POSIX.
#ifndef CORVANE_TESTING_MEMORY_FILE_SYSTEM_H_
#define CORVANE_TESTING_MEMORY_FILE_SYSTEM_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace corvane {

class MemoryFileSystem : public FileSystem {
 public:
  // The largest a file may grow: a write that would make it longer fails with
  // Error (kIo), as a disk refuses a file over its size limit.
  static constexpr uint64_t kDefaultSizeLimit = uint64_t{1} << 30;

  // Sets the bytes of the file named exactly `name`, creating it if needed
  // (two names that differ in letter case are two files, as on a disk).
  void SetFile(const std::string& name, std::vector<uint8_t> bytes);

  // The bytes of the file named exactly `name`; Error (kNotFound) when none.
  std::vector<uint8_t> FileBytes(const std::string& name) const;

  // The names of all files, sorted.
  std::vector<std::string> Names() const;

  // Applies to the files open already, too.
  void set_size_limit(uint64_t limit) { state_->sizeLimit = limit; }

  // Puts the files on a disk of `blocks` blocks of `block_size` bytes: a file
  // takes whole blocks for its bytes and for what File::Reserve kept for it.
  // A write for which no block is left writes what fits in the blocks there
  // are and fails with Error (kIo), as a full disk does. 0 blocks: no bound.
  void set_disk(uint64_t block_size, uint64_t blocks) {
    state_->blockSize = block_size;
    state_->blocks = blocks;
  }

  std::string Find(std::string_view name) override;
  std::unique_ptr<File> OpenOrCreate(std::string_view name) override;
  std::unique_ptr<File> OpenExisting(std::string_view name) override;
  std::unique_ptr<File> OpenForReading(std::string_view name) override;
  void Remove(std::string_view name) override;
  void Rename(std::string_view from, std::string_view to) override;
  void SyncDirectory() override {}
  // Its names are never out of date.
  void Relist() override {}
  // Its files have no owners.
  void CreateFilesLike(std::string_view) override {}
  std::unique_ptr<FileLock> TryLock(std::string_view name) override;
  // Every file is its own, and no entry is a link.
  std::unique_ptr<File> OpenOwn(std::string_view name) override;
  std::unique_ptr<File> CreateOwn(std::string_view name) override;
  // Files may grow to the size limit; the free space is the disk's.
  Space SpaceLeft() override;

  // A file's contents and whether it is locked; shared with the handles open
  // on it.
  struct Node {
    std::vector<uint8_t> bytes;
    bool locked = false;
    uint64_t reserved = 0;  // the length File::Reserve kept room for
  };

  // The files and their disk, shared with the handles open on them.
  struct State {
    std::map<std::string, std::shared_ptr<Node>> files;
    uint64_t sizeLimit = kDefaultSizeLimit;
    uint64_t blockSize = 1;
    uint64_t blocks = 0;

    // How long `node` may grow: to the size limit, and within the blocks
    // free.
    uint64_t RoomFor(const Node& node) const;
    uint64_t BlocksOf(uint64_t length) const { return (length + blockSize - 1) / blockSize; }
    uint64_t BlocksFree() const;
  };

  // The file of exactly that name, or nullptr.
  std::shared_ptr<Node> NodeOf(const std::string& name) const;

 private:
  // The name of the matching file; Error (kNotFound) saying what could not be
  // done when none matches.
  std::string Existing(std::string_view name, const char* action);
  std::string FindOrCreate(std::string_view name);
  std::unique_ptr<File> Open(const std::string& name, bool writable);

  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::map<std::string, std::shared_ptr<Node>>& files_ = state_->files;
};

}  // namespace corvane

#endif  // CORVANE_TESTING_MEMORY_FILE_SYSTEM_H_
