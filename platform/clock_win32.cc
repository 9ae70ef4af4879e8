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
    LocalTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    t.seconds_since_midnight =
        t.hour * 3600.0 + t.minute * 60.0 + t.second + now.millitm / 1000.0;
    return t;
  }

  void Sleep(double seconds) override {
    ::Sleep(seconds > 0 ? static_cast<DWORD>(seconds * 1000 + 0.5) : 0);
  }
};

}  // namespace

std::unique_ptr<Clock> NewSystemClock() { return std::make_unique<SystemClock>(); }

}  // namespace corvane
