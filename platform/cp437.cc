// The glyph table of code page 437.
#include "platform/cp437.h"

namespace corvane {
namespace {

// Glyphs of 0x00 to 0x1F: the symbols the screen shows for these bytes.
constexpr char32_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Glyphs of 0x80 to 0xFF.
constexpr char32_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Decodes the UTF-8 character at text[pos] and advances pos; a malformed
// sequence gives U+FFFD and skips one byte.
char32_t NextCodePoint(std::string_view text, size_t& pos) {
  // Reads bytes by index without bounds checks of its own; the length check below keeps every
  // index inside the text.
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(pos);
  // The lead byte gives the length: 0xxxxxxx one byte, 110xxxxx two, 1110xxxx three, 11110xxx
  // four. A continuation byte (10xxxxxx) or 0xF8 and above as a lead gives 0, which is malformed.
  // For example, 0xC3 >> 5 is 6, so its length is 2.
  int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                                 : (lead >> 3) == 0x1E ? 4 : 0;
  // A sequence cut short by the end of the text is also malformed. Only one byte is skipped, so
  // the next call starts again at the byte after the lead.
  if (length == 0 || pos + static_cast<size_t>(length) > text.size()) {
    ++pos;
    return 0xFFFD;
  }
  // The lead keeps its low 7 - length bits: the mask is 0x1F for two bytes, 0x0F for three and
  // 0x07 for four. For "Ñ" (C3 91), cp starts at 0x03, then becomes 0x03 << 6 | 0x11 = 0xD1.
  char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    const uint8_t b = byte(pos + static_cast<size_t>(i));
    // Every byte after the lead must be a continuation byte. Otherwise only the lead is skipped,
    // and the offending byte is decoded afresh as a lead on the next call.
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = cp << 6 | (b & 0x3F);
  }
  pos += static_cast<size_t>(length);
  return cp;
}

}  // namespace

// Only 0x20 to 0x7E map to themselves. The tables give the glyphs of the bytes below 0x20, and
// 0x7F has its own glyph, so no byte yields a control code.
char32_t Cp437ToCodePoint(uint8_t byte) {
  if (byte < 0x20) return kLow[byte];
  if (byte == 0x7F) return 0x2302;
  if (byte >= 0x80) return kHigh[byte - 0x80];
  return byte;
}

// Printable ASCII takes the fast path. Every other code point is found by searching the remaining
// bytes, and the first byte whose glyph matches wins. 0x00 is skipped, so a blank comes back as
// 0x20.
std::optional<uint8_t> Cp437FromCodePoint(char32_t code_point) {
  if (code_point >= 0x20 && code_point < 0x7F) return static_cast<uint8_t>(code_point);
  for (int b = 1; b < 256; ++b) {  // 0x00 shares the blank's glyph
    if (b >= 0x20 && b < 0x7F) continue;
    if (Cp437ToCodePoint(static_cast<uint8_t>(b)) == code_point) return static_cast<uint8_t>(b);
  }
  return std::nullopt;
}

// Picks 1 to 4 bytes by the code point's size. For example, 0xD1 is below 0x800, so it gives 0xC0
// | 0x03 = 0xC3, then 0x80 | 0x11 = 0x91.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Each byte gives at least one UTF-8 byte, so the reserve is a lower bound. Glyphs of bytes below
// 0x20, 0x7F and above give two or three bytes each.
std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) AppendUtf8(out, Cp437ToCodePoint(static_cast<uint8_t>(c)));
  return out;
}

// One byte in gives one byte out, so lengths and offsets are kept.
std::string Cp437ForTerminal(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte == 0x00) {
      c = ' ';
    } else if (byte < 0x20 || byte == 0x7F) {
      c = '\xFE';
    }
  }
  return out;
}

namespace {

// A character set name without '-' and '_', in lower case.
std::string PlainCharacterSet(std::string_view name) {
  // Only ASCII capitals are lowered, so "IBM-437" becomes "ibm437".
  std::string letters;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    letters += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return letters;
}

}  // namespace

// The comparison is exact after stripping, so "utf_8" matches but "utf-8x" does not.
bool IsUtf8CharacterSet(std::string_view name) { return PlainCharacterSet(name) == "utf8"; }

bool IsCp437CharacterSet(std::string_view name) {
  const std::string plain = PlainCharacterSet(name);
  // A whole match is needed, so "4370" and "CP850" are rejected.
  return plain == "cp437" || plain == "ibm437" || plain == "437";
}

// Takes what follows the first dot, up to the first '@' or the end. "C.utf8" gives "utf8", and a
// trailing dot gives "".
std::string CharacterSetOfLocaleName(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return "";
  const std::string_view rest = name.substr(dot + 1);
  return std::string(rest.substr(0, rest.find('@')));
}

// Each NextCodePoint call consumes at least one byte, so the loop ends. Each code point gives
// exactly one output byte, with '?' wherever Cp437FromCodePoint finds none.
std::string Utf8ToCp437(std::string_view text) {
  std::string out;
  for (size_t pos = 0; pos < text.size();) {
    const std::optional<uint8_t> b = Cp437FromCodePoint(NextCodePoint(text, pos));
    out += static_cast<char>(b ? *b : '?');
  }
  return out;
}

}  // namespace corvane
