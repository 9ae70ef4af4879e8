// The byte search in both its forms.
#include "platform/byte_search.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

TEST(FindBytes, BothFormsFindTheFirstPlace) {
  constexpr size_t kNone = std::string_view::npos;
  // The length constructor keeps the embedded zero bytes, where a C string would end; the
  // zero-bytes case then finds "\0c" at offset 3.
  const std::string zeros("a\0b\0c", 5);
  const struct {
    const char* name;
    std::string bytes, needle;
    // The expected offset of the first match, or kNone when there is none.
    size_t at;
  } cases[] = {
      {"at the start", "DESTROYED ~1x", "DESTROYED", 0},
      {"at the very end", "xx~6 DESTROYED ~1Vuji", "~1Vuji", 15},
      {"the whole", "Zyra", "Zyra", 0},
      {"the first of two", "aYbYcaYb", "aYb", 0},
      {"overlapping places", "aaaab", "aab", 2},
      {"the rare byte first seen where the rest differs", "YzYx", "Yx", 2},
      {"the rare byte at the end of the needle", "abcabcX", "bcX", 4},
      {"longer than the bytes", "abc", "abcd", kNone},
      {"absent", "Kel~6 DESTROYED ~1Vuji", "Zyra", kNone},
      {"a prefix cut off by the end", "xxZyr", "Zyra", kNone},
      {"zero bytes", zeros, std::string("\0c", 2), 3},
      {"empty bytes", "", "x", kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindBytes(c.bytes, c.needle), c.at);
    // For "Yx" in "YzYx" the rare form keeps index 0, since 'Y' (1) is rarer than 'x' (4): memchr
    // finds Y at 0, memcmp fails, and the Y at 2 matches.
    EXPECT_EQ(FindBytesByRareByte(c.bytes, c.needle), c.at);
  }
}

}  // namespace
}  // namespace corvane
