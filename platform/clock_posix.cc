// The system clock. It reads the time through the C library (clock_gettime
// and localtime_r), never by a raw system call, so that tools which fake the
// time for a whole process also set the time our programs see.
#include <errno.h>
#include <time.h>

#include <algorithm>

#include "platform/clock.h"

namespace corvane {
namespace {

class SystemClock : public Clock {
 public:
  LocalTime Now() override {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tm;
    const time_t seconds = ts.tv_sec;
    localtime_r(&seconds, &tm);
    return FromCalendarTime(tm, ts.tv_nsec / 1e9);
  }

  // Sleeps again for the rest only when a signal woke it early: a time the
  // system refuses (EINVAL) would be refused again and again.
  void Sleep(double seconds) override {
    if (!(seconds > 0)) return;  // nothing to wait, NaN included
    seconds = std::min(seconds, kLongestSleep);
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = std::min(static_cast<long>((seconds - static_cast<double>(ts.tv_sec)) * 1e9),
                          999999999L);
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
  }

 private:
  static constexpr double kLongestSleep = 86400;  // well within any time_t
};

}  // namespace

std::unique_ptr<Clock> NewSystemClock() { return std::make_unique<SystemClock>(); }

}  // namespace corvane
