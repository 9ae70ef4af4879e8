// Day numbers from the date text, counted the way the mission file's start
// days have always been counted.
#include "common/day_number.h"

namespace corvane {
namespace {

// January to December, two digits a month (February 28).
constexpr std::string_view kMonthLengths = "312831303130313130313031";

int Digits(std::string_view text, size_t first, size_t count) {
  int value = 0;
  for (size_t i = first; i < first + count && i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int32_t DayNumber(std::string_view date_text) {
  const int month = Digits(date_text, 0, 2);
  const int day = Digits(date_text, 3, 2);
  const int year = Digits(date_text, 6, 4);
  int32_t sum = 0;
  for (int i = 1; i <= month - 1 && i <= 12; ++i) {
    sum += Digits(kMonthLengths, static_cast<size_t>(2 * i - 2), 2);
  }
  if (month > 2 && IsLeapYear(year)) sum += 1;
  for (int y = 1990; y <= year - 1; ++y) sum += IsLeapYear(y) ? 366 : 365;
  return sum + day;
}

CalendarDate DateOfDayNumber(int32_t day) {
  CalendarDate date;
  int32_t left = day;  // the day of date.year, counted from 1
  while (left < 1) {
    --date.year;
    left += IsLeapYear(date.year) ? 366 : 365;
  }
  for (int length = IsLeapYear(date.year) ? 366 : 365; left > length;
       length = IsLeapYear(date.year) ? 366 : 365) {
    left -= length;
    ++date.year;
  }
  for (; date.month < 12; ++date.month) {
    int length = Digits(kMonthLengths, static_cast<size_t>(2 * date.month - 2), 2);
    if (date.month == 2 && IsLeapYear(date.year)) ++length;
    if (left <= length) break;
    left -= length;
  }
  date.day = static_cast<int>(left);
  return date;
}

}  // namespace corvane
