// The rules on records, read from the table of mission kinds.
#include "common/mission_check.h"

#include "common/host_files.h"
#include "common/mission_kinds.h"

namespace corvane {

bool MissionExpired(const MissionRecord& mission, int32_t today) {
  if (mission.startDay == 0) return false;
  // Subtracting as unsigned keeps the wrap defined; read back as signed, a clock set back gives a
  // negative count, and start INT32_MIN to today INT32_MAX gives -1.
  const auto days =
      static_cast<int32_t>(static_cast<uint32_t>(today) - static_cast<uint32_t>(mission.startDay));
  return days > mission.missionLength;
}

RecordVerdict CheckMissionRecord(const MissionRecord& mission, bool expired,
                                 bool recipient_active) {
  const MissionKind& kind = KindOf(mission);
  const bool failure_texts = kind.expiry != Expiry::kInvalid;
  // An expired record is judged before any recipient or target check: kinds with failure texts
  // fail as usual, others are invalid data.
  if (expired) return failure_texts ? RecordVerdict::kSound : RecordVerdict::kInvalidData;
  const int r = mission.recipient;
  // Recipient 0 skips these checks.
  if (kind.checksRecipient && r != 0) {
    if (r == kFirstPlayer || r > kLastCountedPlayer) return RecordVerdict::kInvalidData;
    if (!recipient_active) return RecordVerdict::kChosenPlayerMissing;
  }
  const int s = TargetSector(mission);
  // Only kinds that target a sector can lie outside.
  const bool outside = kind.target == TargetForm::kSector && !TakesSector(kind, s);
  if (outside && kind.invalidOutside) return RecordVerdict::kInvalidData;
  // An outside sector in a kind without invalidOutside leaves the record running but never
  // completing.
  if (outside || kind.completion == Completion::kNever) {
    return failure_texts ? RecordVerdict::kNeverCompletes
                         : RecordVerdict::kNeverCompletesNoFailureTexts;
  }
  return failure_texts ? RecordVerdict::kSound : RecordVerdict::kNoFailureTexts;
}

}  // namespace corvane
