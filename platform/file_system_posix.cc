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

// What an entry of this mode is, said of one that is no regular file.
std::string NotPlain(mode_t mode) {
  const char* what = S_ISDIR(mode)                    ? "a directory"
                     : S_ISFIFO(mode)                 ? "a FIFO"
                     : S_ISSOCK(mode)                 ? "a socket"
                     : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                                      : "something else";
  return std::string("it is ") + what + ", not a regular file";
}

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

// Whether `path` names, without following a symbolic link, the file open as
// `fd`.
bool SameFile(int fd, const std::string& path) {
  struct stat open_file, named;
  return ::fstat(fd, &open_file) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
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

  // One write with O_APPEND set: the system puts the bytes at the end as it
  // is then, after another's append however close (pwrite would not do:
  // Linux lets it ignore the offset of a file open with O_APPEND, so the flag
  // is set only around this write). A write cut short is not carried on, as
  // the rest could land after another's bytes.
  uint64_t Append(std::span<const uint8_t> data) override {
    if (!writable_) {
      throw Error(ErrorKind::kInvalid, shown_ + ": opened for reading only");
    }
    const std::string cannot = shown_ + ": cannot append " + std::to_string(data.size()) + " bytes: ";
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_APPEND) != 0) {
      throw Error(ErrorKind::kIo, cannot + Cause());
    }
    ssize_t n;
    do {
      n = ::write(fd_, data.data(), data.size());
    } while (n < 0 && errno == EINTR);
    const std::string cause = Cause();
    const off_t end = n >= 0 ? ::lseek(fd_, 0, SEEK_CUR) : -1;
    ::fcntl(fd_, F_SETFL, flags);
    if (n < 0) throw Error(ErrorKind::kIo, cannot + cause);
    if (static_cast<size_t>(n) < data.size()) {
      throw Error(ErrorKind::kIo, cannot + "only " + std::to_string(n) +
                                      " were written (is the disk full?)");
    }
    return end >= n ? static_cast<uint64_t>(end - n) : 0;
  }

  void Truncate(uint64_t length) override {
    int result;
    do {
      result = ::ftruncate(fd_, static_cast<off_t>(length));
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
      throw Error(ErrorKind::kIo, shown_ + ": cannot cut to " + std::to_string(length) +
                                      " bytes: " + Cause());
    }
  }

  void Reserve(uint64_t offset, uint64_t length) override {
#ifdef __linux__
    if (length == 0) return;
    int result;
    do {
      result = ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                           static_cast<off_t>(length));
    } while (result != 0 && errno == EINTR);
    // A file system that cannot reserve leaves the counted check alone.
    if (result != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
      throw Error(ErrorKind::kIo, shown_ + ": cannot reserve " + std::to_string(length) +
                                      " bytes on the disk: " + Cause());
    }
#else
    (void)offset;
    (void)length;
#endif
  }

  bool StillNamed() override { return SameFile(fd_, shown_); }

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

  std::string Find(std::string_view name) override { return listing_.Find(name); }

  void Relist() override { listing_.Forget(); }

  void CreateFilesLike(std::string_view model) override { model_ = model; }

  std::unique_ptr<File> OpenOrCreate(std::string_view name) override {
    const std::string found = Find(name);
    std::unique_ptr<File> file = Open(found.empty() ? std::string(name) : found, O_RDWR | O_CREAT);
    if (found.empty()) listing_.AddName(std::string(name));
    return file;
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
    listing_.RemoveName(found);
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
    listing_.RemoveName(source);
    listing_.AddName(target);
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
      const auto [fd, created] = OpenRegular(path, O_RDWR | O_CREAT, "lock");
      listing_.AddName(found);
      if (created) GiveAway(fd, path, true);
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
    const int fd = OpenRegular(path, O_RDWR, "open").fd;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      const std::string cause = Cause();
      ::close(fd);
      throw Error(ErrorKind::kIo, path + ": cannot open: " + cause);
    }
    // The administrator gives the files it creates to the directory's owner.
    const bool given = ::geteuid() == 0 && st.st_uid == DirectoryOwner().st_uid;
    if (st.st_uid != ::geteuid() && st.st_uid != 0 && !given) {
      ::close(fd);
      throw Error(ErrorKind::kUnsafe, path + ": belongs to user " + std::to_string(st.st_uid) +
                                          ", not to the user running the program");
    }
    return std::make_unique<PosixFile>(fd, found, path, true);
  }

  std::unique_ptr<File> CreateOwn(std::string_view name) override {
    const std::string path = Path(std::string(name));
    const int fd = OpenRegular(path, O_RDWR | O_CREAT | O_EXCL, "create").fd;
    listing_.AddName(std::string(name));
    GiveAway(fd, path, true);
    return std::make_unique<PosixFile>(fd, std::string(name), path, true);
  }

  Space SpaceLeft() override {
    Space space;
    struct statvfs disk;
    if (::statvfs(directory_.c_str(), &disk) == 0) {
      space.freeBytes = static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize;
      space.blockSize = disk.f_frsize > 0 ? disk.f_frsize : 1;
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

  // Opens a regular file only, reached directly: a symbolic link, a device, a
  // directory or a FIFO in the game directory is refused.
  std::unique_ptr<File> Open(const std::string& name, int flags) {
    const std::string path = Path(name);
    const auto [fd, created] = OpenRegular(path, flags, "open");
    if (created) GiveAway(fd, path, false);
    return std::make_unique<PosixFile>(fd, name, path, (flags & O_ACCMODE) != O_RDONLY);
  }

  struct stat DirectoryOwner() const {
    struct stat directory {};
    directory.st_uid = static_cast<uid_t>(-1);
    ::stat(directory_.c_str(), &directory);
    return directory;
  }

  // A file the administrator creates goes to the directory's owner and
  // group, with the permission bits of the model file (read and write for
  // them, a file of the programs' own), so that the game's user can go on
  // using it. Closes `fd` when it cannot.
  void GiveAway(int fd, const std::string& path, bool own) {
    if (::geteuid() != 0) return;
    mode_t mode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP;
    if (!own && !model_.empty()) {
      std::string found;
      try {
        found = listing_.Find(model_);
      } catch (const Error&) {
        // Several matches: the programs stop at the first look anyway.
      }
      struct stat model;
      if (!found.empty() && ::lstat(Path(found).c_str(), &model) == 0 && S_ISREG(model.st_mode)) {
        mode = model.st_mode & 0666;
      }
    }
    const struct stat directory = DirectoryOwner();
    if (directory.st_uid == static_cast<uid_t>(-1) ||
        ::fchown(fd, directory.st_uid, directory.st_gid) != 0 || ::fchmod(fd, mode) != 0) {
      const std::string cause = Cause();
      ::close(fd);
      throw Error(ErrorKind::kIo, path + ": cannot give it to the owner of the directory: " + cause);
    }
  }

  struct OpenedFile {
    int fd;
    bool created;  // by this open
  };

  // The descriptor of the regular file at `path`, never reached through a
  // symbolic link; Error saying it cannot `action` it otherwise (kUnsafe for
  // an entry that is no plain file). O_NONBLOCK keeps a FIFO from blocking
  // the open.
  static OpenedFile OpenRegular(const std::string& path, int flags, const char* action) {
    const std::string cannot = path + ": cannot " + action + ": ";
    const auto open = [&path](int with) {
      int fd;
      do {
        fd = ::open(path.c_str(), with | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
      } while (fd < 0 && errno == EINTR);
      return fd;
    };
    // Whether this open creates the file, which then is given away.
    int fd = open(flags | ((flags & O_CREAT) != 0 ? O_EXCL : 0));
    const bool created = fd >= 0 && (flags & O_CREAT) != 0;
    if (fd < 0 && errno == EEXIST && (flags & O_EXCL) == 0) fd = open(flags & ~O_CREAT);
    if (fd < 0) {
      if (errno == ELOOP) throw Error(ErrorKind::kUnsafe, cannot + "it is a symbolic link");
      if (errno == EISDIR) throw Error(ErrorKind::kUnsafe, cannot + NotPlain(S_IFDIR));
      throw Error(errno == ENOENT ? ErrorKind::kNotFound : ErrorKind::kIo, cannot + Cause());
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      const std::string cause = Cause();
      ::close(fd);
      throw Error(ErrorKind::kIo, cannot + cause);
    }
    if (!S_ISREG(st.st_mode)) {
      ::close(fd);
      throw Error(ErrorKind::kUnsafe, cannot + NotPlain(st.st_mode));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return {fd, created};
  }

  std::string directory_;
  DirectoryListing listing_{directory_};
  std::string model_;  // whose permission bits the files created as root get
};

}  // namespace

std::unique_ptr<FileSystem> NewDirectoryFileSystem(const std::string& directory) {
  return std::make_unique<DirectoryFileSystem>(directory);
}

}  // namespace corvane
