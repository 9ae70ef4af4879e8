// Files of a real directory through POSIX descriptors: pread and pwrite give
// positioned access without a shared file position.
#include <errno.h>
#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/lock_holder.h"

namespace corvane {
namespace {

std::string Cause() { return std::strerror(errno); }

// A mapping's pages beyond the end of a file that was shortened under it
// raise SIGBUS when touched. While a thread scans a mapping, the signal
// returns it to where the scan began; any other SIGBUS goes to the handler
// that was there before, as if this one had never been installed.
thread_local sigjmp_buf* t_scanning = nullptr;
struct sigaction g_previous_bus;

void OnBusError(int) {
  if (t_scanning != nullptr) siglongjmp(*t_scanning, 1);
  // Not ours: the access that raised it raises it again, under the handler
  // that was there before.
  sigaction(SIGBUS, &g_previous_bus, nullptr);
}

void CatchBusErrors() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action {};
    action.sa_handler = OnBusError;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &g_previous_bus);
  });
}

// Runs the scan over mapped bytes, and returns false instead when a SIGBUS
// stops it. The jump leaves only ScanForAnchors' frames, which allocate
// nothing, call nothing back and hold nothing to destroy.
bool ScanGuarded(std::string_view bytes, AnchorScan& scan) {
  sigjmp_buf jump;
  if (sigsetjmp(jump, 1) != 0) {
    t_scanning = nullptr;
    return false;
  }
  t_scanning = &jump;
  ScanForAnchors(bytes, scan);
  t_scanning = nullptr;
  return true;
}

class PosixFile : public File {
 public:
  PosixFile(int fd, std::string name, std::string shown, bool writable)
      : fd_(fd), name_(std::move(name)), shown_(std::move(shown)), writable_(writable) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  size_t Read(uint64_t offset, std::span<uint8_t> out) override {
    size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done,
                                static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        throw Error(ErrorKind::kIo, shown_ + ": cannot read " +
                                        std::to_string(out.size()) +
                                        " bytes at offset " +
                                        std::to_string(offset) + ": " + Cause());
      }
      if (n == 0) break;  // end of file
      done += static_cast<size_t>(n);
    }
    return done;
  }

  void Write(uint64_t offset, std::span<const uint8_t> data) override {
    if (!writable_) {
      throw Error(ErrorKind::kInvalid, shown_ + ": opened for reading only");
    }
    size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::pwrite(fd_, data.data() + done, data.size() - done,
                                 static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        throw Error(ErrorKind::kIo, shown_ + ": cannot write " +
                                        std::to_string(data.size()) +
                                        " bytes at offset " +
                                        std::to_string(offset) + ": " + Cause());
      }
      done += static_cast<size_t>(n);
    }
  }

  InPlace ScanInPlace(uint64_t offset, size_t size, AnchorScan& scan) override {
    // A file shortened after this is told by SIGBUS.
    if (offset + size > Size()) return InPlace::kShrank;
    if (size == 0) {
      ScanForAnchors({}, scan);
      return InPlace::kScanned;
    }
    const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    const uint64_t start = offset - offset % page;
    const size_t length = static_cast<size_t>(offset - start) + size;
    CatchBusErrors();
    void* map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd_, static_cast<off_t>(start));
    if (map == MAP_FAILED) return InPlace::kNotAvailable;
    struct Unmap {
      void* map;
      size_t length;
      ~Unmap() { ::munmap(map, length); }
    } unmap{map, length};
    const std::string_view bytes(static_cast<const char*>(map) + (offset - start), size);
    return ScanGuarded(bytes, scan) ? InPlace::kScanned : InPlace::kShrank;
  }

  uint64_t Size() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
      throw Error(ErrorKind::kIo, shown_ + ": cannot read its length: " + Cause());
    }
    return static_cast<uint64_t>(st.st_size);
  }

  void Sync() override {
    if (::fsync(fd_) != 0) {
      throw Error(ErrorKind::kIo, shown_ + ": cannot flush to the disk: " + Cause());
    }
  }

  void Close() override {
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
      throw Error(ErrorKind::kIo, shown_ + ": cannot close: " + Cause());
    }
  }

  const std::string& name() const override { return name_; }

 private:
  int fd_;
  std::string name_;   // as it stands in the directory
  std::string shown_;  // as error messages name it
  bool writable_;
};

// Whether `path` names, without following a symbolic link, the file open as
// `fd`.
bool SameFile(int fd, const std::string& path) {
  struct stat open_file, named;
  return ::fstat(fd, &open_file) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

class PosixLock : public FileLock {
 public:
  PosixLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixLock() override { ::close(fd_); }  // closing the descriptor releases the lock

  bool InPlace() override { return SameFile(fd_, path_); }

 private:
  int fd_;
  std::string path_;
};

class DirectoryFileSystem : public FileSystem {
 public:
  explicit DirectoryFileSystem(std::string directory)
      : directory_(std::move(directory)) {}

  std::string Find(std::string_view name) override { return FindInDirectory(directory_, name); }

  std::unique_ptr<File> OpenOrCreate(std::string_view name) override {
    std::string found = Find(name);
    return Open(found.empty() ? std::string(name) : found, O_RDWR | O_CREAT);
  }

  std::unique_ptr<File> OpenExisting(std::string_view name) override {
    std::string found = Find(name);
    if (found.empty()) {
      throw Error(ErrorKind::kNotFound, Path(std::string(name)) + ": cannot open: file not found");
    }
    return Open(found, O_RDWR);
  }

  std::unique_ptr<File> OpenForReading(std::string_view name) override {
    std::string found = Find(name);
    if (found.empty()) {
      throw Error(ErrorKind::kNotFound, Path(std::string(name)) + ": cannot open: file not found");
    }
    return Open(found, O_RDONLY);
  }

  void Remove(std::string_view name) override {
    std::string found = Find(name);
    if (found.empty()) {
      throw Error(ErrorKind::kNotFound, Path(std::string(name)) + ": cannot delete: file not found");
    }
    if (::unlink(Path(found).c_str()) != 0) {
      throw Error(ErrorKind::kIo, Path(found) + ": cannot delete: " + Cause());
    }
  }

  void Rename(std::string_view from, std::string_view to) override {
    const std::string source = Find(from);
    if (source.empty()) {
      throw Error(ErrorKind::kNotFound, Path(std::string(from)) + ": cannot rename: file not found");
    }
    std::string target = Find(to);
    if (target.empty()) target = std::string(to);
    if (::rename(Path(source).c_str(), Path(target).c_str()) != 0) {
      throw Error(ErrorKind::kIo, Path(source) + ": cannot rename to " + target + ": " + Cause());
    }
  }

  void SyncDirectory() override {
    const int fd = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      throw Error(ErrorKind::kIo, "cannot open the directory " + directory_ + ": " + Cause());
    }
    const int result = ::fsync(fd);
    const int error = errno;  // close() below may set errno anew
    const std::string cause = Cause();
    ::close(fd);
    // Some file systems cannot flush a directory: EINVAL is no failure.
    if (result != 0 && error != EINVAL) {
      throw Error(ErrorKind::kIo, "cannot flush the directory " + directory_ + ": " + cause);
    }
  }

  std::unique_ptr<FileLock> TryLock(std::string_view name) override {
    // A lock file deleted or replaced between the open and the lock is no
    // lock at all: take the one that stands there now.
    for (int attempt = 0; attempt < 10; ++attempt) {
      std::string found = Find(name);
      if (found.empty()) found = std::string(name);
      const std::string path = Path(found);
      const int fd = OpenRegular(path, O_RDWR | O_CREAT | O_NOFOLLOW, "lock");
      // flock locks belong to the open file description, so a second lock of
      // this process is refused like another process's.
      int result;
      do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
      } while (result != 0 && errno == EINTR);
      if (result != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return nullptr;
        errno = error;
        throw Error(ErrorKind::kIo, path + ": cannot lock: " + Cause());
      }
      if (SameFile(fd, path)) return std::make_unique<PosixLock>(fd, path);
      ::close(fd);
    }
    throw Error(ErrorKind::kIo, Path(std::string(name)) +
                                    ": cannot lock: the file keeps being deleted or replaced");
  }

  std::string LockHolder(std::string_view name) override {
    const std::string found = Find(name);
    return found.empty() ? "" : FlockHolder(Path(found));
  }

  std::unique_ptr<File> OpenOwn(std::string_view name) override {
    const std::string found = Find(name);
    if (found.empty()) {
      throw Error(ErrorKind::kNotFound, Path(std::string(name)) + ": cannot open: file not found");
    }
    const std::string path = Path(found);
    const int fd = OpenRegular(path, O_RDWR | O_NOFOLLOW, "open");
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      const std::string cause = Cause();
      ::close(fd);
      throw Error(ErrorKind::kIo, path + ": cannot open: " + cause);
    }
    if (st.st_uid != ::geteuid() && st.st_uid != 0) {
      ::close(fd);
      throw Error(ErrorKind::kUnsafe, path + ": belongs to user " + std::to_string(st.st_uid) +
                                          ", not to the user running the program");
    }
    return std::make_unique<PosixFile>(fd, found, path, true);
  }

  std::unique_ptr<File> CreateOwn(std::string_view name) override {
    const std::string path = Path(std::string(name));
    const int fd = OpenRegular(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, "create");
    return std::make_unique<PosixFile>(fd, std::string(name), path, true);
  }

  Space SpaceLeft() override {
    Space space;
    struct statvfs disk;
    if (::statvfs(directory_.c_str(), &disk) == 0) {
      space.freeBytes = static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize;
    }
    struct rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
      space.largestFile = static_cast<uint64_t>(limit.rlim_cur);
    }
    return space;
  }

 private:
  std::string Path(const std::string& name) const {
    return directory_ == "." ? name : directory_ + "/" + name;
  }

  // Opens a regular file only: a device, a directory or a FIFO in the game
  // directory is refused (O_NONBLOCK keeps a FIFO from blocking the open).
  std::unique_ptr<File> Open(const std::string& name, int flags) {
    const std::string path = Path(name);
    const int fd = OpenRegular(path, flags, "open");
    return std::make_unique<PosixFile>(fd, name, path, (flags & O_ACCMODE) != O_RDONLY);
  }

  // The descriptor of the regular file at `path`; Error saying it cannot
  // `action` it otherwise. With O_NOFOLLOW a symbolic link is refused as
  // unsafe.
  static int OpenRegular(const std::string& path, int flags, const char* action) {
    const std::string cannot = path + ": cannot " + action + ": ";
    // Where a link is refused, so is any entry that is not a plain file.
    const ErrorKind not_plain = (flags & O_NOFOLLOW) != 0 ? ErrorKind::kUnsafe : ErrorKind::kIo;
    int fd;
    do {
      fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      if (errno == ELOOP && (flags & O_NOFOLLOW) != 0) {
        throw Error(ErrorKind::kUnsafe, cannot + "it is a symbolic link");
      }
      if (errno == EISDIR) throw Error(not_plain, cannot + "not a regular file");
      throw Error(errno == ENOENT ? ErrorKind::kNotFound : ErrorKind::kIo, cannot + Cause());
    }
    struct stat st;
    const bool stat_ok = ::fstat(fd, &st) == 0;
    if (!stat_ok || !S_ISREG(st.st_mode)) {
      const std::string cause = stat_ok ? "not a regular file" : Cause();
      ::close(fd);
      throw Error(stat_ok ? not_plain : ErrorKind::kIo, cannot + cause);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
  }

  std::string directory_;
};

}  // namespace

std::unique_ptr<FileSystem> NewDirectoryFileSystem(const std::string& directory) {
  return std::make_unique<DirectoryFileSystem>(directory);
}

}  // namespace corvane
