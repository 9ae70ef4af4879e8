// Finding every place where a fixed run of bytes, the anchor, stands in a
// block of bytes, fast: the C library's memchr for the anchor's rarest byte
// where that byte is rare, and where it comes thick a comparison of many
// places at once, with AVX2 where the processor has it, else SSE2 (the
// x86-64 baseline), else in portable C++. The places can be sieved by the
// bytes that follow the anchor, its key.
//
// A scan is a plain function over plain bytes: it allocates nothing, calls
// nothing back and leaves nothing to destroy, and writes only into the
// buffers it is given. So a scan of a file's mapping can be stopped at any
// point (the SIGBUS of a file shortened under it) and simply not trusted.
#ifndef CORVANE_PLATFORM_ANCHOR_SCAN_H_
#define CORVANE_PLATFORM_ANCHOR_SCAN_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace corvane {

// The bytes right after the anchor that make a place's key.
inline constexpr size_t kAnchorKeySize = 4;

// What a scan looks for. Made before the scans, which only read it.
struct AnchorPattern {
  std::string_view anchor;  // at least 2 bytes, kept alive by the caller
  size_t rareByte = 0;      // the index of the anchor's byte that is rarest
  // Which byte of a key the AVX2 comparison sieves the places by: the one
  // whose values tell the keys apart best.
  size_t sieveByte = 0;
  // Whether the places whose key is none of the keys added are given too.
  bool everyPlace = false;

  // The keys added, as a filter of their hashes and a sieve of their byte
  // `sieveByte`; both may let through a key not added, never the reverse.
  std::vector<uint64_t> keyFilter;  // empty: no key added
  std::array<uint8_t, 16> keySieve{};
};

// The key whose kAnchorKeySize bytes `bytes` points at; the same bytes make
// the same key on every processor.
uint32_t AnchorKey(const char* bytes);

// Adds the key whose kAnchorKeySize bytes `key` points at.
void AddAnchorKey(AnchorPattern& pattern, const char* key);

// One place found, with a copy of the bytes around it.
struct AnchorPlace {
  size_t at;          // where the anchor starts in the block
  size_t copyFrom;    // where in the block its copy starts
  size_t copyLength;  // how many bytes were copied
  size_t copied;      // where in AnchorScan::copies the copy stands
  bool keyed;         // whether its key may be one of the pattern's
};

// One scan of a block, resumable: a call finds places from `from` on until
// the block ends or `places` or `copies` is full, and the next call goes on
// from where it stopped.
struct AnchorScan {
  const AnchorPattern* pattern = nullptr;
  size_t from = 0;  // the first offset an anchor may start at; moved on by each call
  // How many bytes to copy around each place: before the anchor's first
  // byte, and from it on (both cut off by the ends of the block).
  size_t copyBefore = 0;
  size_t copyAfter = 0;
  std::span<AnchorPlace> places;  // room for the places; at least one
  std::span<char> copies;         // room for at least one copy
  // Filled at each call with as many of the block's first and last bytes as
  // they hold (all of them when the block is shorter).
  std::span<char> head;
  std::span<char> tail;

  // What the last call found: the first `found` places, their copies in the
  // first `copiedBytes` bytes of `copies`, in the order of the block.
  size_t found = 0;
  size_t copiedBytes = 0;
  bool done = false;  // the block was scanned to its end
};

// Scans `block` as `scan` says. The places given are those from scan.from
// on where the anchor stands whole and its key may be one of the keys added
// (a key that does not lie whole within the block is none), and with
// everyPlace all the others where it stands.
void ScanForAnchors(std::string_view block, AnchorScan& scan) noexcept;

// The ways the places are compared where the anchor comes thick; each gives
// the same places.
enum class AnchorScanPath : uint8_t { kPortable, kSse2, kAvx2 };

// Whether this processor can take `path`.
bool CanTakeAnchorScanPath(AnchorScanPath path);

// For tests: every scan from now on takes `path`, when this processor can
// take it. Returns the path taken before, the fastest at the start.
AnchorScanPath TakeAnchorScanPath(AnchorScanPath path);

}  // namespace corvane

#endif  // CORVANE_PLATFORM_ANCHOR_SCAN_H_
