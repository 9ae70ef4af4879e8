// Little-endian encoding of fixed-width integers into byte arrays, the way the
// game's files store them. Every file layout is built from these; records are
// never cast onto file bytes.
#ifndef CORVANE_COMMON_CODING_H_
#define CORVANE_COMMON_CODING_H_

#include <cstdint>
#include <vector>

namespace corvane {

inline void PutInt16(uint8_t* p, int16_t value) {
  const uint16_t v = static_cast<uint16_t>(value);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

inline int16_t GetInt16(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0]) |
                              static_cast<uint16_t>(p[1]) << 8);
}

inline void PutInt32(uint8_t* p, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

inline int32_t GetInt32(const uint8_t* p) {
  return static_cast<int32_t>(
      static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
      static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Unsigned integers of `Width` bytes (1 to 8), for our own files' lengths and
// offsets.
template <int Width>
inline void PutFixed(uint8_t* p, uint64_t value) {
  static_assert(Width >= 1 && Width <= 8);
  for (int i = 0; i < Width; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

template <int Width>
inline uint64_t GetFixed(const uint8_t* p) {
  static_assert(Width >= 1 && Width <= 8);
  uint64_t value = 0;
  for (int i = 0; i < Width; ++i) value |= uint64_t{p[i]} << (8 * i);
  return value;
}

// Appends `value` as `Width` bytes to `out`, for layouts written front to
// back.
template <int Width>
inline void AppendFixed(std::vector<uint8_t>& out, uint64_t value) {
  const size_t at = out.size();
  out.resize(at + Width);
  PutFixed<Width>(&out[at], value);
}

}  // namespace corvane

#endif  // CORVANE_COMMON_CODING_H_
