// The generator's source of chance.
#include "platform/random.h"

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
#include <random>

namespace corvane {
namespace {

uint64_t SplitMix64(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// The bits of a reading; +0.0 and -0.0 are one reading.
uint64_t Bits(double value) { return std::bit_cast<uint64_t>(value == 0 ? 0.0 : value); }

class MixedRandom : public Random {
 public:
  MixedRandom() { Seed({}); }
  void Seed(const SeedParts& parts) override {
    const LocalTime& now = parts.now;
    const uint64_t date = (static_cast<uint64_t>(now.year) * 100 + static_cast<uint64_t>(now.month)) * 100 +
                          static_cast<uint64_t>(now.day);
    uint64_t seed = 0;
    for (uint64_t part : {Bits(parts.clock), date, Bits(now.seconds_since_midnight), parts.entropy}) {
      seed = SplitMix64(seed ^ part);
    }
    engine_.seed(seed);
  }
  double Next() override {
    return static_cast<double>(engine_() >> 11) * 0x1.0p-53;  // 53 random bits
  }
  uint64_t Entropy() override {
    try {
      std::random_device device;
      return (static_cast<uint64_t>(device()) << 32) ^ device();
    } catch (const std::exception&) {
      // No entropy source: the finest clock this process has, which it
      // cannot foresee either.
      return SplitMix64(static_cast<uint64_t>(
          std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    }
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
