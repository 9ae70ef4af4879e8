// The portable byte search: memchr on the byte of the needle that is least
// common in the game's text lines, then memcmp.
#include "platform/byte_search.h"

#include <cstring>

namespace corvane {
namespace {

// How common a byte is in the game's lines, roughly: blanks, small letters,
// colour codes and digits fill them; capitals and punctuation are rarer.
int Commonness(unsigned char c) {
  if (c == ' ') return 5;
  if (c >= 'a' && c <= 'z') return 4;
  if (c == '~' || (c >= '0' && c <= '9')) return 3;
  if (c == 'D' || c == 'E' || c == 'S' || c == 'T' || c == 'R' || c == 'O') return 2;
  if (c >= 'A' && c <= 'Z') return 1;
  return 0;
}

}  // namespace

size_t FindBytesByRareByte(std::string_view bytes, std::string_view needle) {
  if (needle.size() > bytes.size()) return std::string_view::npos;
  size_t rare = 0;
  for (size_t i = 1; i < needle.size(); ++i) {
    if (Commonness(static_cast<unsigned char>(needle[i])) <
        Commonness(static_cast<unsigned char>(needle[rare]))) {
      rare = i;
    }
  }
  // The rare byte of a place that fits in `bytes` lies in [rare, last).
  const char* const first = bytes.data();
  const char* const last = first + (bytes.size() - needle.size()) + rare + 1;
  const char* at = first + rare;
  while (at < last) {
    at = static_cast<const char*>(std::memchr(at, needle[rare], static_cast<size_t>(last - at)));
    if (at == nullptr) break;
    const char* const place = at - rare;
    if (std::memcmp(place, needle.data(), needle.size()) == 0) {
      return static_cast<size_t>(place - first);
    }
    ++at;
  }
  return std::string_view::npos;
}

}  // namespace corvane
