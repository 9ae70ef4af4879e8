// The random seam: uniform numbers in [0, 1), reseeded from the clock where
// the generator run says, and entropy the process cannot predict.
#ifndef CORVANE_PLATFORM_RANDOM_H_
#define CORVANE_PLATFORM_RANDOM_H_

#include <cstdint>
#include <memory>

#include "platform/clock.h"

namespace corvane {

// What a stream starts from: a reading of the clock in the form the seeding
// point uses it (floor(T - 32767), or T itself), the date and time of that
// reading, and entropy. All of it is mixed into the seed, so that runs at
// the same second of different days, or at the same instant, draw
// differently.
struct SeedParts {
  double clock = 0;
  LocalTime now;
  uint64_t entropy = 0;
};

class Random {
 public:
  virtual ~Random() = default;
  // Starts a new stream from all of `parts`.
  virtual void Seed(const SeedParts& parts) = 0;
  // The next uniform number r, 0 <= r < 1.
  virtual double Next() = 0;
  // 64 bits the process cannot predict (the system's entropy source).
  virtual uint64_t Entropy() = 0;
};

// floor(k * r) + c with a fresh r: the form of every draw of the generator.
int Draw(Random& random, double k, int c);

// A 64-bit Mersenne Twister whose seed parts are mixed first, so that nearby
// seeds (clock readings a second apart) start unrelated streams; its entropy
// comes from the system (std::random_device).
std::unique_ptr<Random> NewMixedRandom();

}  // namespace corvane

#endif  // CORVANE_PLATFORM_RANDOM_H_
