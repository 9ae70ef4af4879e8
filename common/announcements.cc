// Searching and extending the announcement file.
//
// A search text never holds CR or LF, so it occurs within a line exactly
// where it occurs in the file's bytes: the searches run over large blocks of
// bytes, each block overlapping the one before, so that lines of any length
// are searched in bounded memory.
#include "common/announcements.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

#include "platform/byte_search.h"
#include "platform/error.h"

namespace corvane {
namespace {

// Every line of destruction the game writes holds this; the Y is rare in the
// game's lines outside it, so the pass looks for the Y first.
constexpr std::string_view kAnchor = "DESTROYED ~";
constexpr size_t kAnchorY = 6;
static_assert(kAnchor[kAnchorY] == 'Y');
// The bytes after the anchor that sort the pass's searches.
constexpr size_t kKeySize = 4;
// The byte of the key a sieve looks at first: in the game's lines the first
// letter of a name, after the digit of a colour.
constexpr size_t kSieveAt = kAnchor.size() + 1;
constexpr size_t kKeyFilterBits = 1 << 16;
// The least of the first and last bytes of what a pass read that are kept to
// tell a replaced file.
constexpr size_t kWitnessSize = 64;

bool HoldsLineEnd(std::string_view bytes) {
  return bytes.find_first_of("\r\n") != std::string_view::npos;
}

bool NameStandsBefore(std::string_view before, std::string_view name) {
  return !HoldsLineEnd(name) && before.ends_with(name);
}

// The file opened for reading, or nullptr when it is missing. Opened by its
// name straight away: a file system finds a name in its directory at every
// call, and a pass opens the file for every answer.
std::unique_ptr<File> OpenForSearch(FileSystem& files) {
  try {
    return files.OpenForSearch(kAnnouncementFileName);
  } catch (const Error& e) {
    if (e.kind() == ErrorKind::kNotFound) return nullptr;
    throw;
  }
}

size_t ReadAt(File& file, uint64_t offset, char* out, size_t size) {
  return file.Read(offset, std::span(reinterpret_cast<uint8_t*>(out), size));
}

// Where a search of a file of `size` bytes starts.
uint64_t SearchStart(uint64_t from, uint64_t size) { return from <= size ? from : 0; }

// The same bytes make the same key on every processor, whatever its order.
uint32_t Key(const char* bytes) {
  uint32_t key;
  std::memcpy(&key, bytes, kKeySize);
  return key;
}

size_t KeyHash(uint32_t key) { return (key * 2654435761u) >> 16; }

}  // namespace

bool FindAnnouncement(FileSystem& files, std::string_view text, size_t context,
                      const std::function<bool(std::string_view before)>& found,
                      size_t block_size, uint64_t from) {
  if (text.empty() || HoldsLineEnd(text)) return false;
  std::unique_ptr<File> file = OpenForSearch(files);
  if (file == nullptr) return false;
  const uint64_t size = file->Size();
  from = SearchStart(from, size);
  // Each block is read behind the last bytes of the one before: the text's
  // length minus one, so that a text across the boundary is found, and the
  // context of the places not yet searched.
  const size_t carry = text.size() - 1 + context;
  std::vector<char> buffer(carry + std::max(block_size, text.size()));
  uint64_t base = from - std::min<uint64_t>(from, context);  // the offset of buffer[0]
  uint64_t next = from;  // the first offset where the text may yet start
  size_t kept = 0;       // bytes carried over from the block before
  bool stopped = false;
  while (!stopped && base + kept < size) {
    const size_t want = static_cast<size_t>(
        std::min<uint64_t>(buffer.size() - kept, size - (base + kept)));
    const size_t got = ReadAt(*file, base + kept, buffer.data() + kept, want);
    if (got == 0) break;
    const size_t end = kept + got;
    const std::string_view bytes(buffer.data(), end);
    for (size_t at = static_cast<size_t>(next - base); at + text.size() <= end;) {
      const size_t hit = FindBytes(bytes.substr(at), text);
      if (hit == std::string_view::npos) break;
      const size_t where = at + hit;
      const size_t first = where > context ? where - context : 0;
      if (found(bytes.substr(first, where - first))) {
        stopped = true;
        break;
      }
      at = where + 1;
    }
    if (end >= text.size()) next = std::max(next, base + end - text.size() + 1);
    const size_t keep = std::min(carry, end);
    std::memmove(buffer.data(), buffer.data() + end - keep, keep);
    base += end - keep;
    kept = keep;
  }
  file->Close();
  return stopped;
}

uint64_t AnnouncementFileLength(FileSystem& files) {
  std::unique_ptr<File> file = OpenForSearch(files);
  if (file == nullptr) return 0;
  const uint64_t size = file->Size();
  file->Close();
  return size;
}

void AppendAnnouncement(FileSystem& files, const std::vector<std::string>& lines,
                        std::string_view create_as) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  std::unique_ptr<File> file = files.OpenOrCreate(create_as);
  file->Append(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  file->Close();
}

AnnouncementPass::Search* AnnouncementPass::Added(std::string_view text,
                                                   const std::vector<std::string>& names) {
  for (Search& search : searches_) {
    if (search.text == text && search.names == names) return &search;
  }
  return nullptr;
}

void AnnouncementPass::Add(std::string_view text, const std::vector<std::string>& names,
                           uint64_t from) {
  const size_t anchor_at = text.find(kAnchor);
  if (anchor_at == std::string_view::npos || HoldsLineEnd(text) || names.empty()) return;
  if (from < lowest_from_) {
    lowest_from_ = from;
    if (reading_) Restart();
  }
  if (Added(text, names) != nullptr) return;
  const size_t index = searches_.size();
  searches_.push_back({std::string(text), names, anchor_at, std::vector<uint64_t>(names.size())});
  size_t longest_name = 0;
  for (const std::string& name : names) longest_name = std::max(longest_name, name.size());
  carry_ = std::max({carry_, longest_name + text.size() - 1, kWitnessSize});
  const size_t key_at = anchor_at + kAnchor.size();
  if (text.size() >= key_at + kKeySize) {
    const uint32_t key = Key(text.data() + key_at);
    keyed_.insert(std::upper_bound(keyed_.begin(), keyed_.end(), std::pair(key, index)),
                  std::pair(key, index));
    key_filter_.resize(kKeyFilterBits / 64);
    key_filter_[KeyHash(key) / 64] |= uint64_t{1} << (KeyHash(key) % 64);
    const auto sieved = static_cast<uint8_t>(text[anchor_at + kSieveAt]);
    sieve_[sieved % 16] |= static_cast<uint8_t>(1 << (sieved / 16 % 8));
  } else {
    unkeyed_.push_back(index);
  }
  // A reading begun without this search must begin again.
  if (reading_) Restart();
}

void AnnouncementPass::Restart() {
  for (Search& search : searches_) search.last.assign(search.names.size(), 0);
  reading_ = false;
  begin_ = first_ = read_ = 0;
  head_.clear();
  tail_.clear();
}

void AnnouncementPass::CatchUp(FileSystem& files) {
  std::unique_ptr<File> file = OpenForSearch(files);
  if (file == nullptr) {
    Restart();
    return;
  }
  // A file shortened while it was looked at in place is read again from the
  // start, by reading blocks.
  if (!ReadOn(*file, true)) {
    Restart();
    ReadOn(*file, false);
  }
  file->Close();
}

// Scans what was appended to the file since the last time; false when the
// file was shortened while it was looked at in place.
bool AnnouncementPass::ReadOn(File& file, bool in_place) {
  const uint64_t size = file.Size();
  if (reading_) {
    // What was read must still stand where it stood: its first bytes, and its
    // last ones, which are scanned again ahead of the new bytes.
    bool same = size >= read_;
    std::string bytes(std::max(head_.size(), tail_.size()), '\0');
    if (same) {
      const size_t got = ReadAt(file, first_, bytes.data(), head_.size());
      same = std::string_view(bytes.data(), got) == head_;
    }
    if (same) {
      const size_t got = ReadAt(file, read_ - tail_.size(), bytes.data(), tail_.size());
      same = std::string_view(bytes.data(), got) == tail_;
    }
    if (!same) Restart();
  }
  if (!reading_) {
    // The places before the lowest `from` need not be read, but the names
    // that may stand before the first places counted must.
    reading_ = true;
    begin_ = SearchStart(lowest_from_, size);
    first_ = read_ = begin_ - std::min<uint64_t>(begin_, carry_);
  }
  std::vector<char> buffer;  // the blocks read, behind the bytes kept
  // The first and last bytes of each block, copied while it is scanned.
  std::vector<char> witness(2 * std::max(carry_, kWitnessSize));
  while (read_ < size) {
    // Each block is scanned behind the last `carry_` bytes of the one before,
    // so that every place and the names before it lie whole in one block.
    const uint64_t base = read_ - std::min<uint64_t>(carry_, read_ - first_);
    const size_t behind = static_cast<size_t>(read_ - base);
    size_t length = 0;  // of the block scanned, from base
    size_t head = 0, tail = 0;
    const auto scan = [&](std::string_view bytes) {
      head = base == first_ && head_.empty() ? std::min(bytes.size(), kWitnessSize) : 0;
      tail = std::min(bytes.size(), carry_);
      std::memcpy(witness.data(), bytes.data(), head);
      std::memcpy(witness.data() + head, bytes.data() + bytes.size() - tail, tail);
      ScanBlock(bytes, base);
    };
    if (in_place) {
      length = behind + static_cast<size_t>(std::min<uint64_t>(
                            size - read_, block_size_ * kAnnouncementWindowBlocks));
      const InPlace done = file.ScanInPlace(base, length, scan);
      if (done == InPlace::kShrank) return false;
      in_place = done == InPlace::kScanned;
    }
    if (!in_place) {
      // The bytes behind come from the block read before, when there is one.
      if (buffer.empty()) {
        buffer.resize(carry_ + block_size_);
        if (ReadAt(file, base, buffer.data(), behind) < behind) break;  // shortened
      }
      const size_t got =
          ReadAt(file, read_, buffer.data() + behind,
                 static_cast<size_t>(std::min<uint64_t>(size - read_, block_size_)));
      if (got == 0) break;  // the game shortened it meanwhile
      length = behind + got;
      scan(std::string_view(buffer.data(), length));
      const size_t keep = std::min(carry_, length);
      std::memmove(buffer.data(), buffer.data() + length - keep, keep);
    }
    if (head > 0) head_.assign(witness.data(), head);
    tail_.assign(witness.data() + head, tail);
    read_ = base + length;
  }
  return true;
}

namespace {

// Sixteen bytes, compared at once where the processor can.
using Bytes16 = signed char __attribute__((vector_size(16)));

// The bytes of a comparison's result (all bits set where bytes were equal)
// as one bit each, the first byte's lowest: one instruction with SSE2, else
// a multiplication per half.
uint32_t HitBits(Bytes16 hits) {
#if defined(__SSE2__)
  using Chars16 = char __attribute__((vector_size(16)));
  return static_cast<uint32_t>(__builtin_ia32_pmovmskb128(reinterpret_cast<Chars16>(hits)));
#else
  using Halves16 = uint64_t __attribute__((vector_size(16)));
  const auto bits = [](uint64_t half) {
    if constexpr (std::endian::native == std::endian::big) half = __builtin_bswap64(half);
    return static_cast<uint32_t>(((half & 0x8040201008040201u) * 0x0101010101010101u) >> 56);
  };
  const Halves16 halves = reinterpret_cast<Halves16>(hits);
  return bits(halves[0]) | bits(halves[1]) << 8;
#endif
}

// Calls `hit` with each offset from `at` up to `stop` where the anchor's
// first and last bytes stand where they stand in it, in order, 32 offsets at
// a time; returns the offset it stopped at, less than 32 before `stop`.
template <typename Hit>
size_t AnchorEnds(const char* start, size_t at, size_t stop, Hit& hit) {
  const auto hits_at = [start](size_t offset) {
    Bytes16 first, far;
    std::memcpy(&first, start + offset, 16);
    std::memcpy(&far, start + offset + kAnchor.size() - 1, 16);
    const Bytes16 both = (first == static_cast<signed char>(kAnchor[0])) &
                         (far == static_cast<signed char>(kAnchor.back()));
    return HitBits(both);
  };
  for (; at + 32 <= stop; at += 32) {
    for (uint32_t hits = hits_at(at) | hits_at(at + 16) << 16; hits != 0; hits &= hits - 1) {
      hit(at + static_cast<size_t>(std::countr_zero(hits)));
    }
  }
  return at;
}

#if defined(__x86_64__) || defined(__i386__)
// The same with AVX2, where the processor has it: 32 offsets in one compare,
// 64 a turn, so that it stops less than 64 before `stop`. With a `sieve`
// (AnnouncementPass::sieve_), only the offsets whose byte at kSieveAt may be
// one the searches hold there; the bytes up to kSieveAt + 32 after each
// offset looked at must then lie within the block.
template <typename Hit>
__attribute__((target("avx2"))) size_t AnchorEndsAvx2(const char* start, size_t at, size_t stop,
                                                       const uint8_t* sieve, Hit& hit) {
  using Bytes32 = signed char __attribute__((vector_size(32)));
  using Chars32 = char __attribute__((vector_size(32)));
  using Words16 = uint16_t __attribute__((vector_size(32)));
  // A byte passes when the row of its low four bits holds the bit of its
  // high four (those of 0 to 7 and of 8 to 15 share the bits).
  Chars32 rows{}, bits{};
  for (int i = 0; i < 32; ++i) {
    rows[i] = static_cast<char>(sieve != nullptr ? sieve[i % 16] : 0);
    bits[i] = static_cast<char>(1 << (i % 8));
  }
  for (; at + 64 <= stop; at += 64) {
    uint64_t hits = 0;
#pragma GCC unroll 2
    for (size_t half = 0; half < 2; ++half) {
      const char* const bytes = start + at + 32 * half;
      Bytes32 first, far;
      std::memcpy(&first, bytes, 32);
      std::memcpy(&far, bytes + kAnchor.size() - 1, 32);
      Bytes32 both = (first == static_cast<signed char>(kAnchor[0])) &
                     (far == static_cast<signed char>(kAnchor.back()));
      if (sieve != nullptr) {
        Chars32 named;
        std::memcpy(&named, bytes + kSieveAt, 32);
        const Chars32 low = named & 15;
        const Chars32 high =
            reinterpret_cast<Chars32>(reinterpret_cast<Words16>(named) >> 4) & 15;
        const Chars32 passed =
            __builtin_ia32_pshufb256(rows, low) & __builtin_ia32_pshufb256(bits, high);
        both &= reinterpret_cast<Bytes32>(passed) != 0;
      }
      hits |= uint64_t{static_cast<uint32_t>(
                  __builtin_ia32_pmovmskb256(reinterpret_cast<Chars32>(both)))}
              << (32 * half);
    }
    for (; hits != 0; hits &= hits - 1) hit(at + static_cast<size_t>(std::countr_zero(hits)));
  }
  return at;
}

// Asked once, before any search can run.
const bool kHasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#endif

}  // namespace

void AnnouncementPass::ScanBlock(std::string_view bytes, uint64_t base) {
  if (bytes.size() < kAnchor.size()) return;
  const char* const start = bytes.data();
  // Anchors may start at the offsets up to `end`.
  const size_t end = bytes.size() - kAnchor.size() + 1;
  // Whether a search may stand at an anchor: the filter of the keys first,
  // unless a search without a key must look at every anchor.
  const bool every_anchor = !unkeyed_.empty();
  const uint64_t* const filter = keyed_.empty() ? nullptr : key_filter_.data();
  const auto at_anchor = [&](size_t k) {
    const size_t key_at = k + kAnchor.size();
    bool keyed = filter != nullptr && key_at + kKeySize <= bytes.size();
    if (keyed) {
      const size_t hash = KeyHash(Key(start + key_at));
      keyed = (filter[hash / 64] >> (hash % 64) & 1) != 0;
    }
    if (!keyed && !every_anchor) return;
    if (std::memcmp(start + k, kAnchor.data(), kAnchor.size()) == 0) {
      AtAnchor(bytes, k, base, keyed);
    }
  };
  // Where the anchor's Y is rare, the C library's memchr skips to the next
  // one fastest; where Ys come thick (every line a kill line), each call
  // costs more than looking at 32 offsets at a time, so a stretch thick with
  // them is looked at so (with AVX2, sieved by the keys' bytes).
  constexpr size_t kProbe = 4096, kThick = kProbe / 64, kThickStretch = 64 << 10;
  size_t at = 0;
  while (at < end) {
    const size_t probe_end = std::min(end, at + kProbe);
    size_t found = 0;
    while (at < probe_end) {
      const void* y = std::memchr(start + at + kAnchorY, kAnchor[kAnchorY], probe_end - at);
      if (y == nullptr) {
        at = probe_end;
        break;
      }
      const size_t k = static_cast<size_t>(static_cast<const char*>(y) - start) - kAnchorY;
      at_anchor(k);
      at = k + 1;
      ++found;
    }
    if (found < kThick) continue;
    const size_t stretch_end = std::min(end, at + kThickStretch);
#if defined(__x86_64__) || defined(__i386__)
    if (kHasAvx2) {
      // Only the keys' anchors matter when every search has one.
      const bool sieved = !every_anchor && filter != nullptr && bytes.size() > kSieveAt;
      at = AnchorEndsAvx2(start, at,
                          sieved ? std::min(stretch_end, bytes.size() - kSieveAt) : stretch_end,
                          sieved ? sieve_.data() : nullptr, at_anchor);
      continue;
    }
#endif
    at = AnchorEnds(start, at, stretch_end, at_anchor);
  }
}

void AnnouncementPass::AtAnchor(std::string_view bytes, size_t at, uint64_t base, bool keyed) {
  if (keyed) {
    const uint32_t key = Key(bytes.data() + at + kAnchor.size());
    for (auto it = std::lower_bound(keyed_.begin(), keyed_.end(), std::pair(key, size_t{0}));
         it != keyed_.end() && it->first == key; ++it) {
      Check(searches_[it->second], bytes, at, base);
    }
  }
  for (size_t index : unkeyed_) Check(searches_[index], bytes, at, base);
}

void AnnouncementPass::Check(Search& search, std::string_view bytes, size_t anchor,
                             uint64_t base) {
  if (anchor < search.anchor_at) return;
  const size_t place = anchor - search.anchor_at;
  if (bytes.substr(place, search.text.size()) != search.text) return;
  const std::string_view before = bytes.substr(0, place);
  for (size_t i = 0; i < search.names.size(); ++i) {
    if (NameStandsBefore(before, search.names[i])) {
      search.last[i] = std::max(search.last[i], base + place + 1);
    }
  }
}

int AnnouncementPass::FindFirstName(FileSystem& files, std::string_view text,
                                    const std::vector<std::string>& names, uint64_t from) {
  const Search* search = Added(text, names);
  uint64_t start = 0;
  if (search != nullptr) {
    CatchUp(files);
    start = SearchStart(from, read_);
    // The pass counted no place before where it began.
    if (start < begin_) search = nullptr;
  }
  if (search == nullptr) {
    // A search of its own.
    size_t context = 0;
    for (const std::string& name : names) context = std::max(context, name.size());
    int first = -1;
    FindAnnouncement(
        files, text, context,
        [&](std::string_view before) {
          const size_t end = first < 0 ? names.size() : static_cast<size_t>(first);
          for (size_t i = 0; i < end; ++i) {
            if (NameStandsBefore(before, names[i])) {
              first = static_cast<int>(i);
              break;
            }
          }
          return first == 0;  // none can come before it
        },
        block_size_, from);
    return first;
  }
  for (size_t i = 0; i < search->names.size(); ++i) {
    if (search->last[i] > start) return static_cast<int>(i);
  }
  return -1;
}

std::vector<std::string> LastAnnouncementLines(FileSystem& files, size_t count,
                                               size_t block_size, size_t longest_line,
                                               bool* cut) {
  std::unique_ptr<File> file = files.OpenForReading(kAnnouncementFileName);
  if (cut != nullptr) *cut = false;
  std::vector<std::string> lines;
  if (count == 0) return lines;
  // The file is read backwards, each byte once. `reversed` holds the bytes of
  // the line being read, last byte first.
  std::string reversed;
  std::vector<char> block(std::max<size_t>(block_size, 1));
  bool in_line = false;     // a line end or a byte after the one being read
  bool after_lf = false;    // the byte after this one is a line's LF
  bool done = false;
  const auto end_line = [&] {
    lines.emplace_back(reversed.rbegin(), reversed.rend());
    reversed.clear();
    done = lines.size() == count;
  };
  for (uint64_t offset = file->Size(); !done && offset > 0;) {
    const size_t size = static_cast<size_t>(std::min<uint64_t>(block.size(), offset));
    offset -= size;
    const size_t got = ReadAt(*file, offset, block.data(), size);
    if (got < size) break;  // the game shortened it meanwhile
    for (size_t i = size; !done && i-- > 0;) {
      const char c = block[i];
      if (c == '\r' && after_lf) {  // the CR of a CR LF
        after_lf = false;
        continue;
      }
      after_lf = c == '\n';
      if (c == '\r' || c == '\n') {
        // A line end closing the file starts no empty line.
        if (in_line) end_line();
        in_line = true;
        continue;
      }
      in_line = true;
      if (reversed.size() == longest_line) {
        // Its last bytes, and nothing before them.
        if (cut != nullptr) *cut = true;
        end_line();
        done = true;
        break;
      }
      reversed.push_back(c);
    }
  }
  if (!done && in_line) end_line();
  file->Close();
  std::reverse(lines.begin(), lines.end());
  return lines;
}

}  // namespace corvane
