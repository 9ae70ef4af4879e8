// The holder of a flock(2) lock, from Linux's /proc/locks: a line per lock,
// "1: FLOCK  ADVISORY  WRITE 4242 08:01:1234567 0 EOF", the process, then
// the file's device (major and minor, hexadecimal) and inode. Elsewhere
// there is no such file, and nothing is told.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/lock_holder.h"

namespace corvane {

std::string FlockHolder(const std::string& path) {
  struct stat file;
  if (::stat(path.c_str(), &file) != 0) return "";
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, where;
    long pid = 0;
    if (!(fields >> number >> kind >> mode >> access >> pid >> where)) continue;
    unsigned device_major = 0, device_minor = 0;
    unsigned long long inode = 0;
    // A waiter's line has "->" after the number, and so another field count.
    if (kind != "FLOCK" || pid <= 0 ||
        std::sscanf(where.c_str(), "%x:%x:%llu", &device_major, &device_minor, &inode) != 3 ||
        device_major != major(file.st_dev) || device_minor != minor(file.st_dev) ||
        inode != file.st_ino) {
      continue;
    }
    std::string name;
    std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), name);
    return "process " + std::to_string(pid) + (name.empty() ? "" : " (" + name + ")");
  }
  return "";
}

}  // namespace corvane
