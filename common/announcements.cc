// Searching and extending the announcement file.
//
// A search text never holds CR or LF, so it occurs within a line exactly
// where it occurs in the file's bytes: the search runs over large blocks of
// bytes, each block overlapping the one before, so that lines of any length
// are searched in bounded memory.
#include "common/announcements.h"

#include <algorithm>
#include <functional>

namespace corvane {
namespace {

// An empty text is found in every line that is not empty.
bool HasNonEmptyLine(File& file, size_t block_size) {
  std::vector<char> block(block_size);
  uint64_t offset = 0;
  for (;;) {
    const size_t got = file.Read(offset, std::span(reinterpret_cast<uint8_t*>(block.data()), block.size()));
    if (got == 0) return false;
    for (size_t i = 0; i < got; ++i) {
      if (block[i] != '\r' && block[i] != '\n') return true;
    }
    offset += got;
  }
}

std::string WithoutCarriageReturn(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

bool FindAnnouncement(FileSystem& files, std::string_view text, size_t context,
                      const std::function<bool(std::string_view before)>& found,
                      size_t block_size) {
  std::unique_ptr<File> file = files.OpenExisting(kAnnouncementFileName);
  const std::boyer_moore_horspool_searcher searcher(text.begin(), text.end());
  // Each block is read behind the last bytes of the one before: the text's
  // length minus one, so that a text across the boundary is found, and the
  // context of the places not yet searched.
  const size_t carry = text.size() - 1 + context;
  std::vector<char> buffer(carry + std::max(block_size, text.size()));
  size_t kept = 0;      // bytes carried over from the block before
  uint64_t base = 0;    // the file offset of buffer[0]
  uint64_t next = 0;    // the first offset where the text may yet start
  bool stopped = false;
  for (;;) {
    const size_t got = file->Read(
        base + kept,
        std::span(reinterpret_cast<uint8_t*>(buffer.data() + kept), buffer.size() - kept));
    if (got == 0) break;
    const size_t end = kept + got;
    auto at = buffer.begin() + static_cast<std::ptrdiff_t>(next - base);
    const auto stop = buffer.begin() + static_cast<std::ptrdiff_t>(end);
    while ((at = std::search(at, stop, searcher)) != stop) {
      const size_t place = static_cast<size_t>(at - buffer.begin());
      const size_t from = place > context ? place - context : 0;
      if (found(std::string_view(buffer.data() + from, place - from))) {
        stopped = true;
        break;
      }
      ++at;
    }
    if (stopped) break;
    if (end >= text.size()) next = std::max(next, base + end - text.size() + 1);
    const size_t keep = std::min(carry, end);
    std::copy(stop - static_cast<std::ptrdiff_t>(keep), stop, buffer.begin());
    base += end - keep;
    kept = keep;
  }
  file->Close();
  return stopped;
}

bool ContainsAnnouncement(FileSystem& files, std::string_view text, size_t block_size) {
  if (!text.empty()) {
    return FindAnnouncement(
        files, text, 0, [](std::string_view) { return true; }, block_size);
  }
  std::unique_ptr<File> file = files.OpenExisting(kAnnouncementFileName);
  const bool found = HasNonEmptyLine(*file, block_size);
  file->Close();
  return found;
}

void AppendAnnouncement(FileSystem& files, const std::vector<std::string>& lines,
                        std::string_view create_as) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  std::unique_ptr<File> file = files.OpenOrCreate(create_as);
  file->Write(file->Size(), std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  file->Close();
}

std::vector<std::string> LastAnnouncementLines(FileSystem& files, size_t count,
                                               size_t block_size) {
  std::unique_ptr<File> file = files.OpenForReading(kAnnouncementFileName);
  std::vector<std::string> lines;
  if (count == 0) return lines;
  const uint64_t end = file->Size();
  // The bytes read so far from the end, up to the last line end not yet split
  // off; a line end closing the file starts no empty line.
  std::string tail;
  uint64_t offset = end;
  bool at_file_end = true;
  while (lines.size() < count) {
    const size_t size = static_cast<size_t>(std::min<uint64_t>(block_size, offset));
    if (size > 0) {
      offset -= size;
      std::string block(size, '\0');
      const size_t got =
          file->Read(offset, std::span(reinterpret_cast<uint8_t*>(block.data()), size));
      block.resize(got);
      tail.insert(0, block);
    }
    if (at_file_end && !tail.empty() && tail.back() == '\n') tail.pop_back();
    at_file_end = false;
    // Split off every line whose start is known.
    size_t newline;
    while (lines.size() < count && (newline = tail.rfind('\n')) != std::string::npos) {
      lines.push_back(WithoutCarriageReturn(tail.substr(newline + 1)));
      tail.resize(newline);
    }
    if (offset == 0) {
      if (lines.size() < count && end > 0) lines.push_back(WithoutCarriageReturn(tail));
      break;
    }
  }
  std::reverse(lines.begin(), lines.end());
  return lines;
}

}  // namespace corvane
