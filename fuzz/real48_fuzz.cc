// The game's 6-byte reals: any stored value decodes to a finite number that
// encodes back to the same bytes (those of the exponent 0 to zero bytes); any double in range encodes by truncating
// its fraction to 39 bits, and whole numbers below 2^39 come back exactly.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/real48.h"
#include "fuzz/cases.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvane;
  using fuzz::Check;
  fuzz::FuzzReader reader(data, size);
  const auto c = fuzz::ReadCase<fuzz::Real48Case>(reader);

  Real48 stored;
  std::memcpy(stored.data(), c.stored.data(), stored.size());
  const double decoded = DecodeReal48(stored);
  Check(std::isfinite(decoded));
  if (stored[0] == 0) {
    // Below 2^-128 (or six zero bytes): too small to encode again.
    Check(std::fabs(decoded) < std::ldexp(1.0, -128));
    Check(EncodeReal48(decoded) == Real48{});
  } else {
    Check(EncodeReal48(decoded) == stored);
  }

  double x;
  std::memcpy(&x, c.number.data(), sizeof x);
  if (!std::isfinite(x) || std::fabs(x) >= std::ldexp(1.0, 127)) return 0;
  const Real48 encoded = EncodeReal48(x);
  const double back = DecodeReal48(encoded);
  Check(EncodeReal48(back) == encoded);
  Check(std::fabs(back) <= std::fabs(x));
  Check(back == 0 || std::signbit(back) == std::signbit(x));
  if (std::fabs(x) < std::ldexp(1.0, -128)) {
    Check(back == 0);
  } else {
    // Truncated: less than one unit of the 39-bit fraction below x.
    Check(std::fabs(x) - std::fabs(back) < std::ldexp(std::fabs(x), -39));
  }
  if (x == std::trunc(x) && std::fabs(x) < std::ldexp(1.0, 39)) Check(back == x);
  return 0;
}
