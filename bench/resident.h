// The memory a benchmark's process holds resident (Linux only: 0
// elsewhere).
#ifndef CORVANE_BENCH_RESIDENT_H_
#define CORVANE_BENCH_RESIDENT_H_

#include <cstdlib>
#include <fstream>
#include <string>

namespace corvane {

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

#endif  // CORVANE_BENCH_RESIDENT_H_
