// What the generator's evaluation makes of an active mission record, apart
// from what became of its target: when its time is up, the records it ends
// as invalid data, and those that can never complete. The editor can leave
// any of these in a slot.
#ifndef CORVANE_COMMON_MISSION_CHECK_H_
#define CORVANE_COMMON_MISSION_CHECK_H_

#include <cstdint>

#include "common/mission_file.h"

namespace corvane {

// Sector targets that the completion checks accept.
constexpr int kFirstFighterSector = 11;
constexpr int kLastFighterSector = 1000;
constexpr int kFirstOccupiedSector = 5;
constexpr int kLastOccupiedSector = 400;

// No program stores type 2, but a slot may hold it: it never completes and,
// when its time is up, is cleared without a word.
constexpr uint8_t kSilentType = 2;

// Whether the mission has run out of time on day `today`: its start day is
// not 0 and more than its length in days lies between them. The difference
// is a signed 32-bit number, as day numbers are stored: a clock set back
// gives a negative difference and never fails a mission, and a difference
// beyond 32 bits wraps round.
bool MissionExpired(const MissionRecord& mission, int32_t today);

enum class RecordVerdict {
  kSound,                // evaluated as its kind says
  kInvalidData,          // the next run ends it with "Invalid Mission Data"
  kChosenPlayerMissing,  // the next run ends it with "Chosen player nonexistent"
  kNeverCompletes,       // runs until its time is up, then fails as usual
  kNoFailureTexts,       // may complete; ended as invalid data when its time is up
  kNeverCompletesNoFailureTexts,  // never completes; ended as invalid data when its time is up
};

// The verdict on an active record (type not 0) at the next run: `expired` as
// MissionExpired says for that day, `recipient_active` whether the
// recipient's status is 1.
RecordVerdict CheckMissionRecord(const MissionRecord& mission, bool expired,
                                 bool recipient_active);

}  // namespace corvane

#endif  // CORVANE_COMMON_MISSION_CHECK_H_
