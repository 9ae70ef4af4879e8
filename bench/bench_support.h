// What the benchmarks share beside the memory they measure (resident.h):
// the size of their large files.
#ifndef CORVANE_BENCH_BENCH_SUPPORT_H_
#define CORVANE_BENCH_BENCH_SUPPORT_H_

#include <cstddef>
#include <cstdlib>

namespace corvane {

// The size of a benchmark's large file: CORVANE_BENCH_MIB mebibytes, 256 by
// default.
inline size_t LargeFileMebibytes() {
  const char* value = std::getenv("CORVANE_BENCH_MIB");
  const long mebibytes = value != nullptr ? std::atol(value) : 0;
  return mebibytes > 0 ? static_cast<size_t>(mebibytes) : 256;
}

}  // namespace corvane

#endif  // CORVANE_BENCH_BENCH_SUPPORT_H_
