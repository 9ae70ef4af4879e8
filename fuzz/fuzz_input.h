// How a fuzzer's input is split into the parts of a case, and how a seed is
// written so that it splits back into the case it was made from. A case is
// described once, by a function template over either direction:
//
//   template <class IO> void Describe(IO& io, Case& c) {
//     io.Integer(c.year, 1000, 9999);
//     io.Bytes(c.record, 60);
//   }
//
// FuzzReader fills the case from the input, SeedWriter encodes it. Integers
// come from the end of the input and byte strings from its front, the way
// FuzzedDataProvider takes them; what the run draws later (random numbers)
// comes from what is left.
#ifndef CORVANE_FUZZ_FUZZ_INPUT_H_
#define CORVANE_FUZZ_FUZZ_INPUT_H_

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <type_traits>
#include <vector>

namespace corvane::fuzz {

using Bytes = std::vector<uint8_t>;

class FuzzReader {
 public:
  static constexpr bool kReading = true;
  FuzzReader(const uint8_t* data, size_t size) : provider_(data, size) {}

  template <class T>
  void Integer(T& value, T lo, T hi) {
    value = provider_.ConsumeIntegralInRange<T>(lo, hi);
  }
  void Bool(bool& value) { value = provider_.ConsumeBool(); }
  // n bytes, or fewer when the input runs out.
  void Bytes(fuzz::Bytes& value, size_t n) { value = provider_.ConsumeBytes<uint8_t>(n); }
  void RemainingBytes(fuzz::Bytes& value) {
    value = provider_.ConsumeRemainingBytes<uint8_t>();
  }
  // A uniform number in [0, 1); 0 once the input is used up.
  double Fraction() { return provider_.ConsumeIntegral<uint32_t>() / 4294967296.0; }

 private:
  FuzzedDataProvider provider_;
};

class SeedWriter {
 public:
  static constexpr bool kReading = false;

  template <class T>
  void Integer(T& value, T lo, T hi) {
    if (value < lo || value > hi) std::abort();
    // FuzzedDataProvider reads as many bytes as the range needs, most
    // significant first, from the end of the input backwards.
    using U = std::make_unsigned_t<T>;
    const uint64_t range = static_cast<U>(static_cast<U>(hi) - static_cast<U>(lo));
    const uint64_t v = static_cast<U>(static_cast<U>(value) - static_cast<U>(lo));
    int count = 0;
    for (size_t shift = 0; shift < sizeof(T) * 8 && (range >> shift) > 0; shift += 8) ++count;
    for (int i = count - 1; i >= 0; --i) back_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Bool(bool& value) {
    uint8_t byte = value ? 1 : 0;
    Integer<uint8_t>(byte, 0, 255);
  }
  void Bytes(fuzz::Bytes& value, size_t n) {
    if (value.size() != n) std::abort();
    front_.insert(front_.end(), value.begin(), value.end());
  }
  void RemainingBytes(fuzz::Bytes& value) { Bytes(value, value.size()); }
  // Records a draw the run will make.
  void Fraction(uint32_t draw) { Integer<uint32_t>(draw, 0, UINT32_MAX); }

  // The input: the byte strings in order, then the integers backwards.
  fuzz::Bytes Finish() const {
    fuzz::Bytes input = front_;
    input.insert(input.end(), back_.rbegin(), back_.rend());
    return input;
  }

 private:
  fuzz::Bytes front_;
  fuzz::Bytes back_;  // in the order they are read
};

// A property a target checks: when it fails, the run aborts and the fuzzer
// keeps the input as a finding.
inline void Check(bool condition) {
  if (!condition) std::abort();
}

// Bounds of a file described sparsely.
constexpr uint8_t kMaxPatches = 64;
constexpr uint16_t kMaxPatchSize = 4096;

// A file that may be missing, of any length up to max_length: zero bytes but
// for up to 64 patches at chosen offsets, so that a short input can describe
// a large game file whose few fields matter.
template <class IO>
void SparseFile(IO& io, std::optional<fuzz::Bytes>& file, uint32_t max_length) {
  bool present = file.has_value();
  io.Bool(present);
  if (!present) {
    file.reset();
    return;
  }
  uint32_t length = 0;
  uint8_t count = 0;
  struct Patch {
    uint32_t offset;
    fuzz::Bytes bytes;
  };
  std::vector<Patch> patches;
  if constexpr (!IO::kReading) {
    // Runs of non-zero bytes, joined across short gaps of zeros.
    const fuzz::Bytes& bytes = *file;
    length = static_cast<uint32_t>(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
      if (bytes[i] == 0) {
        ++i;
        continue;
      }
      size_t end = i + 1, last = i;
      while (end < bytes.size() && end - i < kMaxPatchSize && end - last <= 16) {
        if (bytes[end] != 0) last = end;
        ++end;
      }
      patches.push_back({static_cast<uint32_t>(i),
                         fuzz::Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(last + 1))});
      i = last + 1;
    }
    if (patches.size() > kMaxPatches) std::abort();
    count = static_cast<uint8_t>(patches.size());
  }
  io.Integer(length, uint32_t{0}, max_length);
  io.Integer(count, uint8_t{0}, kMaxPatches);
  patches.resize(count);
  for (Patch& patch : patches) {
    uint16_t size = static_cast<uint16_t>(patch.bytes.size());
    io.Integer(patch.offset, uint32_t{0}, length);
    io.Integer(size, uint16_t{0}, kMaxPatchSize);
    io.Bytes(patch.bytes, size);
  }
  if constexpr (IO::kReading) {
    file = fuzz::Bytes(length, 0);
    for (const Patch& patch : patches) {
      for (size_t k = 0; k < patch.bytes.size() && patch.offset + k < length; ++k) {
        (*file)[patch.offset + k] = patch.bytes[k];
      }
    }
  }
}

}  // namespace corvane::fuzz

#endif  // CORVANE_FUZZ_FUZZ_INPUT_H_
