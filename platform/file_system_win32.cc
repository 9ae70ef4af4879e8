// Files of a real directory through Windows handles. Reads and writes give
// their offset with each call, so a file has no shared position to keep.
// Names are UTF-8 here and UTF-16 for the system.
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/text_win32.h"

namespace corvane {
namespace {

using win32::Cause;
using win32::Wide;

bool IsNotFound(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

// The OVERLAPPED that carries a 64-bit offset to ReadFile and WriteFile.
OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// The most one ReadFile or WriteFile is asked to move.
constexpr size_t kChunk = size_t{1} << 30;

bool SameFile(HANDLE handle, const std::wstring& path);

class Win32File : public File {
 public:
  Win32File(HANDLE handle, std::string name, std::string shown, bool writable)
      : handle_(handle), name_(std::move(name)), shown_(std::move(shown)), writable_(writable) {}
  ~Win32File() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  size_t Read(uint64_t offset, std::span<uint8_t> out) override {
    size_t done = 0;
    while (done < out.size()) {
      OVERLAPPED at = At(offset + done);
      DWORD n = 0;
      const DWORD want = static_cast<DWORD>(std::min(out.size() - done, kChunk));
      if (!ReadFile(handle_, out.data() + done, want, &n, &at)) {
        const DWORD code = GetLastError();
        if (code == ERROR_HANDLE_EOF) break;
        throw Error(ErrorKind::kIo, shown_ + ": cannot read " + std::to_string(out.size()) +
                                        " bytes at offset " + std::to_string(offset) + ": " +
                                        Cause(code));
      }
      if (n == 0) break;  // end of file
      done += n;
    }
    return done;
  }

  void Write(uint64_t offset, std::span<const uint8_t> data) override {
    if (!writable_) {
      throw Error(ErrorKind::kInvalid, shown_ + ": opened for reading only");
    }
    size_t done = 0;
    while (done < data.size()) {
      OVERLAPPED at = At(offset + done);
      DWORD n = 0;
      const DWORD want = static_cast<DWORD>(std::min(data.size() - done, kChunk));
      if (!WriteFile(handle_, data.data() + done, want, &n, &at)) {
        throw Error(ErrorKind::kIo, shown_ + ": cannot write " + std::to_string(data.size()) +
                                        " bytes at offset " + std::to_string(offset) + ": " +
                                        Cause());
      }
      if (n == 0) {  // no error code of its own: the last one belongs to another call
        throw Error(ErrorKind::kIo, shown_ + ": cannot write " + std::to_string(data.size()) +
                                        " bytes at offset " + std::to_string(offset) +
                                        ": the system wrote none of them");
      }
      done += n;
    }
  }

  uint64_t Size() override {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_, &size)) {
      throw Error(ErrorKind::kIo, shown_ + ": cannot read its length: " + Cause());
    }
    return static_cast<uint64_t>(size.QuadPart);
  }

  // One write at the offset 0xFFFFFFFF:0xFFFFFFFF, which the system takes as
  // the end of the file as it is then, as for a handle with FILE_APPEND_DATA
  // alone: the bytes never land on another's. A write cut short is not
  // carried on.
  uint64_t Append(std::span<const uint8_t> data) override {
    if (!writable_) {
      throw Error(ErrorKind::kInvalid, shown_ + ": opened for reading only");
    }
    const std::string cannot = shown_ + ": cannot append " + std::to_string(data.size()) + " bytes: ";
    if (data.size() > kChunk) throw Error(ErrorKind::kInvalid, cannot + "too many at once");
    OVERLAPPED at = {};
    at.Offset = 0xFFFFFFFF;
    at.OffsetHigh = 0xFFFFFFFF;
    DWORD n = 0;
    if (!WriteFile(handle_, data.data(), static_cast<DWORD>(data.size()), &n, &at)) {
      throw Error(ErrorKind::kIo, cannot + Cause());
    }
    if (n < data.size()) {
      throw Error(ErrorKind::kIo, cannot + "only " + std::to_string(n) +
                                      " were written (is the disk full?)");
    }
    const uint64_t end = Size();
    return end >= n ? end - n : 0;
  }

  void Truncate(uint64_t length) override {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(length);
    if (!SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_)) {
      throw Error(ErrorKind::kIo, shown_ + ": cannot cut to " + std::to_string(length) +
                                      " bytes: " + Cause());
    }
  }

  // Windows has no reservation that leaves a file's length as it is and
  // outlives the handle: the counted check before the journal stands alone.
  void Reserve(uint64_t, uint64_t) override {}

  bool StillNamed() override { return SameFile(handle_, Wide(shown_)); }

  void Sync() override {
    if (!FlushFileBuffers(handle_)) {
      throw Error(ErrorKind::kIo, shown_ + ": cannot flush to the disk: " + Cause());
    }
  }

  void Close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return;
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle)) throw Error(ErrorKind::kIo, shown_ + ": cannot close: " + Cause());
  }

  const std::string& name() const override { return name_; }

 private:
  HANDLE handle_;
  std::string name_;   // as it stands in the directory
  std::string shown_;  // as error messages name it
  bool writable_;
};

// The lock is one byte far beyond the end of any file of ours: Windows locks
// keep other processes from reading and writing the locked bytes themselves.
constexpr DWORD kLockOffsetHigh = 0x40000000;  // 2^62

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens `path` itself, never the target of a link: the reparse point is
// opened as it is. INVALID_HANDLE_VALUE when it cannot be opened.
HANDLE OpenEntry(const std::wstring& path, DWORD access, DWORD disposition,
                 DWORD share = kShareAll) {
  return CreateFileW(path.c_str(), access, share, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Why the entry open as `handle` is not a plain file of its own, or nullptr.
const char* NotPlain(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK) return "it is a device, not a regular file";
  if (!GetFileInformationByHandle(handle, &info)) return "not a regular file";
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return "it is a directory, not a regular file";
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return "it is a symbolic link";
  return nullptr;
}

// Whether `path` names the file open as `handle`. A file deleted while open
// is pending deletion and can no longer be opened by its name.
bool SameFile(HANDLE handle, const std::wstring& path) {
  const HANDLE named = OpenEntry(path, 0, OPEN_EXISTING);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a, b;
  const bool same = GetFileInformationByHandle(handle, &a) &&
                    GetFileInformationByHandle(named, &b) &&
                    a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                    a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  CloseHandle(named);
  return same;
}

class Win32Lock : public FileLock {
 public:
  Win32Lock(HANDLE handle, std::wstring path) : handle_(handle), path_(std::move(path)) {}
  ~Win32Lock() override {
    OVERLAPPED at = {};
    at.OffsetHigh = kLockOffsetHigh;
    UnlockFileEx(handle_, 0, 1, 0, &at);
    CloseHandle(handle_);
  }

  bool InPlace() override { return SameFile(handle_, path_); }

 private:
  HANDLE handle_;
  std::wstring path_;
};

class DirectoryFileSystem : public FileSystem {
 public:
  explicit DirectoryFileSystem(std::string directory) : directory_(std::move(directory)) {}

  std::string Find(std::string_view name) override { return listing_.Find(name); }

  void Relist() override { listing_.Forget(); }

  // Windows keeps no owner for the game's user to lack.
  void CreateFilesLike(std::string_view) override {}

  std::unique_ptr<File> OpenOrCreate(std::string_view name) override {
    const std::string found = Find(name);
    std::unique_ptr<File> file = Open(found.empty() ? std::string(name) : found, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    if (found.empty()) listing_.AddName(std::string(name));
    return file;
  }

  std::unique_ptr<File> OpenExisting(std::string_view name) override {
    return Open(Existing(name, "open"), GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  }

  std::unique_ptr<File> OpenForReading(std::string_view name) override {
    return Open(Existing(name, "open"), GENERIC_READ, OPEN_EXISTING);
  }

  void Remove(std::string_view name) override {
    const std::string found = Existing(name, "delete");
    if (!DeleteFileW(Wide(Path(found)).c_str())) {
      throw Error(ErrorKind::kIo, Path(found) + ": cannot delete: " + Cause());
    }
    listing_.RemoveName(found);
  }

  void Rename(std::string_view from, std::string_view to) override {
    const std::string source = Existing(from, "rename");
    std::string target = Find(to);
    if (target.empty()) target = std::string(to);
    if (!MoveFileExW(Wide(Path(source)).c_str(), Wide(Path(target)).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      throw Error(ErrorKind::kIo, Path(source) + ": cannot rename to " + target + ": " + Cause());
    }
    listing_.RemoveName(source);
    listing_.AddName(target);
  }

  // Nothing to do: Windows has no flush of a directory as such. Its file
  // systems log their own changes of a directory, and renames are written
  // through (MOVEFILE_WRITE_THROUGH) before they return.
  void SyncDirectory() override {}

  std::unique_ptr<FileLock> TryLock(std::string_view name) override {
    // A lock file deleted or replaced between the open and the lock is no
    // lock at all: take the one that stands there now.
    for (int attempt = 0; attempt < 10; ++attempt) {
      std::string found = Find(name);
      if (found.empty()) found = std::string(name);
      const std::string shown = Path(found);
      const std::wstring wide = Wide(shown);
      // Not shared for deletion: while it is held, the lock file can be
      // neither deleted nor renamed nor replaced.
      const HANDLE handle = OpenPlain(shown, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, "lock",
                                      FILE_SHARE_READ | FILE_SHARE_WRITE);
      listing_.AddName(found);
      // Locks belong to the handle, so a second lock of this process is
      // refused like another process's.
      OVERLAPPED at = {};
      at.OffsetHigh = kLockOffsetHigh;
      if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD code = GetLastError();
        CloseHandle(handle);
        if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) return nullptr;
        throw Error(ErrorKind::kIo, shown + ": cannot lock: " + Cause(code));
      }
      if (SameFile(handle, wide)) return std::make_unique<Win32Lock>(handle, wide);
      UnlockFileEx(handle, 0, 1, 0, &at);
      CloseHandle(handle);
    }
    throw Error(ErrorKind::kIo, Path(std::string(name)) +
                                    ": cannot lock: the file keeps being deleted or replaced");
  }

  // Windows keeps no owner that a program of the game's user could not also
  // set, so only the kind of entry is checked.
  std::unique_ptr<File> OpenOwn(std::string_view name) override {
    const std::string found = Existing(name, "open");
    const HANDLE handle = OpenPlain(Path(found), GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, "open");
    return std::make_unique<Win32File>(handle, found, Path(found), true);
  }

  std::unique_ptr<File> CreateOwn(std::string_view name) override {
    const std::string path = Path(std::string(name));
    const HANDLE handle = OpenPlain(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, "create");
    listing_.AddName(std::string(name));
    return std::make_unique<Win32File>(handle, std::string(name), path, true);
  }

  Space SpaceLeft() override {
    Space space;
    const std::wstring directory = Wide(directory_ == "." ? ".\\" : directory_ + "\\");
    ULARGE_INTEGER free_to_caller;
    if (GetDiskFreeSpaceExW(directory.c_str(), &free_to_caller, nullptr, nullptr)) {
      space.freeBytes = free_to_caller.QuadPart;
    }
    // The cluster, of the volume the directory is on.
    wchar_t volume[MAX_PATH];
    DWORD sectors_per_cluster = 0, bytes_per_sector = 0, free_clusters = 0, clusters = 0;
    if (GetVolumePathNameW(directory.c_str(), volume, MAX_PATH) &&
        GetDiskFreeSpaceW(volume, &sectors_per_cluster, &bytes_per_sector, &free_clusters,
                          &clusters) &&
        sectors_per_cluster * bytes_per_sector > 0) {
      space.blockSize = uint64_t{sectors_per_cluster} * bytes_per_sector;
    }
    return space;
  }

 private:
  std::string Path(const std::string& name) const {
    return directory_ == "." ? name : directory_ + "\\" + name;
  }

  // The name of the file matching `name`; Error (kNotFound) when none does.
  std::string Existing(std::string_view name, const char* action) {
    std::string found = Find(name);
    if (found.empty()) {
      throw Error(ErrorKind::kNotFound,
                  Path(std::string(name)) + ": cannot " + action + ": file not found");
    }
    return found;
  }

  // Opens a regular file only, reached directly: a link (a reparse point), a
  // directory or a device is refused. Others may read, write, rename and
  // delete the file while it is open, as the game and its other programs do.
  std::unique_ptr<File> Open(const std::string& name, DWORD access, DWORD disposition) {
    const std::string path = Path(name);
    const HANDLE handle = OpenPlain(path, access, disposition, "open");
    return std::make_unique<Win32File>(handle, name, path, (access & GENERIC_WRITE) != 0);
  }

  // A handle on the entry at `path` itself, refused (kUnsafe) when it is a
  // link or not a regular file; Error saying it cannot `action` it otherwise.
  static HANDLE OpenPlain(const std::string& path, DWORD access, DWORD disposition,
                          const char* action, DWORD share = kShareAll) {
    // A directory cannot be opened as a file at all: say what it is.
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      throw Error(ErrorKind::kUnsafe,
                  path + ": cannot " + action + ": it is a directory, not a regular file");
    }
    const HANDLE handle = OpenEntry(Wide(path), access, disposition, share);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      throw Error(IsNotFound(code) ? ErrorKind::kNotFound : ErrorKind::kIo,
                  path + ": cannot " + action + ": " + Cause(code));
    }
    if (const char* why = NotPlain(handle)) {
      CloseHandle(handle);
      throw Error(ErrorKind::kUnsafe, path + ": cannot " + action + ": " + why);
    }
    return handle;
  }

  std::string directory_;
  DirectoryListing listing_{directory_};
};

}  // namespace

std::unique_ptr<FileSystem> NewDirectoryFileSystem(const std::string& directory) {
  return std::make_unique<DirectoryFileSystem>(directory);
}

}  // namespace corvane
