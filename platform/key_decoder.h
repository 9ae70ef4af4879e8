// Turns the bytes that a terminal sends for typed keys into the editor's keys:
// Enter, Backspace, Esc and code page 437 characters. Cursor and function keys
// (escape sequences) are swallowed whole; typed characters that have no code
// page 437 byte, and control characters, come out as refused keys, which the
// keyboard answers with the refusal beep.
#ifndef CORVANE_PLATFORM_KEY_DECODER_H_
#define CORVANE_PLATFORM_KEY_DECODER_H_

#include <cstdint>
#include <deque>
#include <optional>

namespace corvane {

struct DecodedKey {
  enum Kind { kCharacter, kRefused };
  Kind kind = kCharacter;
  uint8_t character = 0;  // kCharacter: Enter 13, Backspace 8, Esc 27, or a code page 437 byte

  bool operator==(const DecodedKey&) const = default;
};

// What the decoder makes of the bytes:
// - CR is Enter, and so is LF, except an LF right after a CR: a CR LF pair is
//   one Enter.
// - BS (8) and DEL (127) are Backspace.
// - Printable ASCII characters are themselves; UTF-8 characters become their
//   code page 437 byte; a character without one, a malformed UTF-8 sequence
//   and every other control character (Tab, Ctrl-A, ...) are refused.
// - ESC starts a sequence: ESC [ ... (CSI, with parameters, up to its final
//   byte; the Linux console's ESC [ [ x too), ESC O ... (SS3) and ESC with one
//   more key (Alt and a key) are swallowed whole. An ESC with nothing after it
//   within the keyboard's wait is the Esc key; so is the first of two ESCs.
//
// A decoder for a code page 437 terminal takes every byte from 0x80 up as
// the code page 437 character it is, with no UTF-8 decoding.
class KeyDecoder {
 public:
  explicit KeyDecoder(bool cp437 = false) : cp437_(cp437) {}

  // Feeds one byte from the terminal.
  void Feed(uint8_t byte);

  // Tells that no byte came within the wait after an unfinished sequence
  // (pending() was true): the sequence ends as it stands.
  void Timeout();

  // True in the middle of a sequence, when a timeout changes what it means.
  bool pending() const { return state_ != State::kGround; }

  // The oldest key decoded and not yet taken.
  std::optional<DecodedKey> Next();

 private:
  enum class State { kGround, kEscape, kCsiStart, kCsi, kCsiBracket, kSs3, kUtf8 };

  void Ground(uint8_t byte);
  void Emit(DecodedKey key);
  void Refuse() { Emit({DecodedKey::kRefused, 0}); }

  bool cp437_;
  State state_ = State::kGround;
  bool after_cr_ = false;
  bool swallow_next_key_ = false;  // ESC and a key: Alt and the key
  int utf8_remaining_ = 0;
  int utf8_length_ = 0;
  char32_t code_point_ = 0;
  std::deque<DecodedKey> keys_;
};

}  // namespace corvane

#endif  // CORVANE_PLATFORM_KEY_DECODER_H_
