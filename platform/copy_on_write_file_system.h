// A copy-on-write view of a directory: reads come from the directory, every
// change (written bytes, appended bytes, files created, deleted and renamed)
// is kept in memory, and the directory is left as it is. A whole run works on
// such a view; its changes are then carried into the directory in one step,
// or left unapplied.
//
// The view also keeps what the run saw of the directory's files: the bytes
// it read there (but for a search's) and the bytes it wrote over. The run's
// decisions rest on them, so its changes may be carried in only while the
// directory still holds them; a game that wrote there meanwhile calls for
// the run to be made again.
//
// Memory stays small whatever the size of the files: no file is copied, only
// the byte ranges written and seen are kept, and reads merge them with the
// directory's bytes. Small reads come from pages of those bytes, each read
// from the directory once and then kept as it was (at most 1 MiB a file), so
// that a run asks the system little and sees each page as it first read it.
#ifndef CORVANE_PLATFORM_COPY_ON_WRITE_FILE_SYSTEM_H_
#define CORVANE_PLATFORM_COPY_ON_WRITE_FILE_SYSTEM_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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
    // File `name` gets `after` at its end as it is when the step is carried
    // out, after whatever others appended; `offset` is the length the run saw.
    kAppendAtEnd = 6,
  };
  Kind kind = kChange;
  std::string name;
  std::string to;
  uint64_t offset = 0;
  std::vector<uint8_t> before;
  std::vector<uint8_t> after;

  bool operator==(const ChangeStep&) const = default;
};

// What a run saw of one of the directory's files.
struct SeenFile {
  std::string name;  // as it stands in the directory
  // The bytes seen, by offset: read, or about to be written over.
  std::vector<std::pair<uint64_t, std::vector<uint8_t>>> ranges;
  // The length seen, where the run read up to the end of the file or wrote
  // beyond it in place: then the file must still be that long.
  std::optional<uint64_t> length;

  bool operator==(const SeenFile&) const = default;
};

class CopyOnWriteFileSystem : public FileSystem {
 public:
  // The steps that, done in order on the directory, give it the view's
  // files: first the changed bytes of the directory's files, then what was
  // written beyond their ends in place (each a kAppend at the length the
  // view saw), both under the names the files have there; then the
  // creations, deletions and renames in the order the view saw them; then
  // the bytes of the files the view created; last what went through
  // File::Append to the directory's files (each a kAppendAtEnd). So every
  // step that can be taken back comes before the first that cannot. Bytes
  // written over with the same bytes are no change. Error (kInvalid) when
  // the view shortened a directory's file.
  virtual std::vector<ChangeStep> Changes() = 0;

  // What the run saw of the directory's files: every read but those through
  // a file opened for a search (OpenForSearch), such as the pass over a file
  // the game only appends to. A change's bytes before are always among them.
  virtual std::vector<SeenFile> Seen() = 0;

  // Closes the directory's files the view holds open for reading, so that
  // its changes can delete or rename them: Windows deletes an open file only
  // once its last handle is closed, and a file of the same name cannot be
  // created meanwhile. The view's files cannot be read after.
  virtual void CloseDirectoryFiles() = 0;
};

// The view of `base`, which must outlive it. Locks are taken on the base.
std::unique_ptr<CopyOnWriteFileSystem> NewCopyOnWriteFileSystem(FileSystem& base);

}  // namespace corvane

#endif  // CORVANE_PLATFORM_COPY_ON_WRITE_FILE_SYSTEM_H_
