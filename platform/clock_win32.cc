// The system clock of Windows, read through the C library: the time with its
// milliseconds, turned into local time by the C library's time zone rules.
#include <sys/timeb.h>
#include <time.h>
#include <windows.h>

#include "platform/clock.h"

namespace corvane {
namespace {

class SystemClock : public Clock {
 public:
  LocalTime Now() override {
    struct __timeb64 now;
    _ftime64(&now);
    struct tm tm;
    _localtime64_s(&tm, &now.time);
    return FromCalendarTime(tm, now.millitm / 1000.0);
  }

  void Sleep(double seconds) override {
    ::Sleep(seconds > 0 ? static_cast<DWORD>(seconds * 1000 + 0.5) : 0);
  }
};

}  // namespace

std::unique_ptr<Clock> NewSystemClock() { return std::make_unique<SystemClock>(); }

}  // namespace corvane
