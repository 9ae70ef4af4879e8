// Counted strings as the game stores names and message lines.
#include "common/counted_string.h"

#include <algorithm>

#include "platform/error.h"

namespace corvane {

std::string ReadCountedString(std::span<const uint8_t> field) {
  // An empty span has no length byte, so it reads as empty text.
  if (field.empty()) return {};
  const size_t capacity = field.size() - 1;
  // The length byte is clamped to the bytes after it: {50, 'A', 'B', 'C'} reads "ABC".
  const size_t length = std::min<size_t>(field[0], capacity);
  return std::string(field.begin() + 1, field.begin() + 1 + static_cast<std::ptrdiff_t>(length));
}

std::vector<uint8_t> WriteCountedString(std::string_view text, size_t capacity) {
  // A capacity above 255 is refused as well, since the length byte cannot count past 255.
  if (text.size() > capacity || capacity > 255) {
    throw Error(ErrorKind::kInvalid,
                "the text \"" + std::string(text) + "\" does not fit a field of " +
                    std::to_string(capacity) + " characters");
  }
  // The field is zero-filled, so every byte after the text is zero.
  std::vector<uint8_t> bytes(capacity + 1, 0);
  bytes[0] = static_cast<uint8_t>(text.size());
  std::copy(text.begin(), text.end(), bytes.begin() + 1);
  return bytes;
}

}  // namespace corvane
