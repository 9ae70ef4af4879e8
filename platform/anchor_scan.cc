// The anchor scan: memchr where the anchor is rare, and three ways of
// comparing many places at once where it is thick, chosen by what the
// processor has.
#include "platform/anchor_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CORVANE_ANCHOR_SCAN_X86 1
#else
#define CORVANE_ANCHOR_SCAN_X86 0
#endif

namespace corvane {
namespace {

constexpr size_t kKeyFilterBits = 1 << 16;

size_t KeyHash(uint32_t key) { return (key * 2654435761u) >> 16; }

// What one call works with.
struct Scanner {
  const char* start;
  size_t size;
  const AnchorPattern& pattern;
  AnchorScan& scan;
  bool full = false;  // a place was found that there was no room for
};

// Records the place at `k`, whose key is `keyed`. False, and `full` set,
// when there is no room for it.
bool Record(Scanner& s, size_t k, bool keyed) {
  AnchorScan& scan = s.scan;
  const size_t from = k - std::min(k, scan.copyBefore);
  const size_t length = std::min(s.size - k, scan.copyAfter) + (k - from);
  if (scan.found == scan.places.size() || length > scan.copies.size() - scan.copiedBytes) {
    s.full = true;
    return false;
  }
  std::memcpy(scan.copies.data() + scan.copiedBytes, s.start + from, length);
  scan.places[scan.found++] = {k, from, length, scan.copiedBytes, keyed};
  scan.copiedBytes += length;
  return true;
}

// Records the place at `k` when the anchor stands there and the place is
// wanted. False when there is no room for it. Asked of every offset where
// the rare byte or the anchor's ends stand, so it is made part of each loop
// that asks: a call for each made a whole run over 256 MiB of a game's file
// (a kill line in 50) take 33-36 ms on the bench against 29-32.
[[gnu::always_inline]] inline bool Take(Scanner& s, size_t k) {
  const AnchorPattern& p = s.pattern;
  const size_t key_at = k + p.anchor.size();
  bool keyed = !p.keyFilter.empty() && key_at + kAnchorKeySize <= s.size;
  if (keyed) {
    const size_t hash = KeyHash(AnchorKey(s.start + key_at));
    keyed = (p.keyFilter[hash / 64] >> (hash % 64) & 1) != 0;
  }
  if (!keyed && !p.everyPlace) return true;
  if (std::memcmp(s.start + k, p.anchor.data(), p.anchor.size()) != 0) return true;
  return Record(s, k, keyed);
}

// Where the anchor comes thick, each path below compares many offsets a
// turn and stops at the first turn with a hit: an offset where the anchor's
// first and last bytes stand. It returns that turn's first offset and its
// hits (bit i: the offset + i), or, when no turn from `at` up to `stop` has
// one, the offset it stopped at (less than a turn before `stop`) and no
// hits. The bytes it compares must lie within the block. The loops hold no
// call, so that what they compare with stays in the processor's registers.
struct Turn {
  size_t at;
  uint64_t hits;
};

// Portable: eight offsets in one 64-bit word, four words a turn.
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;

uint64_t Broadcast(char c) { return 0x0101010101010101u * static_cast<uint8_t>(c); }

// Eight bytes, the first lowest, whatever the processor's order.
uint64_t Load8(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  if constexpr (std::endian::native == std::endian::big) {
    uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i) swapped |= (word >> (8 * i) & 0xFF) << (8 * (7 - i));
    word = swapped;
  }
  return word;
}

// The top bit of each byte of `word` equal to that of `broadcast`, all other
// bits clear; no byte borrows from its neighbour.
uint64_t EqualBytes(uint64_t word, uint64_t broadcast) {
  const uint64_t x = word ^ broadcast;
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The top bits as one bit per byte, the first byte's lowest.
uint64_t ByteBits(uint64_t tops) { return ((tops >> 7) * 0x0102040810204080u) >> 56; }

Turn HitsPortable(const char* start, size_t at, size_t stop, std::string_view anchor) {
  const uint64_t first = Broadcast(anchor.front());
  const uint64_t last = Broadcast(anchor.back());
  const size_t far = anchor.size() - 1;
  for (; at + 32 <= stop; at += 32) {
    uint64_t hits = 0;
    for (size_t word = 0; word < 4; ++word) {
      const char* const bytes = start + at + 8 * word;
      hits |= ByteBits(EqualBytes(Load8(bytes), first) & EqualBytes(Load8(bytes + far), last))
              << (8 * word);
    }
    if (hits != 0) return {at, hits};
  }
  return {at, 0};
}

#if CORVANE_ANCHOR_SCAN_X86
__attribute__((target("sse2"))) __m128i Load16(const char* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

__attribute__((target("avx2"))) __m256i Load32(const char* bytes) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
}

// SSE2, the x86-64 baseline: sixteen offsets in one comparison, two a turn.
// Against memchr for each Y, it took a whole-file pass over 256 MiB of kill
// lines from 61-66 ms to 46-58 ms.
__attribute__((target("sse2"))) Turn HitsSse2(const char* start, size_t at, size_t stop,
                                              std::string_view anchor) {
  const __m128i first = _mm_set1_epi8(anchor.front());
  const __m128i last = _mm_set1_epi8(anchor.back());
  const size_t far = anchor.size() - 1;
  for (; at + 32 <= stop; at += 32) {
    uint64_t hits = 0;
    for (size_t half = 0; half < 2; ++half) {
      const char* const bytes = start + at + 16 * half;
      const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(Load16(bytes), first),
                                         _mm_cmpeq_epi8(Load16(bytes + far), last));
      hits |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(both))} << (16 * half);
    }
    if (hits != 0) return {at, hits};
  }
  return {at, 0};
}

// AVX2: 32 offsets in one comparison, two a turn. With kSieved, only the
// offsets whose key's byte pattern.sieveByte may be one of the keys' (a
// lookup of all 32 bytes at once in the sieve); the bytes up to
// sieveByte + 32 after the key's start must then lie within the block too.
// In the worst case, every line a kill line, the sieve took a whole-file run
// from 1.0-1.3 plain reads of the file to 0.9-1.06, and two comparisons a
// turn to 0.78-0.89.
template <bool kSieved>
__attribute__((target("avx2"))) Turn HitsAvx2(const char* start, size_t at, size_t stop,
                                              const AnchorPattern& p) {
  const size_t far = p.anchor.size() - 1;
  const size_t sieve_at = p.anchor.size() + p.sieveByte;
  const __m256i first = _mm256_set1_epi8(p.anchor.front());
  const __m256i last = _mm256_set1_epi8(p.anchor.back());
  // A byte passes when the row of its low four bits holds the bit of its
  // high four (those of 0 to 7 and of 8 to 15 share the bits).
  const __m256i rows = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(p.keySieve.data())));
  const __m256i bits = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128,
                                        1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  const __m256i nibble = _mm256_set1_epi8(15);
  for (; at + 64 <= stop; at += 64) {
    uint64_t hits = 0;
#pragma GCC unroll 2
    for (size_t half = 0; half < 2; ++half) {
      const char* const bytes = start + at + 32 * half;
      __m256i both = _mm256_and_si256(_mm256_cmpeq_epi8(Load32(bytes), first),
                                      _mm256_cmpeq_epi8(Load32(bytes + far), last));
      if constexpr (kSieved) {
        const __m256i named = Load32(bytes + sieve_at);
        const __m256i low = _mm256_and_si256(named, nibble);
        const __m256i high = _mm256_and_si256(_mm256_srli_epi16(named, 4), nibble);
        const __m256i passed = _mm256_and_si256(_mm256_shuffle_epi8(rows, low),
                                                _mm256_shuffle_epi8(bits, high));
        both = _mm256_andnot_si256(_mm256_cmpeq_epi8(passed, _mm256_setzero_si256()), both);
      }
      hits |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(both))} << (32 * half);
    }
    if (hits != 0) return {at, hits};
  }
  return {at, 0};
}
#endif

AnchorScanPath FastestPath() {
#if CORVANE_ANCHOR_SCAN_X86
  __builtin_cpu_init();
#endif
  for (const AnchorScanPath path : {AnchorScanPath::kAvx2, AnchorScanPath::kSse2}) {
    if (CanTakeAnchorScanPath(path)) return path;
  }
  return AnchorScanPath::kPortable;
}

// Asked once, before any scan can run.
AnchorScanPath g_path = FastestPath();

// Takes the places of the turns `hits` finds from `at` up to `stop`, a
// turn being `turn` offsets; returns the offset it stopped at, as the paths
// do, or the place there was no room for.
template <typename Hits>
size_t TakeTurns(Scanner& s, size_t at, size_t stop, size_t turn, Hits hits) {
  for (;;) {
    const Turn found = hits(at, stop);
    if (found.hits == 0) return found.at;
    for (uint64_t left = found.hits; left != 0; left &= left - 1) {
      const size_t k = found.at + static_cast<size_t>(std::countr_zero(left));
      if (!Take(s, k)) return k;
    }
    at = found.at + turn;
  }
}

// The thick stretch from `at` to `stop`, on the path taken.
size_t TakeThick(Scanner& s, size_t at, size_t stop) {
  const AnchorPattern& p = s.pattern;
  const char* const start = s.start;
#if CORVANE_ANCHOR_SCAN_X86
  if (g_path == AnchorScanPath::kAvx2) {
    // Only the keys' places matter when every place need not be given.
    const size_t sieve_at = p.anchor.size() + p.sieveByte;
    if (!p.everyPlace && !p.keyFilter.empty() && s.size > sieve_at) {
      return TakeTurns(s, at, std::min(stop, s.size - sieve_at), 64, [&](size_t from, size_t to) {
        return HitsAvx2<true>(start, from, to, p);
      });
    }
    return TakeTurns(s, at, stop, 64, [&](size_t from, size_t to) {
      return HitsAvx2<false>(start, from, to, p);
    });
  }
  if (g_path == AnchorScanPath::kSse2) {
    return TakeTurns(s, at, stop, 32, [&](size_t from, size_t to) {
      return HitsSse2(start, from, to, p.anchor);
    });
  }
#endif
  return TakeTurns(s, at, stop, 32, [&](size_t from, size_t to) {
    return HitsPortable(start, from, to, p.anchor);
  });
}

}  // namespace

uint32_t AnchorKey(const char* bytes) {
  uint32_t key;
  std::memcpy(&key, bytes, kAnchorKeySize);
  return key;
}

void AddAnchorKey(AnchorPattern& pattern, const char* key) {
  const size_t hash = KeyHash(AnchorKey(key));
  pattern.keyFilter.resize(kKeyFilterBits / 64);
  pattern.keyFilter[hash / 64] |= uint64_t{1} << (hash % 64);
  const auto sieved = static_cast<uint8_t>(key[pattern.sieveByte]);
  pattern.keySieve[sieved % 16] |= static_cast<uint8_t>(1 << (sieved / 16 % 8));
}

void ScanForAnchors(std::string_view block, AnchorScan& scan) noexcept {
  const AnchorPattern& p = *scan.pattern;
  Scanner s{block.data(), block.size(), p, scan};
  scan.found = 0;
  scan.copiedBytes = 0;
  scan.done = false;
  // (An empty block or buffer may have no address at all.)
  if (const size_t head = std::min(scan.head.size(), block.size()); head > 0) {
    std::memcpy(scan.head.data(), block.data(), head);
  }
  if (const size_t tail = std::min(scan.tail.size(), block.size()); tail > 0) {
    std::memcpy(scan.tail.data(), block.data() + block.size() - tail, tail);
  }
  // Anchors may start at the offsets up to `end`.
  const size_t end = block.size() >= p.anchor.size() ? block.size() - p.anchor.size() + 1 : 0;
  // Where the rare byte is rare, memchr skips to the next one fastest; where
  // it comes thick (every line a kill line), each call costs more than
  // looking at 32 offsets at a time, so a stretch thick with them is looked
  // at so.
  constexpr size_t kProbe = 4096, kThick = kProbe / 64, kThickStretch = 64 << 10;
  size_t at = scan.from;
  while (at < end) {
    const size_t probe_end = std::min(end, at + kProbe);
    size_t found = 0;
    while (at < probe_end) {
      const void* rare =
          std::memchr(s.start + at + p.rareByte, p.anchor[p.rareByte], probe_end - at);
      if (rare == nullptr) {
        at = probe_end;
        break;
      }
      const size_t k = static_cast<size_t>(static_cast<const char*>(rare) - s.start) - p.rareByte;
      if (!Take(s, k)) {
        scan.from = k;
        return;
      }
      at = k + 1;
      ++found;
    }
    if (found < kThick) continue;
    at = TakeThick(s, at, std::min(end, at + kThickStretch));
    if (s.full) {
      scan.from = at;
      return;
    }
  }
  scan.from = at;
  scan.done = true;
}

bool CanTakeAnchorScanPath(AnchorScanPath path) {
  switch (path) {
    case AnchorScanPath::kPortable:
      return true;
    case AnchorScanPath::kSse2:
#if CORVANE_ANCHOR_SCAN_X86
      return __builtin_cpu_supports("sse2") != 0;
#else
      return false;
#endif
    case AnchorScanPath::kAvx2:
#if CORVANE_ANCHOR_SCAN_X86
      return __builtin_cpu_supports("avx2") != 0;
#else
      return false;
#endif
  }
  return false;
}

AnchorScanPath TakeAnchorScanPath(AnchorScanPath path) {
  const AnchorScanPath before = g_path;
  if (CanTakeAnchorScanPath(path)) g_path = path;
  return before;
}

}  // namespace corvane
