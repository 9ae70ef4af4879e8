// The sysop's output files on a POSIX system: the log through a descriptor
// opened with O_APPEND, each line one write(2); a bulletin through a
// temporary file renamed over the old one.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/error.h"
#include "platform/output_files.h"

namespace corvane {
namespace {

std::string Cause() { return std::strerror(errno); }

// The directory a file name lies in.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Run by the administrator, gives a file it created to the owner and group
// of the file's directory, whose user the game runs as.
void GiveToDirectoryOwner(int fd, const std::string& path) {
  struct stat directory;
  if (::geteuid() != 0 || ::stat(DirectoryOf(path).c_str(), &directory) != 0) return;
  if (::fchown(fd, directory.st_uid, directory.st_gid) != 0) {
    // The file stays root's: still written, only not by the game's user.
  }
}

// The permission bits a file is created with, as open(2) would set them.
mode_t CreationMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

class PosixLogFile : public LogFile {
 public:
  PosixLogFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixLogFile() override { ::close(fd_); }

  void Append(std::string_view text) override {
    for (;;) {
      const ssize_t n = ::write(fd_, text.data(), text.size());
      if (n < 0 && errno == EINTR) continue;
      if (n == static_cast<ssize_t>(text.size())) return;
      if (failure_.empty()) {
        failure_ = path_ + ": cannot write to the log: " +
                   (n < 0 ? Cause() : "only a part of a line was written (is the disk full?)");
      }
      return;
    }
  }

  std::string Failure() const override { return failure_; }

 private:
  int fd_;
  std::string path_;
  std::string failure_;
};

}  // namespace

std::unique_ptr<LogFile> OpenLogFile(const std::string& path) {
  // Never through a link; without waiting on a FIFO, which is refused below.
  constexpr int kFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  int fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
  const bool created = fd >= 0;
  if (fd < 0 && errno == EEXIST) fd = ::open(path.c_str(), kFlags);
  if (fd < 0) {
    if (errno == ELOOP) {
      throw Error(ErrorKind::kUnsafe, path + ": cannot open the log: it is a symbolic link");
    }
    throw Error(ErrorKind::kIo, path + ": cannot open the log: " + Cause());
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw Error(ErrorKind::kUnsafe, path + ": cannot open the log: it is not a regular file");
  }
  ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);
  if (created) GiveToDirectoryOwner(fd, path);
  return std::make_unique<PosixLogFile>(fd, path);
}

void ReplaceWholeFile(const std::string& path, std::string_view bytes) {
  const size_t slash = path.rfind('/');
  std::string pattern = DirectoryOf(path) + "/." +
                        (slash == std::string::npos ? path : path.substr(slash + 1)) + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());  // created new: no link followed
  if (fd < 0) throw Error(ErrorKind::kIo, path + ": cannot write: " + Cause());
  const std::string temporary(name.data());
  std::string failure;
  for (size_t done = 0; failure.empty() && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) failure = n < 0 ? Cause() : "the disk took none of it";
    if (n > 0) done += static_cast<size_t>(n);
  }
  if (failure.empty() && ::fchmod(fd, CreationMode()) != 0) failure = Cause();
  if (failure.empty()) GiveToDirectoryOwner(fd, path);
  if (failure.empty() && ::fsync(fd) != 0) failure = Cause();
  if (::close(fd) != 0 && failure.empty()) failure = Cause();
  if (failure.empty() && ::rename(temporary.c_str(), path.c_str()) != 0) failure = Cause();
  if (!failure.empty()) {
    ::unlink(temporary.c_str());
    throw Error(ErrorKind::kIo, path + ": cannot write: " + failure);
  }
}

}  // namespace corvane
