// The system clock's wait returns for every time it is given, also those the
// system refuses to wait.
#include <chrono>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace corvane {
namespace {

// A wait that never returns fails by the time limit ctest sets on these
// tests (platform/CMakeLists.txt); it is not a speed goal.
TEST(SystemClock, SleepReturnsForNoTimeLessThanNoneAndNotANumber) {
  const struct {
    const char* name;
    double seconds;
    double waits;  // at least
  } cases[] = {
      {"none", 0, 0},
      {"a part of a second less than none", -0.5, 0},
      {"whole seconds less than none", -3, 0},
      {"not a number", std::nan(""), 0},
      {"a moment", 0.05, 0.05},
  };
  const std::unique_ptr<Clock> clock = NewSystemClock();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = std::chrono::steady_clock::now();
    clock->Sleep(c.seconds);
    const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
    // A time the system refuses is not waited as another: far less than a
    // second passes. A moment is waited, give or take a tick of the
    // system's timer.
    if (c.waits == 0) {
      EXPECT_LT(waited.count(), 1.0);
    }
    EXPECT_GE(waited.count(), c.waits - 0.016);
  }
}

}  // namespace
}  // namespace corvane
