// The keyboard seam: one key at a time, never echoed.
#ifndef CORVANE_PLATFORM_KEYBOARD_H_
#define CORVANE_PLATFORM_KEYBOARD_H_

#include <cstdint>
#include <optional>

namespace corvane {

// Key codes as the editor reads them: characters are code page 437 bytes.
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyBackspace = 8;
constexpr uint8_t kKeyEscape = 27;

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Waits for one key and returns its character (Enter as 13, Backspace as 8,
  // Esc as 27), or nothing once the input has ended.
  virtual std::optional<uint8_t> ReadKey() = 0;
};

}  // namespace corvane

#endif  // CORVANE_PLATFORM_KEYBOARD_H_
