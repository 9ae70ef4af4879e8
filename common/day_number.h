// Day numbers: days counted so that 1 January 1990 is day 1. A mission's
// start day and the day of each later run are compared as day numbers.
#ifndef CORVANE_COMMON_DAY_NUMBER_H_
#define CORVANE_COMMON_DAY_NUMBER_H_

#include <cstdint>
#include <string_view>

namespace corvane {

// Gregorian: divisible by 4, and either not by 100 or by 400.
bool IsLeapYear(int year);

// The day number of a date text "mm-dd-yyyy"; only the digit positions are
// read (month 1-2, day 4-5, year 7-10). Years before 1990 add no whole years.
// The text must be 10 characters long.
int32_t DayNumber(std::string_view date_text);

struct CalendarDate {
  int year = 1990;
  int month = 1;
  int day = 1;
};

// The date whose day number is `day`: 1 is 1 January 1990, 0 the day before,
// and so on backwards.
CalendarDate DateOfDayNumber(int32_t day);

}  // namespace corvane

#endif  // CORVANE_COMMON_DAY_NUMBER_H_
