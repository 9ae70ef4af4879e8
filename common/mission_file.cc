// Records of MISSIONS.DAT, encoded field by field.
#include "common/mission_file.h"

#include <algorithm>

#include "common/coding.h"
#include "platform/error.h"

namespace corvane {

// Starts from a zeroed 60-byte buffer and puts each field at its mission_field offset; PutInt16
// and PutInt32 lay numbers out low byte first, as the tests show: an experience reward of -2
// becomes FE FF at offsets 44 and 45.
RecordBytes EncodeMissionRecord(const MissionRecord& r) {
  using namespace mission_field;
  RecordBytes b{};
  b[kType] = r.missionType;
  b[kSubType] = r.missionSubType;
  b[kLength] = r.missionLength;
  b[kRecipient] = r.recipient;
  std::copy(r.target.begin(), r.target.end(), b.begin() + kTarget);
  PutInt16(&b[kExperienceReward], r.experienceReward);
  PutInt16(&b[kAlignmentReward], r.alignmentReward);
  PutInt32(&b[kCreditReward], r.creditReward);
  // The spare bytes are copied as they stand, so a marker set by SetCreationMarker survives
  // encoding.
  std::copy(r.spare.begin(), r.spare.end(), b.begin() + kSpare);
  PutInt32(&b[kStartDay], r.startDay);
  return b;
}

MissionRecord DecodeMissionRecord(const RecordBytes& b) {
  using namespace mission_field;
  MissionRecord r;
  r.missionType = b[kType];
  r.missionSubType = b[kSubType];
  r.missionLength = b[kLength];
  r.recipient = b[kRecipient];
  std::copy_n(b.begin() + kTarget, kTargetSize, r.target.begin());
  r.experienceReward = GetInt16(&b[kExperienceReward]);
  r.alignmentReward = GetInt16(&b[kAlignmentReward]);
  r.creditReward = GetInt32(&b[kCreditReward]);
  std::copy_n(b.begin() + kSpare, r.spare.size(), r.spare.begin());
  r.startDay = GetInt32(&b[kStartDay]);
  return r;
}

// Reads the four spare bytes as a signed number and reinterprets it as unsigned, so a marker above
// 2^31 comes back as stored, not negative.
uint32_t CreationMarker(const MissionRecord& record) {
  return static_cast<uint32_t>(GetInt32(record.spare.data()));
}

void SetCreationMarker(MissionRecord& record, uint64_t announcement_length) {
  // Exactly UINT32_MAX still fits; one byte more stores 0, which readers take as the whole file.
  const uint32_t marker =
      announcement_length <= UINT32_MAX ? static_cast<uint32_t>(announcement_length) : 0;
  PutInt32(record.spare.data(), static_cast<int32_t>(marker));
}

RecordBytes EncodeParameterRecord(const ParameterRecord& r) {
  using namespace parameter_field;
  RecordBytes b{};
  std::copy(r.reserved.begin(), r.reserved.end(), b.begin() + kReserved);
  b[kCreationPercentage] = r.creationPercentage;
  // Written byte by byte at the odd offset 11, so no alignment is needed; the default 100 becomes
  // 64 00.
  PutInt16(&b[kBaseGenerationValue], r.baseGenerationValue);
  // Reserved and unused bytes go back as read, so a decoded record re-encodes to the same 60
  // bytes.
  std::copy(r.unused.begin(), r.unused.end(), b.begin() + kUnused);
  return b;
}

ParameterRecord DecodeParameterRecord(const RecordBytes& b) {
  using namespace parameter_field;
  ParameterRecord r;
  std::copy_n(b.begin() + kReserved, kReservedSize, r.reserved.begin());
  r.creationPercentage = b[kCreationPercentage];
  r.baseGenerationValue = GetInt16(&b[kBaseGenerationValue]);
  std::copy_n(b.begin() + kUnused, kUnusedSize, r.unused.begin());
  return r;
}

MissionRecord BlankMissionRecord(int16_t experience_reward) {
  MissionRecord r;
  // Blanks first, then byte 0 set to 1; every other field keeps its zero default, startDay
  // included.
  r.target.fill(' ');
  r.target[0] = 1;
  r.experienceReward = experience_reward;
  return r;
}

ParameterRecord DefaultParameterRecord() {
  ParameterRecord r;
  r.reserved.fill('0');
  r.creationPercentage = 25;
  r.baseGenerationValue = 100;
  return r;
}

Target NameTarget(std::string_view name) {
  Target t;
  t.fill(' ');
  // At most 40 bytes are copied, so a longer name is cut and a shorter one keeps the blanks after
  // it: "Zed" gives "Zed" and 37 blanks.
  std::copy_n(name.begin(), std::min<size_t>(name.size(), kTargetSize), t.begin());
  return t;
}

Target SectorTarget(uint8_t sector) {
  // Zero-filled, unlike NameTarget, so bytes 1 to 39 are 0.
  Target t{};
  t[0] = sector;
  return t;
}

std::string TargetName(const MissionRecord& mission) {
  const std::string target(mission.target.begin(), mission.target.end());
  // Only blanks are trimmed: a sector target's zero bytes stay, so its result is all 40 bytes; an
  // all-blank target gives "".
  const size_t first = target.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return target.substr(first, target.find_last_not_of(' ') - first + 1);
}

RecordBytes ReadRecord(File& file, int n) {
  RecordBytes bytes;
  // Records count from 1: record 1 starts at 0, record 51 at 3000.
  const uint64_t offset = uint64_t{kRecordSize} * static_cast<uint64_t>(n - 1);
  // A read shorter than 60 bytes throws kCorrupt, reporting the file's present size beside the
  // expected 3060.
  if (file.Read(offset, bytes) != bytes.size()) {
    throw Error(ErrorKind::kCorrupt,
                file.name() + ": record " + std::to_string(n) +
                    " is cut short (the file now holds " +
                    std::to_string(file.Size()) + " bytes, not " +
                    std::to_string(kMissionFileSize) + ")");
  }
  return bytes;
}

void WriteRecord(File& file, int n, const RecordBytes& bytes) {
  file.Write(uint64_t{kRecordSize} * static_cast<uint64_t>(n - 1), bytes);
}

ParameterRecord FillNewMissionFile(File& file, int16_t blank_experience) {
  const MissionRecord blank = BlankMissionRecord(blank_experience);
  // Slots 1 to 50 are written in order, then record 51, so an empty file grows to 3060 bytes.
  for (int slot = 1; slot <= kSlotCount; ++slot) WriteMissionRecord(file, slot, blank);
  const ParameterRecord defaults = DefaultParameterRecord();
  WriteParameterRecord(file, defaults);
  return defaults;
}

}  // namespace corvane
