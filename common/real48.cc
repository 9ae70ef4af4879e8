// The conversions follow the game's own arithmetic step by step, so that
// credits written here read back in the game exactly as it would have stored
// them: the fraction is truncated, never rounded.
#include "common/real48.h"

#include <cmath>

namespace corvane {

Real48 EncodeReal48(double x) {
  Real48 bytes{};
  const double magnitude = std::fabs(x);
  if (x == 0 || std::isnan(x)) return bytes;
  // frexp gives the exact exponent, also for exact powers of two, where
  // log2 computed in floating point might land on either side.
  int exponent2;
  std::frexp(magnitude, &exponent2);  // magnitude = m * 2^exponent2, m in [0.5, 1)
  const int e = exponent2 - 1 + 129;
  if (e < 1) return bytes;
  bytes[0] = static_cast<uint8_t>(e);
  double m = std::ldexp(magnitude, -(e - 129)) * 128 - 128;  // in [0, 128)
  double b = std::floor(m);
  bytes[5] = static_cast<uint8_t>(b);
  for (int k = 4; k >= 1; --k) {
    m = (m - b) * 256;
    b = std::floor(m);
    bytes[k] = static_cast<uint8_t>(b);
  }
  if (x < 0) bytes[5] |= 0x80;
  return bytes;
}

double DecodeReal48(const Real48& bytes) {
  bool all_zero = true;
  for (uint8_t b : bytes) all_zero = all_zero && b == 0;
  if (all_zero) return 0;
  double f = (bytes[5] & 0x7F) / 128.0;
  double w = 1.0 / 128;
  for (int k = 4; k >= 1; --k) {
    w /= 256;
    f += bytes[k] * w;
  }
  const double value = std::ldexp(f + 1, bytes[0] - 129);
  return (bytes[5] & 0x80) ? -value : value;
}

}  // namespace corvane
