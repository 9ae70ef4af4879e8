// The system clock's wait returns for every time it is given, also those the
// system refuses to wait.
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
  } cases[] = {
      {"none", 0},
      {"a part of a second less than none", -0.5},
      {"whole seconds less than none", -3},
      {"not a number", std::nan("")},
      {"a moment", 0.001},
  };
  const std::unique_ptr<Clock> clock = NewSystemClock();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clock->Sleep(c.seconds);
  }
}

}  // namespace
}  // namespace corvane
