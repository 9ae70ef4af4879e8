// The tests' planet block and announcement search.
#include "testing/game_files.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace corvane {

// Writes the two names first, then amounts 1 to 6, a zero word, the type code, amount 7, level,
// sector and player; only these offsets are written, so the other bytes of the file keep their
// values.
void WritePlanetBlock(File& twdata, const PlanetBlock& planet) {
  using namespace planet_field;
  WritePlanetNames(twdata, planet.name, planet.ownerName);
  for (int i = 0; i < 6; ++i) {
    // Amounts 1 to 6 lie in consecutive two-byte words: for i = 3 the word goes at kAmount1 + 6.
    WritePlanetWord(twdata, kAmount1 + 2 * static_cast<uint64_t>(i), planet.amounts[i]);
  }
  WritePlanetWord(twdata, kZeroWord, 0);
  WritePlanetWord(twdata, kTypeCode, planet.typeCode);
  WritePlanetWord(twdata, kAmount7, planet.amounts[6]);
  WritePlanetWord(twdata, kLevel, planet.level);
  WritePlanetWord(twdata, kSector, planet.sector);
  WritePlanetWord(twdata, kPlayer, planet.player);
}

bool ContainsAnnouncement(FileSystem& files, std::string_view text, size_t block_size,
                          uint64_t from) {
  if (!text.empty()) {
    // A text that is not empty is passed to FindAnnouncement with a line filter that accepts every
    // line.
    return FindAnnouncement(
        files, text, 0, [](std::string_view) { return true; }, block_size, from);
  }
  // An empty text is found in every line that is not empty.
  const std::string name = files.Find(kAnnouncementFileName);
  if (name.empty()) return false;
  const std::unique_ptr<File> file = files.OpenForReading(name);
  const uint64_t size = file->Size();
  std::vector<uint8_t> block(block_size);
  bool found = false;
  // A `from` past the end of the file restarts the search at 0, and the loop stops at the first
  // block that holds any byte other than CR or LF.
  for (uint64_t offset = from <= size ? from : 0; !found && offset < size;) {
    const size_t got = file->Read(
        offset, std::span(block).first(static_cast<size_t>(std::min<uint64_t>(block_size, size - offset))));
    // A read that returns nothing ends the loop, so it cannot spin on a file that shrank.
    if (got == 0) break;
    found = std::any_of(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got),
                        [](uint8_t c) { return c != '\r' && c != '\n'; });
    offset += got;
  }
  file->Close();
  return found;
}

}  // namespace corvane
