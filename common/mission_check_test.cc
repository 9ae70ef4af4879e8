// The rules on mission records that need no game files. Evaluation's own
// tests check that evaluation follows them.
#include "common/mission_check.h"

#include <gtest/gtest.h>

#include <climits>

#include "common/mission_kinds.h"

namespace corvane {
namespace {

TEST(MissionExpired, MoreDaysThanTheLengthAndNeverFromDayZero) {
  MissionRecord m;
  m.missionType = kSearchAndDestroy;
  m.missionLength = 5;
  const struct {
    int32_t start, today;
    bool expired;
  } cases[] = {
      {1000, 1005, false}, {1000, 1006, true},  {1000, 900, false},
      {0, 30000, false},   {INT32_MIN, INT32_MAX, false},  // the difference wraps to -1
      {INT32_MAX, INT32_MIN + 10, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.today));
    m.startDay = c.start;
    EXPECT_EQ(MissionExpired(m, c.today), c.expired);
  }
}

// Whether evaluation can take a record, from the record alone.
TEST(MissionCheck, VerdictsOfEveryKind) {
  using V = RecordVerdict;
  const struct {
    uint8_t type, subtype, sector, recipient;
    bool expired, active;
    V verdict;
  } cases[] = {
      {1, 1, 0, 0, false, false, V::kSound},  // public: nobody to check
      {1, 2, 0, 1, false, true, V::kInvalidData},
      {1, 1, 0, 150, false, true, V::kInvalidData},
      {1, 1, 0, 149, false, true, V::kSound},  // the last player who can be chosen
      {1, 2, 0, 2, false, true, V::kSound},    // and the first
      {1, 1, 0, 7, false, false, V::kChosenPlayerMissing},
      {1, 2, 0, 7, false, true, V::kSound},
      {1, 3, 10, 2, false, true, V::kInvalidData},
      {1, 3, 11, 2, false, true, V::kSound},
      {1, 4, 4, 2, false, true, V::kNeverCompletes},
      {1, 5, 5, 2, false, true, V::kSound},
      {1, 7, 42, 2, false, true, V::kNeverCompletesNoFailureTexts},
      {1, 7, 42, 2, true, true, V::kInvalidData},
      {2, 3, 42, 2, false, true, V::kNeverCompletes},
      {2, 3, 42, 2, true, true, V::kSound},  // cleared without a word
      {3, 4, 10, 2, false, true, V::kInvalidData},
      {3, 5, 255, 0, false, false, V::kSound},
      {3, 9, 42, 2, false, true, V::kNoFailureTexts},
      {3, 9, 42, 2, true, true, V::kInvalidData},
      {9, 1, 42, 2, false, true, V::kInvalidData},
      {1, 4, 4, 2, true, true, V::kSound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int{c.type} << "/" << int{c.subtype} << " sector "
                                      << int{c.sector} << " for " << int{c.recipient}
                                      << (c.expired ? ", expired" : ""));
    MissionRecord m;
    m.missionType = c.type;
    m.missionSubType = c.subtype;
    m.recipient = c.recipient;
    m.target = c.subtype == kFerrengi || c.subtype == kAlien ? NameTarget("Axia Najapi")
                                                             : SectorTarget(c.sector);
    EXPECT_EQ(CheckMissionRecord(m, c.expired, c.active), c.verdict);
  }
}

}  // namespace
}  // namespace corvane
