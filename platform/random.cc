// The generator's source of chance.
#include "platform/random.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

namespace corvane {
namespace {

uint64_t SplitMix64(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

class MixedRandom : public Random {
 public:
  MixedRandom() { Seed(0); }
  void Seed(double seed) override {
    // +0.0 and -0.0 are one seed; every other value seeds by its bit pattern.
    if (seed == 0) seed = 0;
    engine_.seed(SplitMix64(std::bit_cast<uint64_t>(seed)));
  }
  double Next() override {
    return static_cast<double>(engine_() >> 11) * 0x1.0p-53;  // 53 random bits
  }

 private:
  std::mt19937_64 engine_;
};

}  // namespace

int Draw(Random& random, double k, int c) {
  return static_cast<int>(std::floor(k * random.Next())) + c;
}

std::unique_ptr<Random> NewMixedRandom() { return std::make_unique<MixedRandom>(); }

}  // namespace corvane
