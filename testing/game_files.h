// Builders and searches of the game's files that only tests and the
// benchmarks need: a whole planet block, and a plain search of the
// announcement file.
#ifndef CORVANE_TESTING_GAME_FILES_H_
#define CORVANE_TESTING_GAME_FILES_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "common/announcements.h"
#include "common/host_files.h"
#include "platform/file_system.h"

namespace corvane {

struct PlanetBlock {
  std::string name;
  std::string ownerName;
  int16_t amounts[7] = {};  // planetAmount1 to planetAmount7
  int16_t typeCode = 0;
  int16_t level = 0;
  int16_t sector = 0;
  int16_t player = 0;
};

// Writes the fields of the block as the game's programs do: the two counted
// names as one 84-byte write, then each number; the bytes between them keep
// their values. Error (kInvalid) for a name over 41 characters.
void WritePlanetBlock(File& twdata, const PlanetBlock& planet);

// True when some line of the announcement file holds `text` byte for byte
// (at or after `from`, as the searches of common/announcements.h take it);
// an empty text is held by every line that is not empty. False when the file
// is missing.
bool ContainsAnnouncement(FileSystem& files, std::string_view text,
                          size_t block_size = kAnnouncementBlockSize, uint64_t from = 0);

}  // namespace corvane

#endif  // CORVANE_TESTING_GAME_FILES_H_
