// The game's value encodings and day numbers against known values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "common/coding.h"
#include "common/counted_string.h"
#include "common/day_number.h"
#include "platform/error.h"
#include "common/real48.h"
#include "testing/test_support.h"

namespace corvane {
namespace {

using testing::Bytes;
using testing::Hex;

// -2 is FE FF with the low byte first. 2000000 is 0x001E8480, stored as 80 84 1E 00. INT32_MIN
// checks that the sign bit survives the unsigned shifts both ways.
TEST(Coding, LittleEndianTwosComplement) {
  uint8_t b[4];
  PutInt16(b, -2);
  EXPECT_EQ(b[0], 0xFE);
  EXPECT_EQ(b[1], 0xFF);
  EXPECT_EQ(GetInt16(b), -2);
  PutInt32(b, 2000000);
  EXPECT_EQ(Hex(Bytes(b, b + 4)), "80 84 1E 00");
  EXPECT_EQ(GetInt32(b), 2000000);
  PutInt32(b, INT32_MIN);
  EXPECT_EQ(GetInt32(b), INT32_MIN);
}

// A power of two 2^k has 129 + k as its first byte, so 1 is 0x81 and 0.5 is 0x80. 1000 and -1000
// differ only in the top bit of the last byte, and zero is six zero bytes.
TEST(Real48, KnownValuesBothWays) {
  const struct {
    double value;
    Real48 bytes;
  } cases[] = {
      {0, {0, 0, 0, 0, 0, 0}},
      {1, {0x81, 0, 0, 0, 0, 0}},
      {0.5, {0x80, 0, 0, 0, 0, 0}},
      {1000, {0x8A, 0, 0, 0, 0, 0x7A}},
      {2000000, {0x95, 0, 0, 0, 0x24, 0x74}},
      {32000, {0x8F, 0, 0, 0, 0, 0x7A}},
      {682000, {0x94, 0, 0, 0, 0x81, 0x26}},
      {-1000, {0x8A, 0, 0, 0, 0, 0xFA}},
      {1220.5, {0x8B, 0, 0, 0, 0x90, 0x18}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const Real48 encoded = EncodeReal48(c.value);
    EXPECT_EQ(Hex(Bytes(encoded.begin(), encoded.end())),
              Hex(Bytes(c.bytes.begin(), c.bytes.end())));
    // Decoding is compared exactly, so each listed value must be representable without loss.
    EXPECT_EQ(DecodeReal48(c.bytes), c.value);
  }
}

TEST(Real48, PowersOfTwoGetTheExactExponent) {
  for (int k = 0; k <= 40; ++k) {
    SCOPED_TRACE(k);
    const Real48 bytes = EncodeReal48(std::ldexp(1.0, k));
    EXPECT_EQ(bytes[0], 129 + k);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(bytes[i], 0);
    // Just below a power of two the exponent is one less.
    EXPECT_EQ(EncodeReal48(std::ldexp(1.0, k) - std::ldexp(1.0, k - 30))[0], 128 + k);
  }
}

TEST(Real48, WholeNumbersRoundTrip) {
  std::vector<double> values = {1, 2, 3, 127, 128, 255, 256, 65535, 65536,
                                 2147483647.0, 2147483646.0, 1073741825.0};
  // Each step multiplies by about 1.37 and adds one, spreading whole numbers over the 31-bit
  // range.
  for (double v = 1; v < 2147483647.0; v = std::floor(v * 1.37) + 1) values.push_back(v);
  for (double v : values) {
    SCOPED_TRACE(v);
    EXPECT_EQ(DecodeReal48(EncodeReal48(v)), v);
    // The negated value is checked as well, since its encoding differs only in the sign bit.
    EXPECT_EQ(DecodeReal48(EncodeReal48(-v)), -v);
  }
}

TEST(Real48, FractionIsTruncatedNotRounded) {
  // 1 + 2^-40 needs a 40th fraction bit; truncation drops it.
  const Real48 bytes = EncodeReal48(1 + std::ldexp(1.0, -40));
  EXPECT_EQ(DecodeReal48(bytes), 1.0);
  // Just below 2 every one of the 39 fraction bits is set.
  const Real48 below_two = EncodeReal48(2 - std::ldexp(1.0, -45));
  // Four FF bytes and the seven low bits of 7F give 32 + 7 = 39 set fraction bits, with the sign
  // bit clear.
  EXPECT_EQ(Hex(Bytes(below_two.begin(), below_two.end())), "81 FF FF FF FF 7F");
}

TEST(CountedString, Reads) {
  const struct {
    const char* name;
    Bytes field;
    std::string text;
  } cases[] = {
      {"empty", {0, 'A', 'B', 'C'}, ""},
      {"part", {2, 'A', 'B', 'C'}, "AB"},
      {"full", {3, 'A', 'B', 'C'}, "ABC"},
      {"length beyond the field", {50, 'A', 'B', 'C'}, "ABC"},
      {"zero bytes and blanks kept", {3, 'A', 0, ' '}, std::string("A\0 ", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A length above the field's three characters is clamped. Zero bytes and blanks inside the
    // length are kept, not trimmed.
    EXPECT_EQ(ReadCountedString(c.field), c.text);
  }
}

TEST(CountedString, WritesZeroBytesAfterTheText) {
  // A capacity of 41 gives 42 bytes: length 6, the six characters, then 35 zero bytes.
  const std::vector<uint8_t> bytes = WriteCountedString("Voor I", 41);
  ASSERT_EQ(bytes.size(), 42u);
  EXPECT_EQ(bytes[0], 6);
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 7), "Voor I");
  for (size_t i = 7; i < 42; ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(WriteCountedString(std::string(25, 'x'), 25)[0], 25);
  // Exactly the capacity fits, and one character more throws.
  EXPECT_THROW(WriteCountedString(std::string(26, 'x'), 25), Error);
}

TEST(DayNumber, KnownDates) {
  const struct {
    const char* date;
    int32_t day;
  } cases[] = {
      {"01-01-1990", 1},    {"12-31-1990", 365},  {"12-31-1993", 1461},
      {"02-28-1992", 789},  {"02-29-1992", 790},  {"03-01-1992", 791},
      {"03-01-2000", 3713}, {"09-17-2079", 32767}, {"06-15-1985", 166},
      {"01-01-1985", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    // 12-31-1993 is 365 * 3 + 366 = 1461. Years before 1990 add nothing, so 06-15-1985 counts only
    // its days in the year, 31 + 28 + 31 + 30 + 31 + 15 = 166.
    EXPECT_EQ(DayNumber(c.date), c.day);
  }
}

TEST(DayNumber, ConsecutiveDaysAcrossCenturies) {
  // 2100 is no leap year: 28 February and 1 March are neighbours.
  EXPECT_EQ(DayNumber("03-01-2100") - DayNumber("02-28-2100"), 1);
  // 2096 is a leap year, so 29 February lies between the two days.
  EXPECT_EQ(DayNumber("03-01-2096") - DayNumber("02-28-2096"), 2);
  EXPECT_EQ(DayNumber("01-01-2027") - DayNumber("12-31-2026"), 1);
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(2100));
  EXPECT_FALSE(IsLeapYear(2026));
}

// Every day from 1985 to 2100 gives back its date text's day number, and the
// days before day 1 count backwards.
TEST(DayNumber, DateOfDayNumberInvertsIt) {
  char text[16];
  // The loop starts at day -399, in 1988, to cover days before day 1.
  for (int32_t day = DayNumber("01-01-1990") - 400; day <= DayNumber("12-31-2100"); ++day) {
    const CalendarDate date = DateOfDayNumber(day);
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month, date.day, date.year);
    if (day >= 1) {
      ASSERT_EQ(DayNumber(text), day) << text;
    } else {
      // Days 0 down to -364 fill 1989's 365 days, and day -365 is the last of 1988.
      ASSERT_EQ(date.year, day > -365 ? 1989 : 1988) << text;
    }
  }
  const CalendarDate zero = DateOfDayNumber(0);
  // Day 0 is the day before day 1, 31 December 1989.
  EXPECT_EQ(zero.year * 10000 + zero.month * 100 + zero.day, 19891231);
}

}  // namespace
}  // namespace corvane
