// The files of the game directory. Names are matched without regard to letter
// case, because DOS emulators disagree on the case in which they create files:
// an existing MISSIONS.DAT is used, never a second Missions.Dat beside it.
#ifndef CORVANE_PLATFORM_FILE_SYSTEM_H_
#define CORVANE_PLATFORM_FILE_SYSTEM_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anchor_scan.h"

namespace corvane {

// What File::ScanInPlace did.
enum class InPlace {
  kScanned,       // the scan ran over the bytes
  kNotAvailable,  // the file cannot be looked at in place: read it
  kShrank,        // the file became shorter than the range
};

// One open file with positioned access. Every method throws Error on failure,
// naming the file and the cause. The file is closed by its destructor.
class File {
 public:
  virtual ~File() = default;

  // Reads up to out.size() bytes at offset and returns how many were read;
  // fewer (down to none) at and beyond the end of the file.
  virtual size_t Read(uint64_t offset, std::span<uint8_t> out) = 0;

  // Writes all of data at offset; a write beyond the end extends the file.
  virtual void Write(uint64_t offset, std::span<const uint8_t> data) = 0;

  virtual uint64_t Size() = 0;

  // Cuts the file to `length` bytes, no more than it holds.
  virtual void Truncate(uint64_t length) = 0;

  // Makes sure the disk keeps room for the file to grow to offset + length
  // bytes, without changing its length, where the system can (Linux); does
  // nothing elsewhere. Error (kIo) when the disk has no such room.
  virtual void Reserve(uint64_t offset, uint64_t length) = 0;

  // Whether the file's name in the directory still leads to this open file:
  // false once the file was deleted, or another was put in its place (a
  // copy renamed over it, say), for then what is written here is lost.
  virtual bool StillNamed() = 0;

  // Makes everything written to the file so far durable on the disk.
  virtual void Sync() = 0;

  // Closes the file and reports what the system could not finish writing.
  // The destructor closes a file not closed before, quietly.
  virtual void Close() = 0;

  // The name of the file as it stands in the directory.
  virtual const std::string& name() const = 0;

  // Writes all of data at the end of the file as it is at this moment, after
  // whatever others appended meanwhile, and returns the offset it went to.
  // This is how messages and announcements are added to the game's files:
  // a real file is positioned at its end by the system, in the one write
  // that carries the bytes, so that they never land on another's. A write
  // cut short (a full disk) throws Error, leaving the bytes it wrote.
  virtual uint64_t Append(std::span<const uint8_t> data);

  // Runs ScanForAnchors(bytes, scan) once over the bytes [offset, offset +
  // size) of the file where they stand, without copying them, when the file
  // can be looked at so: a real file on POSIX systems (a mapping that lives
  // only for the call, whose pages count as memory only while it does) and a
  // file in memory. Returns kNotAvailable, scanning nothing, where it cannot
  // (Windows, where a mapping would keep the game from shortening the file;
  // the file systems that wrap others, but for the copy-on-write view over
  // bytes it did not write): the caller reads the bytes instead. Returns
  // kShrank when the range does not lie within the file, or when the file
  // became shorter while the scan ran: the scan was then stopped wherever it
  // stood, and what it found cannot be trusted.
  virtual InPlace ScanInPlace(uint64_t offset, size_t size, AnchorScan& scan);
};

// Reads out.size() bytes at offset; bytes beyond the end of the file read as
// zero. This is how the game's own files are read.
void ReadZeroFilled(File& file, uint64_t offset, std::span<uint8_t> out);

// An exclusive lock held by this process; released by its destructor, and by
// the system when the process ends, however it ends.
class FileLock {
 public:
  virtual ~FileLock() = default;

  // Whether the lock's name in the directory still leads to the file that was
  // locked: false once that file was deleted, or another put in its place,
  // for then a second process can lock the new file while this one holds
  // the old.
  virtual bool InPlace() = 0;
};

// How much more the directory can take.
struct Space {
  uint64_t freeBytes = UINT64_MAX;    // free on its disk to this user
  uint64_t largestFile = UINT64_MAX;  // the longest file this process may write
  uint64_t blockSize = 1;             // the disk's unit of allocation: a file
                                      // takes whole blocks
};

// The directory the programs work in.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The name of the one file that matches `name` without regard to letter
  // case, or an empty string when none does. Throws Error (kAmbiguous, naming
  // every match) when several do.
  virtual std::string Find(std::string_view name) = 0;

  // The opens below reach the matching entry itself, never through a
  // symbolic link, and open only a regular file (hard links are fine): Error
  // (kUnsafe), naming the file and what it is, for anything else.

  // Opens the matching file for reading and writing, or creates it empty
  // under `name` exactly as given when none matches.
  virtual std::unique_ptr<File> OpenOrCreate(std::string_view name) = 0;

  // Opens the matching file for reading and writing; Error (kNotFound) when
  // none matches.
  virtual std::unique_ptr<File> OpenExisting(std::string_view name) = 0;

  // Opens the matching file for reading only (Write throws Error); Error
  // (kNotFound) when none matches. Creates nothing.
  virtual std::unique_ptr<File> OpenForReading(std::string_view name) = 0;

  // Opens the matching file for reading only, as OpenForReading does, for a
  // search whose answers do not rest on the bytes staying as they were read
  // (a pass over a file the game only appends to): a view keeps no record
  // of what is read through it (CopyOnWriteFileSystem::Seen).
  virtual std::unique_ptr<File> OpenForSearch(std::string_view name) {
    return OpenForReading(name);
  }

  // Deletes the matching file; Error (kNotFound) when none matches.
  virtual void Remove(std::string_view name) = 0;

  // Gives the file matching `from` the name `to`, replacing the file that
  // matches `to` (under that file's name, if one does); Error (kNotFound)
  // when no file matches `from`.
  virtual void Rename(std::string_view from, std::string_view to) = 0;

  // Makes the directory's own changes (files created, deleted, renamed)
  // durable on the disk.
  virtual void SyncDirectory() = 0;

  // A directory's names are listed once and then kept, updated with what
  // this file system itself creates, deletes and renames. Relist forgets
  // them: the next name looked up lists the directory again, and then sees
  // what others created, deleted or renamed meanwhile.
  virtual void Relist() = 0;

  // While the program runs as the administrator (root), the files this file
  // system creates from now on are given the owner and group of the
  // directory, and the permission bits of the file matching `model` (a file
  // of the programs' own, such as the lock or the journal: read and write
  // for that owner and group), so that the game's user can go on using
  // them. Nothing changes for another user, or where the system has no
  // owners (Windows).
  virtual void CreateFilesLike(std::string_view model) = 0;

  // Takes the exclusive lock on the matching file, creating it empty under
  // `name` when none matches; nullptr, at once, while another process (or
  // another lock of this one) holds it. Never blocks. The lock file is never
  // reached through a symbolic link: Error (kUnsafe) when its name is one, or
  // is not a regular file.
  virtual std::unique_ptr<FileLock> TryLock(std::string_view name) = 0;

  // Who holds the lock on the matching file, as far as the system tells:
  // "process 1234 (missions)", or "" where it cannot tell (the default).
  virtual std::string LockHolder(std::string_view name);

  // Opens a file the programs write for themselves (the journal) for reading
  // and writing, but only one they could have made: Error (kUnsafe) when the
  // matching entry is a symbolic link, is not a regular file, or belongs to
  // neither the user running the program nor the administrator (where the
  // system has owners; for the administrator, nor the directory's owner, to
  // whom it gives the files it creates); Error (kNotFound) when none
  // matches.
  virtual std::unique_ptr<File> OpenOwn(std::string_view name) = 0;

  // Creates such a file under `name` exactly, never through a symbolic link:
  // Error when any entry of that name exists.
  virtual std::unique_ptr<File> CreateOwn(std::string_view name) = 0;

  // How much more the directory can take; the fields the system cannot
  // tell stay at their largest.
  virtual Space SpaceLeft() = 0;
};

// True when a and b are the same name apart from the letter case of a to z.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// A file name with a to z in capitals: one key for all its letter cases.
std::string FoldedFileName(std::string_view name);

// Of the names of a directory that match `name`: the one, or an empty string
// when there are none. Throws Error (kAmbiguous, naming every match) when
// there are several.
std::string TheOneMatch(std::string_view name, std::vector<std::string> matches);

// What the file systems of real directories share: the names of the
// directory, listed once, at the first name looked up, and then kept, so
// that a run costs one listing however many files the directory holds. The
// program's own creations, deletions and renames update them; what others
// do is seen once Forget is called.
class DirectoryListing {
 public:
  explicit DirectoryListing(std::string directory) : directory_(std::move(directory)) {}

  // The one name that matches `name`, as FileSystem::Find says.
  std::string Find(std::string_view name);
  void AddName(const std::string& name);
  void RemoveName(std::string_view name);
  void Forget() { listed_ = false; }

 private:
  std::string directory_;
  bool listed_ = false;
  // The names by their letters folded to capitals.
  std::map<std::string, std::vector<std::string>> names_;
};

// The file system of a real directory.
std::unique_ptr<FileSystem> NewDirectoryFileSystem(const std::string& directory);

// The full name of a real directory, for messages; `directory` itself when
// the system cannot tell.
std::string FullDirectoryName(const std::string& directory);

}  // namespace corvane

#endif  // CORVANE_PLATFORM_FILE_SYSTEM_H_
