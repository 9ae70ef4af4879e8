// The keyboard and tone of Windows. On a console the keyboard reads key
// events with echo and line input turned off: Enter and Backspace come as
// typed, cursor and function keys (keys without a character) and Alt with a
// key are swallowed, characters without a code page 437 byte and control
// characters are refused; Esc is a key of its own. Keys from a file or a pipe
// are decoded as on a POSIX system. The tone is the system's beep.
#include <windows.h>

#include <cstdint>

#include "platform/console_state_win32.h"
#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/terminal_keyboard.h"

namespace corvane {
namespace {

class Win32Keyboard : public TerminalKeyboard {
 public:
  // Typed keys come from the console as characters, whatever the code page;
  // redirected bytes are read as `cp437` says.
  Win32Keyboard(std::function<void()> refuse, bool cp437)
      : refuse_(std::move(refuse)), in_(GetStdHandle(STD_INPUT_HANDLE)), decoder_(cp437) {
    DWORD mode;
    if (GetConsoleMode(in_, &mode)) {
      win32::SaveConsoleInput();
      console_ = true;
      // Ctrl-C still interrupts (ENABLE_PROCESSED_INPUT); no echo, no lines,
      // no mouse or window events among the keys.
      mode &= ~static_cast<DWORD>(ENABLE_ECHO_INPUT | ENABLE_LINE_INPUT | ENABLE_WINDOW_INPUT |
                                  ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
      SetConsoleMode(in_, mode | ENABLE_PROCESSED_INPUT);
    }
  }
  ~Win32Keyboard() override { Restore(); }

  std::optional<uint8_t> ReadKey() override {
    for (;;) {
      std::optional<DecodedKey> key = console_ ? NextConsoleKey() : NextByteKey();
      if (!key) return std::nullopt;
      if (key->kind == DecodedKey::kRefused) {
        if (refuse_) refuse_();
        continue;
      }
      return key->character;
    }
  }

  void Restore() override {
    if (!console_) return;
    console_ = false;
    win32::RestoreConsoleInput();
  }

 private:
  // The next key typed at the console; nothing when the console is gone.
  std::optional<DecodedKey> NextConsoleKey() {
    for (;;) {
      if (repeat_ > 0) {
        --repeat_;
        return pending_;
      }
      INPUT_RECORD record;
      DWORD count = 0;
      if (!ReadConsoleInputW(in_, &record, 1, &count)) return std::nullopt;
      if (count == 0 || record.EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
      if (!event.bKeyDown) continue;
      const wchar_t c = event.uChar.UnicodeChar;
      if (c == 0) continue;  // a cursor, function or shift key
      const DWORD alt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
      const bool alt_gr = (event.dwControlKeyState & RIGHT_ALT_PRESSED) &&
                          (event.dwControlKeyState & LEFT_CTRL_PRESSED);
      if ((event.dwControlKeyState & alt) && !alt_gr) continue;  // Alt and a key
      pending_ = Decode(event.wVirtualKeyCode, c);
      repeat_ = event.wRepeatCount > 0 ? event.wRepeatCount : 1;
    }
  }

  static DecodedKey Decode(WORD virtual_key, wchar_t c) {
    if (virtual_key == VK_RETURN || c == L'\r') return {DecodedKey::kCharacter, 13};
    if (virtual_key == VK_BACK || c == L'\b') return {DecodedKey::kCharacter, 8};
    if (virtual_key == VK_ESCAPE || c == 0x1B) return {DecodedKey::kCharacter, 27};
    if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF)) return {DecodedKey::kRefused, 0};
    if (const std::optional<uint8_t> byte = Cp437FromCodePoint(c)) {
      return {DecodedKey::kCharacter, *byte};
    }
    return {DecodedKey::kRefused, 0};
  }

  // The next key from redirected input; nothing once it has ended.
  std::optional<DecodedKey> NextByteKey() {
    for (;;) {
      if (std::optional<DecodedKey> key = decoder_.Next()) return key;
      if (ended_) return std::nullopt;
      uint8_t byte;
      DWORD n = 0;
      if (ReadFile(in_, &byte, 1, &n, nullptr) && n == 1) {
        decoder_.Feed(byte);
      } else {
        ended_ = true;
        if (decoder_.pending()) decoder_.Timeout();
      }
    }
  }

  std::function<void()> refuse_;
  HANDLE in_;
  bool console_ = false;
  KeyDecoder decoder_;
  bool ended_ = false;
  DecodedKey pending_;
  int repeat_ = 0;
};

// The system's beep, for one clock tick per tick asked; silent when standard
// output is no console, as the bell of a POSIX terminal is.
class BeepTone : public Tone {
 public:
  BeepTone() {
    DWORD mode;
    console_ = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
  }

  void Play(int frequency_hz, int ticks) override {
    if (!console_ || ticks <= 0) return;
    const DWORD frequency = static_cast<DWORD>(frequency_hz < 37 ? 37 : frequency_hz > 32767 ? 32767 : frequency_hz);
    Beep(frequency, static_cast<DWORD>(ticks * kTickSeconds * 1000 + 0.5));
  }

 private:
  bool console_;
};

}  // namespace

std::unique_ptr<TerminalKeyboard> NewTerminalKeyboard(std::function<void()> refuse,
                                                      const TerminalOptions& options) {
  return std::make_unique<Win32Keyboard>(std::move(refuse), options.cp437);
}

std::unique_ptr<Tone> NewTerminalTone() { return std::make_unique<BeepTone>(); }

}  // namespace corvane
