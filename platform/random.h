// The random seam: uniform numbers in [0, 1), reseeded from the clock where
// the generator run says.
#ifndef CORVANE_PLATFORM_RANDOM_H_
#define CORVANE_PLATFORM_RANDOM_H_

#include <memory>

namespace corvane {

class Random {
 public:
  virtual ~Random() = default;
  // Starts a new stream. The seed is a clock reading, possibly with a fraction.
  virtual void Seed(double seed) = 0;
  // The next uniform number r, 0 <= r < 1.
  virtual double Next() = 0;
};

// floor(k * r) + c with a fresh r: the form of every draw of the generator.
int Draw(Random& random, double k, int c);

// A 64-bit Mersenne Twister whose seed is mixed first, so that nearby seeds
// (clock readings a second apart) start unrelated streams.
std::unique_ptr<Random> NewMixedRandom();

}  // namespace corvane

#endif  // CORVANE_PLATFORM_RANDOM_H_
