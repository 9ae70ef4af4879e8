// Whether an active mission record can be evaluated as its kind says, from
// the record, the day and whether its recipient plays (not from what became
// of its target): when its time is up, the records evaluation ends as invalid
// data, and those that can never complete. The editor can leave any of these
// in a slot; evaluation and corvane-show's report both ask here.
#ifndef CORVANE_COMMON_MISSION_CHECK_H_
#define CORVANE_COMMON_MISSION_CHECK_H_

#include <cstdint>

#include "common/mission_file.h"

namespace corvane {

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
