// Code page 437, the character set of the game's files and of the screen.
#ifndef CORVANE_PLATFORM_CP437_H_
#define CORVANE_PLATFORM_CP437_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The Unicode code point of the glyph of a code page 437 byte. Bytes 0x00 to
// 0x1F and 0x7F give their symbols (0x01 is U+263A), 0x00 a blank, never a
// control code.
char32_t Cp437ToCodePoint(uint8_t byte);

// The code page 437 byte whose glyph is code point, if there is one. Blank
// and the printable ASCII characters give themselves.
std::optional<uint8_t> Cp437FromCodePoint(char32_t code_point);

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t code_point);

// A code page 437 text as UTF-8.
std::string Cp437ToUtf8(std::string_view text);

// A code page 437 text as the bytes a terminal or a BBS client that expects
// code page 437 shows as the same glyphs: the bytes as they are, except that
// 0x00 becomes a blank and every other byte below 0x20, and 0x7F, becomes
// 0xFE (a small square), so that none acts as a control code.
std::string Cp437ForTerminal(std::string_view text);

// True when a character set name, as the C library's locale gives it, names
// UTF-8 ("UTF-8", "utf8", in any letter case).
bool IsUtf8CharacterSet(std::string_view name);

// True when a character set name names code page 437 ("CP437", "IBM437",
// "437", "IBM-437", in any letter case).
bool IsCp437CharacterSet(std::string_view name);

// The character set part of a locale name: "UTF-8" of "de_DE.UTF-8@euro",
// "" when the name has none.
std::string CharacterSetOfLocaleName(std::string_view name);

// A UTF-8 text as code page 437 (our own words and a name typed on the
// command line, where they meet the game's bytes); characters without a code
// page 437 byte become "?".
std::string Utf8ToCp437(std::string_view text);

}  // namespace corvane

#endif  // CORVANE_PLATFORM_CP437_H_
