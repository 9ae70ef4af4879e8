// Standard output as a report program sees it: a terminal, or a file or pipe.
#ifndef CORVANE_PLATFORM_STANDARD_OUTPUT_H_
#define CORVANE_PLATFORM_STANDARD_OUTPUT_H_

#include <cstdio>
#include <string_view>

namespace corvane {

// True when standard output is a terminal.
bool StandardOutputIsTerminal();

// Writes `bytes` to standard output at once.
inline void WriteStandardOutput(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

}  // namespace corvane

#endif  // CORVANE_PLATFORM_STANDARD_OUTPUT_H_
