// Code page 437 glyphs.
#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace corvane {
namespace {

// Covers all 256 bytes. No glyph may fall in the C0 controls, DEL or the C1 range 0x80 to 0x9F,
// because a terminal would act on these.
TEST(Cp437, NoByteIsShownAsAControlCode) {
  for (int b = 0; b < 256; ++b) {
    const char32_t cp = Cp437ToCodePoint(static_cast<uint8_t>(b));
    EXPECT_TRUE(cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0)) << b;
  }
}

TEST(Cp437, KnownGlyphs) {
  EXPECT_EQ(Cp437ToUtf8("\xC4"), "─");
  // The escape byte 0x1B shows as a glyph rather than starting an escape sequence.
  EXPECT_EQ(Cp437ToUtf8("\x01\x1B\x7F\x80\xE1\xFE"), "☺←⌂Çß■");
  EXPECT_EQ(Cp437ToUtf8(std::string(1, '\0')), " ");
  EXPECT_EQ(Cp437ToUtf8("~EZed"), "~EZed");
}

TEST(Cp437, EveryGlyphLeadsBackToItsByte) {
  // Starts at 1, because 0x00 shares the blank's glyph and comes back as 0x20.
  for (int b = 1; b < 256; ++b) {
    EXPECT_EQ(Cp437FromCodePoint(Cp437ToCodePoint(static_cast<uint8_t>(b))), b) << b;
  }
  EXPECT_EQ(Cp437FromCodePoint(U'€'), std::nullopt);
  // The line feed's code point has no byte, since byte 0x0A shows as a symbol.
  EXPECT_EQ(Cp437FromCodePoint(0x0A), std::nullopt);
  EXPECT_EQ(Utf8ToCp437("──Ñ€"), "\xC4\xC4\xA5?");
}

TEST(Cp437, ForATerminalEveryByteStaysButTheControls) {
  for (int b = 0; b < 256; ++b) {
    const std::string out = Cp437ForTerminal(std::string(1, static_cast<char>(b)));
    ASSERT_EQ(out.size(), 1u);
    const auto shown = static_cast<uint8_t>(out[0]);
    if (b == 0) {
      EXPECT_EQ(shown, ' ');
    } else if (b < 0x20 || b == 0x7F) {
      EXPECT_EQ(shown, 0xFE) << b;
    } else {
      EXPECT_EQ(shown, b);
    }
  }
  // The escape byte of a clear-screen sequence becomes 0xFE, so "[2J" is printed as plain text.
  EXPECT_EQ(Cp437ForTerminal("Done\xC4\xC4\x1B[2J"), "Done\xC4\xC4\xFE[2J");
}

TEST(Cp437, Utf8CharacterSetNames) {
  for (const char* name : {"UTF-8", "utf8", "Utf-8", "UTF8"}) {
    EXPECT_TRUE(IsUtf8CharacterSet(name)) << name;
  }
  // "utf-8x" and "UTF-16" show that the name must match whole, not by prefix.
  for (const char* name : {"ANSI_X3.4-1968", "ISO-8859-1", "CP437", "", "UTF-16", "utf-8x"}) {
    EXPECT_FALSE(IsUtf8CharacterSet(name)) << name;
  }
  EXPECT_EQ(CharacterSetOfLocaleName("de_DE.UTF-8@euro"), "UTF-8");
  EXPECT_EQ(CharacterSetOfLocaleName("C.utf8"), "utf8");
  EXPECT_EQ(CharacterSetOfLocaleName("en_US"), "");
}

TEST(Cp437, Cp437CharacterSetNames) {
  for (const char* name : {"CP437", "cp437", "IBM437", "ibm-437", "437"}) {
    EXPECT_TRUE(IsCp437CharacterSet(name)) << name;
  }
  // What C and POSIX give is no code page 437.
  for (const char* name : {"ANSI_X3.4-1968", "", "UTF-8", "CP850", "4370"}) {
    EXPECT_FALSE(IsCp437CharacterSet(name)) << name;
  }
}

}  // namespace
}  // namespace corvane
