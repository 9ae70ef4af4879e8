// The parts of file access that need no operating system calls.
#include "platform/file_system.h"

#include <algorithm>

namespace corvane {

void ReadZeroFilled(File& file, uint64_t offset, std::span<uint8_t> out) {
  const size_t got = file.Read(offset, out);
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), 0);
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) {
      return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace corvane
