// Clock texts shared by both programs, and what the system clocks share.
#include "platform/clock.h"

#include <cstdio>

namespace corvane {

std::string DateText(const LocalTime& time) {
  char text[32];
  // Month first: December 12, 2026 gives "12-12-2026".
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", time.month, time.day, time.year);
  return text;
}

std::string DateTimeText(const LocalTime& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                time.day, time.hour, time.minute, time.second);
  return text;
}

LocalTime FromCalendarTime(const std::tm& tm, double fraction) {
  LocalTime t;
  // The C library counts years from 1900 and months from 0, so tm_year 126 and tm_mon 11 become
  // 2026 and 12.
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
  // The fraction is added after the clamp, so 23:59:60.5 gives 86399.5.
  t.seconds_since_midnight = t.hour * 3600.0 + t.minute * 60.0 + t.second + fraction;
  return t;
}

}  // namespace corvane
