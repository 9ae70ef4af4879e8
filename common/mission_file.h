// MISSIONS.DAT, the file both programs share: 50 mission slots and the
// generation parameters, 51 records of 60 bytes with no header.
#ifndef CORVANE_COMMON_MISSION_FILE_H_
#define CORVANE_COMMON_MISSION_FILE_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace corvane {

constexpr int kRecordSize = 60;
constexpr int kSlotCount = 50;
constexpr int kParameterRecordNumber = 51;
constexpr uint64_t kMissionFileSize = 3060;  // a valid file, exactly
static_assert(kMissionFileSize == uint64_t{kParameterRecordNumber} * kRecordSize);

using RecordBytes = std::array<uint8_t, kRecordSize>;

// Mission types and subtypes as stored.
enum MissionType : uint8_t { kInactive = 0, kSearchAndDestroy = 1, kRescue = 3 };
enum MissionSubType : uint8_t {
  kFerrengi = 1,
  kAlien = 2,
  kFighters = 3,
  kPort = 4,  // under type 1: an occupied Star Port
  kPlanet = 5,  // under type 1: an occupied planet
};

constexpr int kTargetSize = 40;
using Target = std::array<uint8_t, kTargetSize>;

// Field offsets of a mission record.
namespace mission_field {
constexpr int kType = 0;
constexpr int kSubType = 1;
constexpr int kLength = 2;
constexpr int kRecipient = 3;
constexpr int kTarget = 4;
constexpr int kExperienceReward = 44;
constexpr int kAlignmentReward = 46;
constexpr int kCreditReward = 48;
constexpr int kSpare = 52;
constexpr int kStartDay = 56;
static_assert(kTarget + kTargetSize == kExperienceReward);
static_assert(kCreditReward + 4 == kSpare && kSpare + 4 == kStartDay);
static_assert(kStartDay + 4 == kRecordSize);
}  // namespace mission_field

struct MissionRecord {
  uint8_t missionType = 0;
  uint8_t missionSubType = 0;
  uint8_t missionLength = 0;  // days
  uint8_t recipient = 0;      // 0: everyone
  // Ferrengi and Alien: the pilot's name filled with blanks; otherwise the
  // sector number as byte 0, then zero bytes.
  Target target{};
  int16_t experienceReward = 0;
  int16_t alignmentReward = 0;
  int32_t creditReward = 0;
  std::array<uint8_t, 4> spare{};
  int32_t startDay = 0;  // day number of creation; 0: never runs out of time

  bool operator==(const MissionRecord&) const = default;
};

// The creation marker: in every mission the generator creates, and in every
// slot the editor makes active, the spare bytes hold the length of the
// announcement file when the mission began (unsigned 32-bit), so that a kill
// line older than the mission never completes it, and so that a run reads
// only what follows the oldest marker. 0, as in missions made before there
// were markers, means the whole file.
uint32_t CreationMarker(const MissionRecord& record);
// Stores the length; 0 for a file of 4 GiB or longer.
void SetCreationMarker(MissionRecord& record, uint64_t announcement_length);

// Field offsets of the parameter record.
namespace parameter_field {
constexpr int kReserved = 0;
constexpr int kReservedSize = 10;
constexpr int kCreationPercentage = 10;
constexpr int kBaseGenerationValue = 11;  // at an odd offset: records are packed
constexpr int kUnused = 13;
constexpr int kUnusedSize = 47;
static_assert(kReserved + kReservedSize == kCreationPercentage);
static_assert(kUnused + kUnusedSize == kRecordSize);
}  // namespace parameter_field

struct ParameterRecord {
  std::array<uint8_t, parameter_field::kReservedSize> reserved{};
  uint8_t creationPercentage = 0;
  int16_t baseGenerationValue = 0;
  std::array<uint8_t, parameter_field::kUnusedSize> unused{};

  bool operator==(const ParameterRecord&) const = default;
};

RecordBytes EncodeMissionRecord(const MissionRecord& record);
MissionRecord DecodeMissionRecord(const RecordBytes& bytes);
RecordBytes EncodeParameterRecord(const ParameterRecord& record);
ParameterRecord DecodeParameterRecord(const RecordBytes& bytes);

// The experience reward of a blank slot: the generator writes 2, the editor 0.
constexpr int16_t kGeneratorBlankExperience = 2;
constexpr int16_t kEditorBlankExperience = 0;

// A free slot: all zero but the target (the byte 1, then 39 blanks) and the
// experience reward given.
MissionRecord BlankMissionRecord(int16_t experience_reward);

// The parameters of a new file: ten "0" characters, 25 percent, base 100.
ParameterRecord DefaultParameterRecord();

// A target holding a name, filled up with blanks to 40 bytes; a longer name
// is cut at 40.
Target NameTarget(std::string_view name);

// A target holding a sector: the byte, then 39 zero bytes.
Target SectorTarget(uint8_t sector);

// The target with leading and trailing blanks removed (zero bytes stay): the
// pilot's name as the game's lines carry it.
std::string TargetName(const MissionRecord& mission);

// The sector of a sector target: its first byte.
inline int TargetSector(const MissionRecord& mission) { return mission.target[0]; }

// Record n (1 to 51) of the file. Error (kCorrupt) when the file is too short
// to hold it: the file's length was checked at start.
RecordBytes ReadRecord(File& file, int n);

// Writes record n; a write beyond the end extends the file.
void WriteRecord(File& file, int n, const RecordBytes& bytes);

inline MissionRecord ReadMissionRecord(File& file, int slot) {
  return DecodeMissionRecord(ReadRecord(file, slot));
}
inline void WriteMissionRecord(File& file, int slot, const MissionRecord& record) {
  WriteRecord(file, slot, EncodeMissionRecord(record));
}
inline ParameterRecord ReadParameterRecord(File& file) {
  return DecodeParameterRecord(ReadRecord(file, kParameterRecordNumber));
}
inline void WriteParameterRecord(File& file, const ParameterRecord& record) {
  WriteRecord(file, kParameterRecordNumber, EncodeParameterRecord(record));
}

// Fills a new, empty file: the blank record with the given experience reward
// into slots 1 to 50 in order, then the default parameters as record 51,
// which are also returned.
ParameterRecord FillNewMissionFile(File& file, int16_t blank_experience);

}  // namespace corvane

#endif  // CORVANE_COMMON_MISSION_FILE_H_
