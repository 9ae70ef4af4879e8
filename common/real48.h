// The game's 6-byte real number: byte 0 the exponent biased by 129, bytes 1 to
// 4 and the low 7 bits of byte 5 a 39-bit fraction (least significant byte
// first), bit 7 of byte 5 the sign. The game keeps a player's credits in it.
#ifndef CORVANE_COMMON_REAL48_H_
#define CORVANE_COMMON_REAL48_H_

#include <array>
#include <cstdint>

namespace corvane {

constexpr int kReal48Size = 6;
using Real48 = std::array<uint8_t, kReal48Size>;

// Encodes x, truncating the fraction to 39 bits. Values whose magnitude is
// below 2^-128 encode as 0; x must be below 2^127 in magnitude (credits are
// whole numbers below 2^31).
Real48 EncodeReal48(double x);

// Six zero bytes decode as 0.
double DecodeReal48(const Real48& bytes);

}  // namespace corvane

#endif  // CORVANE_COMMON_REAL48_H_
