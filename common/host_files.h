// The fields of the game's TWDATA.DAT, FERRENGI.DAT and ALIENS.DAT that the
// programs read and write, each a named operation at its fixed offset. Nothing
// is cached: every call reads or writes the file. Reads beyond the end of a
// file give zero bytes, so a missing player counts as inactive. Writes to
// TWDATA.DAT beyond its end are refused (Error kCorrupt): the game's file is
// never shorter than its fields, and growing a short one would make up the
// rest. The Ferrengi and alien blocks are written whole, extending a file
// that ends before them.
#ifndef CORVANE_COMMON_HOST_FILES_H_
#define CORVANE_COMMON_HOST_FILES_H_

#include <cstdint>
#include <string>

#include "platform/file_system.h"
#include "common/real48.h"

namespace corvane {

// Players: the 126-byte block of player p starts at 126 * p (the first 126
// bytes of the file are no player's). The status byte of player p lies outside
// its block, at 126 * p + 236.
namespace player_field {
constexpr uint64_t kBlockSize = 126;
constexpr uint64_t kName = 0;  // counted string of 41
constexpr size_t kNameCapacity = 41;
constexpr uint64_t kAlignment = 116;
constexpr uint64_t kExperience = 118;
constexpr uint64_t kCredits = 120;  // Real48
constexpr uint64_t kStatus = 236;
static_assert(kCredits + kReal48Size == kBlockSize);
}  // namespace player_field

constexpr int kFirstPlayer = 1;
constexpr int kLastCountedPlayer = 149;  // the programs look at players 1 to 149
constexpr uint8_t kActivePlayerStatus = 1;

constexpr uint64_t PlayerOffset(int p) {
  return player_field::kBlockSize * static_cast<uint64_t>(p);
}

uint8_t ReadPlayerStatus(File& twdata, int p);
bool IsActivePlayer(File& twdata, int p);  // status 1

// The number of players 1 to 149 whose status is 1.
int16_t CountActivePlayers(File& twdata);

// The first min(length, 41) of the 41 name characters, as they stand.
std::string ReadPlayerName(File& twdata, int p);

int16_t ReadPlayerAlignment(File& twdata, int p);
void WritePlayerAlignment(File& twdata, int p, int16_t value);
int16_t ReadPlayerExperience(File& twdata, int p);
void WritePlayerExperience(File& twdata, int p, int16_t value);
Real48 ReadPlayerCredits(File& twdata, int p);
void WritePlayerCredits(File& twdata, int p, const Real48& value);

// Sectors: sector s has a 126-byte block at 19248 + 126 * (s - 1), and an
// entry of a second 126-byte table at 195916 + 126 * (s - 1).
namespace sector_field {
constexpr int64_t kFirstBlock = 19248;
constexpr int64_t kBlockSize = 126;
constexpr int64_t kPortValue = 0;
constexpr int64_t kFighters = 8;
constexpr int64_t kFighterCode = 14;
constexpr int64_t kFirstPortTableEntry = 195916;
}  // namespace sector_field

// The fighter code of the fighters that creation places (and the editor,
// for a mission made by hand).
constexpr int16_t kMercenaryFighterCode = -2;

// Credits per fighter of a mission's strength: a mission of F fighters
// rewards 220 F credits.
constexpr int32_t kCreditsPerFighter = 220;

uint64_t SectorOffset(int s);
uint64_t PortTableOffset(int s);

int16_t ReadSectorFighters(File& twdata, int s);
void WriteSectorFighters(File& twdata, int s, int16_t value);
void WriteSectorFighterCode(File& twdata, int s, int16_t value);
void WriteSectorPortValue(File& twdata, int s, int16_t value);
void WritePortTableValue(File& twdata, int s, int16_t value);

// The one planet block of TWDATA.DAT, 118 bytes at 201978.
namespace planet_field {
constexpr uint64_t kBlock = 201978;
constexpr size_t kNameCapacity = 41;
constexpr uint64_t kName = 201978;
constexpr uint64_t kOwnerName = 202020;
constexpr uint64_t kAmount1 = 202064;  // amounts 1 to 6 follow one another
constexpr uint64_t kZeroWord = 202076;
constexpr uint64_t kTypeCode = 202082;
constexpr uint64_t kAmount7 = 202086;
constexpr uint64_t kLevel = 202088;
constexpr uint64_t kSector = 202090;
constexpr uint64_t kPlayer = 202094;
static_assert(kOwnerName == kName + kNameCapacity + 1);
static_assert(kAmount1 + 6 * 2 == kZeroWord);
constexpr uint64_t kBlockSize = 118;
static_assert(kPlayer + 2 == kBlock + kBlockSize);
}  // namespace planet_field

// The shortest TWDATA.DAT the generator works on: up to the end of the
// planet block, the last block of the game's that it reads and writes whole.
constexpr uint64_t kTwDataMinimumLength = planet_field::kBlock + planet_field::kBlockSize;

// The writes of a planet, one at a time, for making it field by field: the
// two counted names (zero bytes after each) as one 84-byte write, and one
// int16 at `field`, one of the number offsets of planet_field above; the
// bytes between them keep their values. Error (kInvalid) for a name over 41
// characters.
void WritePlanetNames(File& twdata, const std::string& name, const std::string& owner_name);
void WritePlanetWord(File& twdata, uint64_t field, int16_t value);

int16_t ReadPlanetSector(File& twdata);
std::string ReadPlanetName(File& twdata);

// The Ferrengi block of FERRENGI.DAT, 70 bytes at 2800.
namespace ferrengi_field {
constexpr uint64_t kBlock = 2800;
constexpr uint64_t kBlockSize = 70;
constexpr size_t kNameCapacity = 25;
constexpr uint64_t kNumbers = kBlock + 2 * (kNameCapacity + 1);  // after the two names
constexpr size_t kNumberCount = 9;  // int16 each
static_assert(kNumbers + 2 * kNumberCount == kBlock + kBlockSize);
constexpr uint64_t kClearFrom = 2815;  // clearing leaves bytes 0-14 and 69
constexpr uint64_t kClearSize = 54;
static_assert(kClearFrom + kClearSize + 1 == kBlock + kBlockSize);
}  // namespace ferrengi_field

struct FerrengiRecord {
  std::string name;
  std::string secondName;
  int16_t sector = 0;
  int16_t fighters = 0;
  int16_t recipient = 0;  // written three times
};

// Writes the whole block: the two counted names as one 52-byte write, then
// each number in the order of the layout.
void WriteFerrengiBlock(File& ferrengi, const FerrengiRecord& record);
void ClearFerrengiBlock(File& ferrengi);
std::string ReadFerrengiName(File& ferrengi);

// The Alien block of ALIENS.DAT, 76 bytes at 3800.
namespace alien_field {
constexpr uint64_t kBlock = 3800;
constexpr uint64_t kBlockSize = 76;
constexpr size_t kNameCapacity = 25;
constexpr uint64_t kNumbers = kBlock + 2 * (kNameCapacity + 1);  // after the two names
constexpr size_t kNumberCount = 9;  // int16 each
constexpr uint64_t kCredits = 3870;  // Real48
static_assert(kNumbers + 2 * kNumberCount == kCredits);
static_assert(kCredits + kReal48Size == kBlock + kBlockSize);
constexpr uint64_t kClearFrom = 3813;  // clearing leaves bytes 0-12
constexpr uint64_t kClearSize = 63;
static_assert(kClearFrom + kClearSize == kBlock + kBlockSize);
}  // namespace alien_field

struct AlienRecord {
  std::string name;
  std::string secondName;
  int16_t sector = 0;
  int16_t fighters = 0;
  Real48 credits{};
};

// Writes the whole block: the two counted names as one 52-byte write, the
// numbers in the order of the layout, then the 6 bytes of the credits.
void WriteAlienBlock(File& aliens, const AlienRecord& record);
void ClearAlienBlock(File& aliens);
std::string ReadAlienName(File& aliens);

}  // namespace corvane

#endif  // CORVANE_COMMON_HOST_FILES_H_
