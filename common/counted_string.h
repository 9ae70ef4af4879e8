// The game's counted strings: a length byte followed by a field of a fixed
// number of character bytes, of which the first `length` are the text.
#ifndef CORVANE_COMMON_COUNTED_STRING_H_
#define CORVANE_COMMON_COUNTED_STRING_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Reads a counted string whose field holds capacity characters: `field` is the
// capacity + 1 bytes. A length byte above the capacity reads all characters.
std::string ReadCountedString(std::span<const uint8_t> field);

// The capacity + 1 bytes of text as a counted string: the length byte, the
// characters, zero bytes to the end of the field. Throws Error (kInvalid) when
// the text is longer than the capacity.
std::vector<uint8_t> WriteCountedString(std::string_view text, size_t capacity);

}  // namespace corvane

#endif  // CORVANE_COMMON_COUNTED_STRING_H_
