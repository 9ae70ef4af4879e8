// Searching and extending the announcement file.
//
// A search text never holds CR or LF, so it occurs within a line exactly
// where it occurs in the file's bytes: the searches run over large blocks of
// bytes, each block overlapping the one before, so that lines of any length
// are searched in bounded memory.
#include "common/announcements.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "common/backward_lines.h"
#include "platform/byte_search.h"
#include "platform/error.h"

namespace corvane {
namespace {

// Every line of destruction the game writes holds this; the Y is rare in the
// game's lines outside it, so the pass looks for the Y first.
constexpr std::string_view kAnchor = "DESTROYED ~";
constexpr size_t kAnchorY = 6;
static_assert(kAnchor[kAnchorY] == 'Y');
// The byte of a key (the bytes after the anchor) that tells the keys apart
// best: in the game's lines the first letter of a name, after the digit of a
// colour.
constexpr size_t kKeyNameByte = 1;
// How many places one scan of a block gives before the searches look at them.
constexpr size_t kPlacesPerScan = 256;
// The least of the first and last bytes of what a pass read that are kept to
// tell a replaced file.
constexpr size_t kWitnessSize = 64;

bool HoldsLineEnd(std::string_view bytes) {
  return bytes.find_first_of("\r\n") != std::string_view::npos;
}

bool NameStandsBefore(std::string_view before, std::string_view name) {
  return !HoldsLineEnd(name) && before.ends_with(name);
}

// The index of the longest of `names` that stands right before a place, the
// lowest of equal ones; names.size() when none does.
size_t NameGiven(std::string_view before, const std::vector<std::string>& names) {
  size_t given = names.size();
  for (size_t i = 0; i < names.size(); ++i) {
    if (NameStandsBefore(before, names[i]) &&
        (given == names.size() || names[i].size() > names[given].size())) {
      given = i;
    }
  }
  return given;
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

AnnouncementPass::AnnouncementPass(size_t block_size) : block_size_(block_size) {
  pattern_.anchor = kAnchor;
  pattern_.rareByte = kAnchorY;
  pattern_.sieveByte = kKeyNameByte;
  copy_after_ = kAnchor.size() + kAnchorKeySize;
}

AnnouncementPass::Search* AnnouncementPass::AddSearch(std::string_view text,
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
  if (AddSearch(text, names) != nullptr) return;
  const size_t index = searches_.size();
  size_t longest_name = 0;
  for (const std::string& name : names) longest_name = std::max(longest_name, name.size());
  searches_.push_back({std::string(text), names, anchor_at, longest_name,
                       std::vector<uint64_t>(names.size())});
  carry_ = std::max({carry_, longest_name + text.size() - 1, kWitnessSize});
  copy_before_ = std::max(copy_before_, anchor_at + longest_name);
  copy_after_ = std::max(copy_after_, text.size() - anchor_at);
  const size_t key_at = anchor_at + kAnchor.size();
  if (text.size() >= key_at + kAnchorKeySize) {
    const uint32_t key = AnchorKey(text.data() + key_at);
    keyed_.insert(std::upper_bound(keyed_.begin(), keyed_.end(), std::pair(key, index)),
                  std::pair(key, index));
    AddAnchorKey(pattern_, text.data() + key_at);
  } else {
    unkeyed_.push_back(index);
    pattern_.everyPlace = true;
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

void AnnouncementPass::ScanSinceLastTime(FileSystem& files) {
  std::unique_ptr<File> file = OpenForSearch(files);
  if (file == nullptr) {
    Restart();
    return;
  }
  // A file shortened while it was looked at in place is read again from the
  // start, by reading blocks.
  if (!ScanAppendedBytes(*file, true)) {
    Restart();
    ScanAppendedBytes(*file, false);
  }
  file->Close();
}

// Scans what was appended to the file since the last time; false when the
// file was shortened while it was looked at in place.
bool AnnouncementPass::ScanAppendedBytes(File& file, bool in_place) {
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
  // Room for the places of one scan and the bytes around them, and for the
  // first bytes of the reading and the last of each block, which the scan
  // copies.
  places_.resize(kPlacesPerScan);
  copies_.resize(kPlacesPerScan * (copy_before_ + copy_after_));
  std::vector<char> witness(kWitnessSize + carry_);
  AnchorScan scan;
  scan.pattern = &pattern_;
  scan.copyBefore = copy_before_;
  scan.copyAfter = copy_after_;
  scan.places = places_;
  scan.copies = copies_;
  while (read_ < size) {
    // Each block is scanned behind the last `carry_` bytes of the one before,
    // so that every place and the names before it lie whole in one block.
    const uint64_t base = read_ - std::min<uint64_t>(carry_, read_ - first_);
    const size_t behind = static_cast<size_t>(read_ - base);
    size_t length = 0;  // of the block scanned, from base
    scan.head = std::span(witness).first(base == first_ && head_.empty() ? kWitnessSize : 0);
    scan.tail = std::span(witness).subspan(kWitnessSize);
    if (in_place) {
      length = behind + static_cast<size_t>(std::min<uint64_t>(
                            size - read_, block_size_ * kAnnouncementWindowBlocks));
      // The searches look at what each scan found outside it, where the
      // file's bytes are not touched.
      scan.from = 0;
      do {
        const InPlace done = file.ScanInPlace(base, length, scan);
        if (done == InPlace::kShrank) return false;
        in_place = done == InPlace::kScanned;
        if (in_place) TakePlaces(scan, base);
      } while (in_place && !scan.done);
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
      scan.from = 0;
      do {
        ScanForAnchors(std::string_view(buffer.data(), length), scan);
        TakePlaces(scan, base);
      } while (!scan.done);
      const size_t keep = std::min(carry_, length);
      std::memmove(buffer.data(), buffer.data() + length - keep, keep);
    }
    const size_t head = std::min(scan.head.size(), length);
    if (head > 0) head_.assign(witness.data(), head);
    tail_.assign(witness.data() + kWitnessSize, std::min(scan.tail.size(), length));
    read_ = base + length;
  }
  return true;
}

void AnnouncementPass::TakePlaces(const AnchorScan& scan, uint64_t base) {
  for (size_t i = 0; i < scan.found; ++i) {
    const AnchorPlace& place = scan.places[i];
    MatchSearchesAt(std::string_view(scan.copies.data() + place.copied, place.copyLength),
             place.at - place.copyFrom, base + place.copyFrom, place.keyed);
  }
}

void AnnouncementPass::MatchSearchesAt(std::string_view bytes, size_t at, uint64_t base, bool keyed) {
  if (keyed) {
    const uint32_t key = AnchorKey(bytes.data() + at + kAnchor.size());
    for (auto it = std::lower_bound(keyed_.begin(), keyed_.end(), std::pair(key, size_t{0}));
         it != keyed_.end() && it->first == key; ++it) {
      MatchSearchAt(searches_[it->second], bytes, at, base);
    }
  }
  for (size_t index : unkeyed_) MatchSearchAt(searches_[index], bytes, at, base);
}

void AnnouncementPass::MatchSearchAt(Search& search, std::string_view bytes, size_t anchor,
                             uint64_t base) {
  if (anchor < search.anchor_at) return;
  const size_t place = anchor - search.anchor_at;
  // A place whose longest name may begin before the block (but for the
  // file's start) was looked at whole in the block before: here a shorter
  // name could seem to be the one it gives.
  if (place < search.longest && base != 0) return;
  if (bytes.substr(place, search.text.size()) != search.text) return;
  const size_t given = NameGiven(bytes.substr(0, place), search.names);
  if (given < search.names.size()) {
    search.last[given] = std::max(search.last[given], base + place + 1);
  }
}

int AnnouncementPass::FindFirstName(FileSystem& files, std::string_view text,
                                    const std::vector<std::string>& names, uint64_t from) {
  const Search* search = AddSearch(text, names);
  uint64_t start = 0;
  if (search != nullptr) {
    ScanSinceLastTime(files);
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
          const size_t given = NameGiven(before, names);
          if (given < names.size() && (first < 0 || given < static_cast<size_t>(first))) {
            first = static_cast<int>(given);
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
  BackwardLines reader(*file, block_size, longest_line);
  while (lines.size() < count) {
    bool line_cut = false;
    std::optional<std::string> line = reader.Previous(line_cut);
    if (!line) break;
    lines.push_back(std::move(*line));
    if (line_cut) {
      // Its last bytes, and nothing before them.
      if (cut != nullptr) *cut = true;
      break;
    }
  }
  file->Close();
  std::reverse(lines.begin(), lines.end());
  return lines;
}

}  // namespace corvane
