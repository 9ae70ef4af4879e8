// The rules on mission records that need no game files. Evaluation's own
// tests check that evaluation follows them.
#include "common/mission_check.h"

#include <gtest/gtest.h>

#include <climits>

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

}  // namespace
}  // namespace corvane
