// Code page 437 glyphs.
#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace corvane {
namespace {

TEST(Cp437, NoByteIsShownAsAControlCode) {
  for (int b = 0; b < 256; ++b) {
    const char32_t cp = Cp437ToCodePoint(static_cast<uint8_t>(b));
    EXPECT_TRUE(cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0)) << b;
  }
}

TEST(Cp437, KnownGlyphs) {
  EXPECT_EQ(Cp437ToUtf8("\xC4"), "─");
  EXPECT_EQ(Cp437ToUtf8("\x01\x1B\x7F\x80\xE1\xFE"), "☺←⌂Çß■");
  EXPECT_EQ(Cp437ToUtf8(std::string(1, '\0')), " ");
  EXPECT_EQ(Cp437ToUtf8("~EZed"), "~EZed");
}

TEST(Cp437, EveryGlyphLeadsBackToItsByte) {
  for (int b = 1; b < 256; ++b) {
    EXPECT_EQ(Cp437FromCodePoint(Cp437ToCodePoint(static_cast<uint8_t>(b))), b) << b;
  }
  EXPECT_EQ(Cp437FromCodePoint(U'€'), std::nullopt);
  EXPECT_EQ(Cp437FromCodePoint(0x0A), std::nullopt);
  EXPECT_EQ(Utf8ToCp437("──Ñ€"), "\xC4\xC4\xA5?");
}

}  // namespace
}  // namespace corvane
