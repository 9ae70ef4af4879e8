// Searching and extending the announcement file.
//
// A search text never holds CR or LF, so it occurs within a line exactly
// where it occurs in the file's bytes: the search runs over large blocks of
// bytes, each block overlapping the one before by the text's length minus
// one, so that lines of any length are searched in bounded memory.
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

}  // namespace

bool ContainsAnnouncement(FileSystem& files, std::string_view text, size_t block_size) {
  std::unique_ptr<File> file = files.OpenExisting(kAnnouncementFileName);
  bool found = false;
  if (text.empty()) {
    found = HasNonEmptyLine(*file, block_size);
  } else {
    const size_t overlap = text.size() - 1;
    const std::boyer_moore_horspool_searcher searcher(text.begin(), text.end());
    std::vector<char> buffer(overlap + std::max(block_size, text.size()));
    size_t kept = 0;  // bytes carried over from the block before
    uint64_t offset = 0;
    for (;;) {
      const size_t got = file->Read(
          offset, std::span(reinterpret_cast<uint8_t*>(buffer.data() + kept), buffer.size() - kept));
      if (got == 0) break;
      offset += got;
      const auto end = buffer.begin() + static_cast<std::ptrdiff_t>(kept + got);
      if (std::search(buffer.begin(), end, searcher) != end) {
        found = true;
        break;
      }
      const size_t keep = std::min(overlap, kept + got);
      std::copy(end - static_cast<std::ptrdiff_t>(keep), end, buffer.begin());
      kept = keep;
    }
  }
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

}  // namespace corvane
