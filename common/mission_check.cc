// The evaluation's rules on records, apart from the files of the game.
#include "common/mission_check.h"

#include "common/host_files.h"

namespace corvane {

bool MissionExpired(const MissionRecord& mission, int32_t today) {
  if (mission.startDay == 0) return false;
  const auto days =
      static_cast<int32_t>(static_cast<uint32_t>(today) - static_cast<uint32_t>(mission.startDay));
  return days > mission.missionLength;
}

RecordVerdict CheckMissionRecord(const MissionRecord& mission, bool expired,
                                 bool recipient_active) {
  const int type = mission.missionType;
  const int sub = mission.missionSubType;
  const int s = TargetSector(mission);
  const int r = mission.recipient;
  // The kinds that have failure texts; the others are invalid data when
  // their time is up (type 2 is cleared without a word).
  const bool failure_texts = (type == kSearchAndDestroy && sub >= kFerrengi && sub <= kPlanet) ||
                             (type == kRescue && (sub == kPort || sub == kPlanet));
  if (expired) {
    return failure_texts || type == kSilentType ? RecordVerdict::kSound
                                                : RecordVerdict::kInvalidData;
  }
  const bool fighter_sector = s >= kFirstFighterSector && s <= kLastFighterSector;
  const bool occupied_sector = s >= kFirstOccupiedSector && s <= kLastOccupiedSector;
  if (type == kSearchAndDestroy) {
    switch (sub) {
      case kFerrengi:
      case kAlien:
        if (r == 0) return RecordVerdict::kSound;
        if (r == kFirstPlayer || r > kLastCountedPlayer) return RecordVerdict::kInvalidData;
        return recipient_active ? RecordVerdict::kSound : RecordVerdict::kChosenPlayerMissing;
      case kFighters:
        return fighter_sector ? RecordVerdict::kSound : RecordVerdict::kInvalidData;
      case kPort:
      case kPlanet:
        return occupied_sector ? RecordVerdict::kSound : RecordVerdict::kNeverCompletes;
      default:
        return RecordVerdict::kNeverCompletesNoFailureTexts;
    }
  }
  if (type == kSilentType) return RecordVerdict::kNeverCompletes;
  if (type == kRescue) {
    if (!fighter_sector) return RecordVerdict::kInvalidData;
    return failure_texts ? RecordVerdict::kSound : RecordVerdict::kNoFailureTexts;
  }
  return RecordVerdict::kInvalidData;
}

}  // namespace corvane
