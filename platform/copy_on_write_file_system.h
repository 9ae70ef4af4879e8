// A copy-on-write view of a directory: reads come from the directory, every
// change (written bytes, appended bytes, files created, deleted and renamed)
// is kept in memory, and the directory is left as it is. A whole run works on
// such a view; its changes are then carried into the directory in one step,
// or left unapplied.
//
// Memory stays small whatever the size of the files: no file is copied, only
// the byte ranges written are kept, and reads merge them with the directory's
// bytes.
#ifndef CORVANE_PLATFORM_COPY_ON_WRITE_FILE_SYSTEM_H_
#define CORVANE_PLATFORM_COPY_ON_WRITE_FILE_SYSTEM_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace corvane {

// One step of carrying a view's changes into its directory.
struct ChangeStep {
  enum Kind : uint8_t {
    kChange = 1,  // `before` at `offset` of file `name` becomes `after`
    kAppend = 2,  // file `name`, `offset` bytes long, gets `after` at its end
    kCreate = 3,  // file `name` is created empty (when none matches)
    kRemove = 4,  // file `name` is deleted
    kRename = 5,  // file `name` is renamed to `to`
  };
  Kind kind = kChange;
  std::string name;
  std::string to;
  uint64_t offset = 0;
  std::vector<uint8_t> before;
  std::vector<uint8_t> after;

  bool operator==(const ChangeStep&) const = default;
};

class CopyOnWriteFileSystem : public FileSystem {
 public:
  // The steps that, done in order on the directory, give it the view's
  // files: first the changed and appended bytes of the directory's files
  // under the names they have there, then the creations, deletions and
  // renames in the order the view saw them, then the bytes of the files the
  // view created. Bytes written over with the same bytes are no change.
  // Reads the directory for the bytes before.
  virtual std::vector<ChangeStep> Changes() = 0;
};

// The view of `base`, which must outlive it. Locks are taken on the base.
std::unique_ptr<CopyOnWriteFileSystem> NewCopyOnWriteFileSystem(FileSystem& base);

}  // namespace corvane

#endif  // CORVANE_PLATFORM_COPY_ON_WRITE_FILE_SYSTEM_H_
