// The seams as the fuzz targets drive them: a clock standing at a chosen
// time, random numbers drawn from the fuzzer's input, keys from a byte
// string, and a silent tone.
#ifndef CORVANE_FUZZ_FUZZ_PLATFORM_H_
#define CORVANE_FUZZ_FUZZ_PLATFORM_H_

#include <cstdint>
#include <optional>

#include "fuzz/fuzz_input.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/tone.h"

namespace corvane::fuzz {

// A time the system clock can show: a four-digit year, days 1 to 31 of any
// month, a leap second.
template <class IO>
void DescribeTime(IO& io, LocalTime& t) {
  uint16_t fraction = 0;
  if constexpr (!IO::kReading) {
    fraction = static_cast<uint16_t>(
        (t.seconds_since_midnight - (t.hour * 3600 + t.minute * 60 + t.second)) * 65536);
  }
  io.Integer(t.year, 1000, 9999);
  io.Integer(t.month, 1, 12);
  io.Integer(t.day, 1, 31);
  io.Integer(t.hour, 0, 23);
  io.Integer(t.minute, 0, 59);
  io.Integer(t.second, 0, 60);
  io.Integer(fraction, uint16_t{0}, uint16_t{65535});
  t.seconds_since_midnight = t.hour * 3600.0 + t.minute * 60.0 + t.second + fraction / 65536.0;
}

class StandingClock : public Clock {
 public:
  explicit StandingClock(LocalTime now) : now_(now) {}
  LocalTime Now() override { return now_; }
  void Sleep(double) override {}

 private:
  LocalTime now_;
};

class InputRandom : public Random {
 public:
  explicit InputRandom(FuzzReader& input) : input_(input) {}
  void Seed(const SeedParts&) override {}
  uint64_t Entropy() override { return 0; }
  double Next() override { return input_.Fraction(); }

 private:
  FuzzReader& input_;
};

class KeyStream : public Keyboard {
 public:
  explicit KeyStream(const Bytes& keys) : keys_(keys) {}
  std::optional<uint8_t> ReadKey() override {
    if (next_ == keys_.size()) return std::nullopt;
    return keys_[next_++];
  }

 private:
  const Bytes& keys_;
  size_t next_ = 0;
};

class SilentTone : public Tone {
 public:
  void Play(int, int) override {}
};

}  // namespace corvane::fuzz

#endif  // CORVANE_FUZZ_FUZZ_PLATFORM_H_
