// What the benchmarks share: the size of their large files, and the memory
// their process holds resident (Linux only: 0 elsewhere).
#ifndef CORVANE_BENCH_BENCH_SUPPORT_H_
#define CORVANE_BENCH_BENCH_SUPPORT_H_

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <string>

namespace corvane {

// The size of a benchmark's large file: CORVANE_BENCH_MIB mebibytes, 256 by
// default.
inline size_t LargeFileMebibytes() {
  const char* value = std::getenv("CORVANE_BENCH_MIB");
  const long mebibytes = value != nullptr ? std::atol(value) : 0;
  return mebibytes > 0 ? static_cast<size_t>(mebibytes) : 256;
}

// Starts the count of the most memory resident anew.
inline void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A field of /proc/self/status in MiB: "VmRSS:" now, "VmHWM:" the most since
// the count was last started.
inline double ResidentMebibytes(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + 6) / 1024;
  }
  return 0;
}

}  // namespace corvane

#endif  // CORVANE_BENCH_BENCH_SUPPORT_H_
