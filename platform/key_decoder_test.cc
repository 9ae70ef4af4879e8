// The terminal's key bytes and the keys they make, as a table.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

// "T" in an input stands for a timeout at that point. In the expected keys,
// "!" stands for a refused key; every other byte is a character key.
std::string Decode(const std::string& input, bool cp437 = false) {
  // A fresh decoder per input: state such as after_cr_ or a half-read sequence must never carry
  // over from one table row to the next.
  KeyDecoder decoder(cp437);
  for (char c : input) {
    if (c == 'T') {
      // Calls Timeout only while pending(), as PosixKeyboard does, so a 'T' in the middle of plain
      // text changes nothing; a literal 'T' byte can therefore never be fed.
      if (decoder.pending()) decoder.Timeout();
    } else {
      decoder.Feed(static_cast<uint8_t>(c));
    }
  }
  std::string keys;
  // Drains the queue oldest first; a refused key and a typed '!' would both read as '!', so no
  // input here types '!'.
  while (const std::optional<DecodedKey> key = decoder.Next()) {
    keys += key->kind == DecodedKey::kRefused ? '!' : static_cast<char>(key->character);
  }
  return keys;
}

// Each row is traced byte by byte; for "\x1b[15~x", ESC enters kEscape, '[' kCsiStart, '1' and '5'
// are parameters in kCsi, '~' is the final byte back to ground, and only 'x' is emitted.
TEST(KeyDecoder, KeysFromTerminalBytes) {
  const struct {
    const char* name;
    std::string input;
    std::string keys;
  } cases[] = {
      {"plain characters", "aZ1 ~", "aZ1 ~"},
      {"CR is Enter", "\r", "\r"},
      {"LF is Enter", "\n", "\r"},
      {"CR LF is one Enter", "\r\n", "\r"},
      {"CR CR is two", "\r\r", "\r\r"},
      {"LF LF is two", "\n\n", "\r\r"},
      {"CR LF LF is two", "\r\n\n", "\r\r"},
      {"LF after a key after CR", "\ra\n", "\ra\r"},
      {"BS is Backspace", "\b", "\b"},
      {"DEL is Backspace", "\x7f", "\b"},
      {"Tab and Ctrl-A are refused", "\t\x01", "!!"},
      {"cursor up (CSI)", "\x1b[Aq", "q"},
      {"cursor up (SS3)", "\x1bOAq", "q"},
      {"F5 with parameters", "\x1b[15~x", "x"},
      {"shift and cursor right", "\x1b[1;2Cx", "x"},
      {"SS3 with a modifier", "\x1bO2Px", "x"},
      {"Linux console F1", "\x1b[[Ax", "x"},
      {"CSI ended by a [ after parameters", "\x1b[1[x", "x"},
      {"Alt and a letter", "\x1bxq", "q"},
      {"Alt and Enter", "\x1b\rq", "q"},
      {"lone ESC after the wait is Esc", "\x1bTq", "\x1bq"},
      {"ESC ESC and a sequence", "\x1b\x1b[Aq", "\x1bq"},
      {"unfinished CSI after the wait", "\x1b[1Tq", "q"},
      {"CSI cut by a control key", "\x1b[1\rq", "\rq"},
      {"two-byte UTF-8 \xc3\xa9", "\xc3\xa9", "\x82"},
      {"three-byte UTF-8 \xe2\x94\x80", "\xe2\x94\x80", "\xc4"},
      {"UTF-8 of a control glyph \xe2\x98\xba", "\xe2\x98\xba", "\x01"},
      {"no code page 437 byte: \xe2\x82\xac", "\xe2\x82\xac", "!"},
      {"four-byte UTF-8", "\xf0\x9f\x98\x80x", "!x"},
      {"glyph of byte 13 is no Enter", "\xe2\x99\xaa", "!"},
      {"glyph of byte 8 is no Backspace", "\xe2\x97\x98", "!"},
      {"overlong form", "\xc0\xaf", "!!"},
      {"surrogate", "\xed\xa0\x80", "!"},
      {"stray continuation byte", "\x80q", "!q"},
      {"character cut short by a key", "\xc3q", "!q"},
      {"character cut short by the wait", "\xe2\x94Tq", "!q"},
      {"Alt and a UTF-8 character", "\x1b\xc3\xa9q", "q"},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message, since all rows share one EXPECT_EQ.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(c.input), c.keys);
  }
}

// With cp437 every byte from 0x80 up is emitted as is, so "\xc3\xa9" stays two keys instead of one
// UTF-8 character.
TEST(KeyDecoder, KeysFromACodePage437Terminal) {
  const struct {
    const char* name;
    std::string input;
    std::string keys;
  } cases[] = {
      {"high bytes are themselves", "\x82\xc4\xe1\xfe\xff", "\x82\xc4\xe1\xfe\xff"},
      {"no UTF-8 decoding", "\xc3\xa9", "\xc3\xa9"},
      {"plain characters, Enter and Backspace", "a\r\n\x7f\b", "a\r\b\b"},
      {"control keys are refused", "\t\x01", "!!"},
      {"sequences are swallowed", "\x1b[Aq\x1bOAq", "qq"},
      {"Alt and a high byte", "\x1b\xc4q", "q"},
      {"lone ESC after the wait is Esc", "\x1bT\x80", "\x1b\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(c.input, true), c.keys);
  }
}

// Only a mid-sequence state counts as pending; the keyboard waits for the next byte on exactly
// these.
TEST(KeyDecoder, PendingOnlyInTheMiddleOfASequence) {
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.pending());
  for (uint8_t byte : {uint8_t{0x1B}, uint8_t{'['}, uint8_t{'1'}}) {
    decoder.Feed(byte);
    EXPECT_TRUE(decoder.pending());
  }
  // '~' is a final byte (0x40 to 0x7E), which ends the CSI.
  decoder.Feed('~');
  EXPECT_FALSE(decoder.pending());
  // 0xC3 is a two-byte lead, leaving one continuation byte to come; 0xA9 completes it.
  decoder.Feed(0xC3);
  EXPECT_TRUE(decoder.pending());
  decoder.Feed(0xA9);
  EXPECT_FALSE(decoder.pending());
  // After a CR the decoder is back in ground: after_cr_ is a flag, not a state, so an LF that
  // never comes needs no timeout.
  decoder.Feed('\r');
  EXPECT_FALSE(decoder.pending());  // an LF may follow, but it changes nothing to wait
}

}  // namespace
}  // namespace corvane
