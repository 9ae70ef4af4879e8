// The other process of the lock tests: takes the lock on NAME in DIR, says
// "locked" on standard output and holds it until its standard input ends;
// or says "held" and exits with status 2 when another process has it.
//
//   lock_holder DIR NAME
#include <cstdio>
#include <exception>

#include "platform/file_system.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: lock_holder DIR NAME\n");
    return 1;
  }
  try {
    std::unique_ptr<corvane::FileSystem> files = corvane::NewDirectoryFileSystem(argv[1]);
    std::unique_ptr<corvane::FileLock> lock = files->TryLock(argv[2]);
    std::puts(lock ? "locked" : "held");
    std::fflush(stdout);
    if (!lock) return 2;
    while (std::getchar() != EOF) {
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lock_holder: %s\n", e.what());
    return 1;
  }
}
