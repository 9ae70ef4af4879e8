// The clock seam: the local date and time, read in one go.
#ifndef CORVANE_PLATFORM_CLOCK_H_
#define CORVANE_PLATFORM_CLOCK_H_

#include <ctime>
#include <memory>
#include <string>

namespace corvane {

struct LocalTime {
  int year = 1990;  // four digits
  int month = 1;    // 1 to 12
  int day = 1;      // 1 to 31
  int hour = 0;     // 0 to 23
  int minute = 0;
  int second = 0;
  // Seconds since midnight with their fraction, at the clock's finest
  // resolution; the random generator is seeded from it.
  double seconds_since_midnight = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;

  // Waits for about `seconds` (used between tries of a lock held elsewhere);
  // returns at once for no time, less than none, or not a number.
  virtual void Sleep(double seconds) = 0;
};

// The date as "mm-dd-yyyy", the form day numbers are computed from.
std::string DateText(const LocalTime& time);

// The date and time as "2026-12-12 04:10:00", as the log and the mission
// history write them.
std::string DateTimeText(const LocalTime& time);

// A calendar time of the C library (tm_sec up to 60, a leap second, which is
// read as 59) and the fraction of its second.
LocalTime FromCalendarTime(const std::tm& tm, double fraction);

// The local time of this machine, read through the C library.
std::unique_ptr<Clock> NewSystemClock();

}  // namespace corvane

#endif  // CORVANE_PLATFORM_CLOCK_H_
