// Clock texts shared by both programs.
#include "platform/clock.h"

#include <cstdio>

namespace corvane {

std::string DateText(const LocalTime& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", time.month, time.day, time.year);
  return text;
}

}  // namespace corvane
