// The terminal's key bytes as a small state machine, fed one byte at a time.
#include "platform/key_decoder.h"

#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace corvane {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kDel = 0x7F;

bool IsParameterOrIntermediate(uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }
bool IsFinal(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

}  // namespace

void KeyDecoder::Emit(DecodedKey key) {
  if (swallow_next_key_) {
    swallow_next_key_ = false;
    return;
  }
  keys_.push_back(key);
}

std::optional<DecodedKey> KeyDecoder::Next() {
  if (keys_.empty()) return std::nullopt;
  const DecodedKey key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::Feed(uint8_t byte) {
  switch (state_) {
    case State::kGround:
      Ground(byte);
      return;
    case State::kEscape:
      state_ = State::kGround;
      if (byte == '[') {
        state_ = State::kCsiStart;
      } else if (byte == 'O') {
        state_ = State::kSs3;
      } else if (byte == kEsc) {
        Emit({DecodedKey::kCharacter, kKeyEscape});  // the first ESC stood alone
        state_ = State::kEscape;
      } else {
        swallow_next_key_ = true;  // Alt and a key
        Ground(byte);
      }
      return;
    case State::kCsiStart:
      if (byte == '[') {
        state_ = State::kCsiBracket;  // the Linux console's F1 to F5
        return;
      }
      state_ = State::kCsi;
      [[fallthrough]];
    case State::kCsi:
    case State::kSs3:
      if (IsParameterOrIntermediate(byte)) return;
      state_ = State::kGround;
      if (!IsFinal(byte)) Ground(byte);  // a broken sequence: the byte is a key of its own
      return;
    case State::kCsiBracket:
      state_ = State::kGround;
      if (!IsFinal(byte)) Ground(byte);
      return;
    case State::kUtf8:
      if ((byte & 0xC0) != 0x80) {
        state_ = State::kGround;
        Refuse();  // cut short
        Ground(byte);
        return;
      }
      code_point_ = code_point_ << 6 | (byte & 0x3F);
      if (--utf8_remaining_ > 0) return;
      state_ = State::kGround;
      {
        static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        const bool valid = code_point_ >= kSmallest[utf8_length_] && code_point_ <= 0x10FFFF &&
                           !(code_point_ >= 0xD800 && code_point_ <= 0xDFFF);
        const std::optional<uint8_t> cp437 =
            valid ? Cp437FromCodePoint(code_point_) : std::nullopt;
        // The glyphs of bytes 8 and 13 would read as Backspace and Enter.
        if (!cp437 || *cp437 == kKeyBackspace || *cp437 == kKeyEnter) {
          Refuse();
        } else {
          Emit({DecodedKey::kCharacter, *cp437});
        }
      }
      return;
  }
}

void KeyDecoder::Ground(uint8_t byte) {
  const bool after_cr = after_cr_;
  after_cr_ = false;
  if (byte == kCr) {
    after_cr_ = true;
    Emit({DecodedKey::kCharacter, kKeyEnter});
  } else if (byte == kLf) {
    if (!after_cr) Emit({DecodedKey::kCharacter, kKeyEnter});
  } else if (byte == kKeyBackspace || byte == kDel) {
    Emit({DecodedKey::kCharacter, kKeyBackspace});
  } else if (byte == kEsc) {
    state_ = State::kEscape;
  } else if (byte < 0x20) {
    Refuse();
  } else if (byte < 0x80 || cp437_) {
    Emit({DecodedKey::kCharacter, byte});
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    utf8_length_ = byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    utf8_remaining_ = utf8_length_ - 1;
    code_point_ = byte & (0x7F >> utf8_length_);
    state_ = State::kUtf8;
  } else {
    Refuse();  // a continuation byte or a lead byte that UTF-8 never uses
  }
}

void KeyDecoder::Timeout() {
  const State state = state_;
  state_ = State::kGround;
  // A lone ESC is the Esc key, a character cut short is refused; an
  // unfinished escape sequence is swallowed like a whole one.
  if (state == State::kEscape) Emit({DecodedKey::kCharacter, kKeyEscape});
  if (state == State::kUtf8) Refuse();
}

}  // namespace corvane
