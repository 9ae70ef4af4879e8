// Process settings on POSIX systems.
#include <signal.h>

#include "platform/process.h"

namespace corvane {

void IgnoreFileSizeLimitSignal() { ::signal(SIGXFSZ, SIG_IGN); }

Utf8CommandLine::Utf8CommandLine(int argc, char** argv) : words_(argv, argv + argc) {
  for (std::string& word : words_) pointers_.push_back(word.data());
  pointers_.push_back(nullptr);
}

}  // namespace corvane
