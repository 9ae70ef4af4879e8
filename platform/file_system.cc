// The parts of file access that need no operating system calls.
#include "platform/file_system.h"

#include <algorithm>

#include "platform/error.h"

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

std::string TheOneMatch(std::string_view name, std::vector<std::string> matches) {
  if (matches.empty()) return {};
  if (matches.size() > 1) {
    std::sort(matches.begin(), matches.end());
    std::string list;
    for (const std::string& m : matches) list += (list.empty() ? "" : ", ") + m;
    throw Error(ErrorKind::kAmbiguous,
                "several files are named " + std::string(name) +
                    " apart from letter case (" + list +
                    "); keep the one the game uses and remove the others");
  }
  return matches.front();
}

}  // namespace corvane
