// Field access to the game's data files.
#include "common/host_files.h"

#include <algorithm>
#include <vector>

#include "common/coding.h"
#include "common/counted_string.h"
#include "platform/error.h"

namespace corvane {
namespace {

// Reads through ReadZeroFilled, so a field at or past the end of the file reads as 0 instead of
// failing. The two bytes are taken low byte first, as the tests show: FF FF reads back as -1.
int16_t ReadInt16At(File& file, uint64_t offset) {
  uint8_t bytes[2];
  ReadZeroFilled(file, offset, bytes);
  return GetInt16(bytes);
}

// TWDATA.DAT is written only where the game's file already has bytes: a
// file too short for a field is not the game's whole file, and growing it
// would make up the rest.
void WriteInPlace(File& twdata, uint64_t offset, std::span<const uint8_t> bytes) {
  const uint64_t length = twdata.Size();
  // The offset is tested first so that length - offset cannot wrap below zero. For example, a
  // 51261-byte file with a 2-byte field at 51260 passes the first test but has only 1 byte of
  // room, so the write is refused.
  if (offset > length || bytes.size() > length - offset) {
    throw Error(ErrorKind::kCorrupt, twdata.name() + ": " + std::to_string(length) +
                                         " bytes long, too short for a field of " +
                                         std::to_string(bytes.size()) + " bytes at offset " +
                                         std::to_string(offset));
  }
  // Reached only when the whole field lies within the file, so this write never changes the file's
  // length.
  twdata.Write(offset, bytes);
}

void WriteInt16At(File& twdata, uint64_t offset, int16_t value) {
  uint8_t bytes[2];
  PutInt16(bytes, value);
  WriteInPlace(twdata, offset, bytes);
}

// The Ferrengi and alien blocks are written whole even where the game's file
// ends before them.
void WriteBlockInt16(File& file, uint64_t offset, int16_t value) {
  uint8_t bytes[2];
  PutInt16(bytes, value);
  // Calls File::Write with no length check, so a write past the end extends the file. This is how
  // a short or new FERRENGI.DAT or ALIENS.DAT gets its whole block.
  file.Write(offset, bytes);
}

std::string ReadCountedStringAt(File& file, uint64_t offset, size_t capacity) {
  // One length byte plus `capacity` characters. ReadZeroFilled pads anything past the file's end
  // with zeros, so a missing field gives a length of 0 and an empty name.
  std::vector<uint8_t> field(capacity + 1);
  ReadZeroFilled(file, offset, field);
  return ReadCountedString(field);
}

// Two counted names side by side, as the game's blocks begin.
std::vector<uint8_t> TwoNames(const std::string& first, const std::string& second,
                              size_t capacity) {
  // Each counted name takes capacity + 1 bytes. Two names of capacity 41 make the 84-byte planet
  // write, and two of capacity 25 make the 52 bytes that open the Ferrengi and alien blocks.
  std::vector<uint8_t> bytes = WriteCountedString(first, capacity);
  const std::vector<uint8_t> more = WriteCountedString(second, capacity);
  bytes.insert(bytes.end(), more.begin(), more.end());
  return bytes;
}

void WriteZeros(File& file, uint64_t offset, size_t count) {
  // Like the block numbers, this skips WriteInPlace's check, so clearing a file that ends inside
  // the block grows it.
  const std::vector<uint8_t> zeros(count, 0);
  file.Write(offset, zeros);
}

}  // namespace

uint8_t ReadPlayerStatus(File& twdata, int p) {
  uint8_t status[1];
  // The status byte lies 236 bytes past PlayerOffset(p), inside the next player's block; player
  // 1's is byte 362. A file that ends before it reads 0, which is not kActivePlayerStatus.
  ReadZeroFilled(twdata, PlayerOffset(p) + player_field::kStatus, status);
  return status[0];
}

bool IsActivePlayer(File& twdata, int p) {
  return ReadPlayerStatus(twdata, p) == kActivePlayerStatus;
}

int16_t CountActivePlayers(File& twdata) {
  int16_t count = 0;
  // Only players 1 to 149 are looked at; a status of 1 for player 150, at byte 19136, is never
  // read.
  for (int p = kFirstPlayer; p <= kLastCountedPlayer; ++p) {
    if (IsActivePlayer(twdata, p)) ++count;
  }
  return count;
}

std::string ReadPlayerName(File& twdata, int p) {
  return ReadCountedStringAt(twdata, PlayerOffset(p) + player_field::kName,
                             player_field::kNameCapacity);
}

int16_t ReadPlayerAlignment(File& twdata, int p) {
  return ReadInt16At(twdata, PlayerOffset(p) + player_field::kAlignment);
}

void WritePlayerAlignment(File& twdata, int p, int16_t value) {
  WriteInt16At(twdata, PlayerOffset(p) + player_field::kAlignment, value);
}

int16_t ReadPlayerExperience(File& twdata, int p) {
  return ReadInt16At(twdata, PlayerOffset(p) + player_field::kExperience);
}

void WritePlayerExperience(File& twdata, int p, int16_t value) {
  WriteInt16At(twdata, PlayerOffset(p) + player_field::kExperience, value);
}

Real48 ReadPlayerCredits(File& twdata, int p) {
  // The credits are the last 6 bytes of the 126-byte block (120 + 6) and are returned as they
  // stand, without decoding.
  Real48 bytes;
  ReadZeroFilled(twdata, PlayerOffset(p) + player_field::kCredits, bytes);
  return bytes;
}

void WritePlayerCredits(File& twdata, int p, const Real48& value) {
  // The whole Real48 array is passed as one span, so all 6 bytes are checked against the file's
  // end together.
  WriteInPlace(twdata, PlayerOffset(p) + player_field::kCredits, value);
}

uint64_t SectorOffset(int s) {
  // Computed in int64 before the cast. Sector 12 starts at 19248 + 126 * 11 = 20634, and its
  // fighters lie 8 bytes further, at 20642.
  return static_cast<uint64_t>(sector_field::kFirstBlock +
                               sector_field::kBlockSize * (int64_t{s} - 1));
}

uint64_t PortTableOffset(int s) {
  // Uses the same stride as the sector blocks but from a second base: sector 12's entry is 195916
  // + 1386 = 197302.
  return static_cast<uint64_t>(sector_field::kFirstPortTableEntry +
                               sector_field::kBlockSize * (int64_t{s} - 1));
}

int16_t ReadSectorFighters(File& twdata, int s) {
  return ReadInt16At(twdata, SectorOffset(s) + sector_field::kFighters);
}

void WriteSectorFighters(File& twdata, int s, int16_t value) {
  WriteInt16At(twdata, SectorOffset(s) + sector_field::kFighters, value);
}

void WriteSectorFighterCode(File& twdata, int s, int16_t value) {
  WriteInt16At(twdata, SectorOffset(s) + sector_field::kFighterCode, value);
}

void WriteSectorPortValue(File& twdata, int s, int16_t value) {
  WriteInt16At(twdata, SectorOffset(s) + sector_field::kPortValue, value);
}

void WritePortTableValue(File& twdata, int s, int16_t value) {
  WriteInt16At(twdata, PortTableOffset(s), value);
}

void WritePlanetNames(File& twdata, const std::string& name, const std::string& owner_name) {
  // Both names go out in one WriteInPlace, so a file that ends inside the 84 bytes gets neither
  // name.
  WriteInPlace(twdata, planet_field::kName, TwoNames(name, owner_name, planet_field::kNameCapacity));
}

void WritePlanetWord(File& twdata, uint64_t field, int16_t value) {
  // `field` is an absolute offset in TWDATA.DAT, not an offset within the planet block.
  WriteInt16At(twdata, field, value);
}

int16_t ReadPlanetSector(File& twdata) { return ReadInt16At(twdata, planet_field::kSector); }

std::string ReadPlanetName(File& twdata) {
  return ReadCountedStringAt(twdata, planet_field::kName, planet_field::kNameCapacity);
}

void WriteFerrengiBlock(File& ferrengi, const FerrengiRecord& record) {
  using namespace ferrengi_field;
  ferrengi.Write(kBlock, TwoNames(record.name, record.secondName, kNameCapacity));
  // Laid out from kNumbers (2852): sector at block byte 52, fighters at 54, three zero words, the
  // recipient at 62, 64 and 66, and 2 at 68.
  const int16_t numbers[kNumberCount] = {record.sector,    record.fighters,  0, 0, 0,
                                         record.recipient, record.recipient, record.recipient, 2};
  for (size_t i = 0; i < kNumberCount; ++i) {
    // Each int16 is its own write at kNumbers + 2 * i, so a file that ends inside the block is
    // extended word by word.
    WriteBlockInt16(ferrengi, kNumbers + 2 * i, numbers[i]);
  }
}

void ClearFerrengiBlock(File& ferrengi) {
  // Zeros block bytes 15 to 68. The first name's length byte and its first 14 characters survive,
  // as does the last byte, 69.
  WriteZeros(ferrengi, ferrengi_field::kClearFrom, ferrengi_field::kClearSize);
}

std::string ReadFerrengiName(File& ferrengi) {
  return ReadCountedStringAt(ferrengi, ferrengi_field::kBlock, ferrengi_field::kNameCapacity);
}

void WriteAlienBlock(File& aliens, const AlienRecord& record) {
  using namespace alien_field;
  aliens.Write(kBlock, TwoNames(record.name, record.secondName, kNameCapacity));
  // The fixed values 1 and 4 sit between the sector and the fighters. The nine words end at 3870,
  // where the credits follow.
  const int16_t numbers[kNumberCount] = {record.sector, 1, 4, 0, record.fighters, 0, 0, 0, 0};
  for (size_t i = 0; i < kNumberCount; ++i) {
    WriteBlockInt16(aliens, kNumbers + 2 * i, numbers[i]);
  }
  // The 6 credit bytes are written unchecked like the rest, so the block ends at 3876.
  aliens.Write(kCredits, record.credits);
}

void ClearAlienBlock(File& aliens) {
  // Zeros block bytes 13 to 75, through the credits to the block's end; only the first 13 bytes
  // stay.
  WriteZeros(aliens, alien_field::kClearFrom, alien_field::kClearSize);
}

std::string ReadAlienName(File& aliens) {
  return ReadCountedStringAt(aliens, alien_field::kBlock, alien_field::kNameCapacity);
}

}  // namespace corvane
