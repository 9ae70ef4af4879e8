// Subspace message records and their stamps.
#include <gtest/gtest.h>

#include "platform/error.h"
#include "common/subspace.h"
#include "testing/test_support.h"

namespace corvane {
namespace {

using testing::Bytes;

LocalTime At(int year, int month, int day, int hour, int minute, int second) {
  return LocalTime{year, month, day, hour, minute, second, 0};
}

// The cases cover both ends: hour 0 is 12 AM, 11 is AM, 12 is PM, and 13, 21 and 23 fold down to
// 01, 09 and 11.
TEST(SubspaceMessage, TimeText) {
  const struct {
    int hour, minute, second;
    const char* text;
  } cases[] = {
      {0, 5, 9, "12:05:09 AM"},   {9, 15, 0, "09:15:00 AM"}, {11, 59, 59, "11:59:59 AM"},
      {12, 30, 0, "12:30:00 PM"}, {13, 0, 0, "01:00:00 PM"}, {21, 5, 30, "09:05:30 PM"},
      {21, 15, 0, "09:15:00 PM"}, {23, 0, 0, "11:00:00 PM"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MessageTimeText(At(2026, 1, 1, c.hour, c.minute, c.second)), c.text);
  }
}

// The year is shifted by 12 and taken modulo 100: 1992 becomes 2004 ("04"), and 2088 becomes 2100,
// which wraps to "00".
TEST(SubspaceMessage, DateTextRunsTwelveYearsAhead) {
  EXPECT_EQ(MessageDateText(At(1992, 7, 3, 0, 0, 0)), "07/03/04");
  EXPECT_EQ(MessageDateText(At(1999, 12, 31, 0, 0, 0)), "12/31/11");
  EXPECT_EQ(MessageDateText(At(2024, 12, 31, 0, 0, 0)), "12/31/36");
  EXPECT_EQ(MessageDateText(At(2088, 1, 1, 0, 0, 0)), "01/01/00");
}

TEST(SubspaceMessage, NumbersCarryABlankOrTheirSign) {
  EXPECT_EQ(NumberText(42), " 42");
  EXPECT_EQ(NumberText(0), " 0");
  EXPECT_EQ(NumberText(-3), "-3");
  // The largest int16-free credit value still gets its leading blank and all its digits.
  EXPECT_EQ(NumberText(2147483647), " 2147483647");
}

TEST(SubspaceMessage, RecordLayout) {
  // The colour codes are stored as written, so the count byte is 4 for "~EHi".
  const MessageBytes b = EncodeSubspaceMessage("~EHi", -2, 1, At(2026, 12, 12, 21, 5, 30));
  Bytes expected(186, 0);
  expected[0] = 4;
  std::copy_n("~EHi", 4, expected.begin() + 1);
  // Recipient -2 is stored low byte first in two's complement: 0xFE, 0xFF.
  expected[161] = 0xFE;
  expected[162] = 0xFF;
  expected[163] = 1;
  expected[165] = 11;
  std::copy_n("09:05:30 PM", 11, expected.begin() + 166);
  expected[177] = 8;
  // 2026 plus 12 is 2038, so the date stamp ends in "38".
  std::copy_n("12/12/38", 8, expected.begin() + 178);
  EXPECT_EQ(testing::Hex(Bytes(b.begin(), b.end())), testing::Hex(expected));

  const MessageBytes empty = EncodeSubspaceMessage("", 7, 0, At(2026, 1, 1, 0, 0, 0));
  // An empty text leaves the count byte and all 160 text bytes at zero.
  for (size_t i = 0; i <= 160; ++i) EXPECT_EQ(empty[i], 0) << i;
  const MessageBytes full =
      EncodeSubspaceMessage(std::string(160, 'x'), 7, 0, At(2026, 1, 1, 0, 0, 0));
  EXPECT_EQ(full[0], 160);
  for (size_t i = 1; i <= 160; ++i) EXPECT_EQ(full[i], 'x') << i;
  EXPECT_EQ(full[161], 7);

  const SubspaceMessage back = DecodeSubspaceMessage(b);
  EXPECT_EQ(back.text, "~EHi");
  EXPECT_EQ(back.recipient, -2);
  EXPECT_EQ(back.firstLineFlag, 1);
  EXPECT_EQ(back.time, "09:05:30 PM");
  EXPECT_EQ(back.date, "12/12/38");
  // A full-length field decodes back to all 160 characters.
  EXPECT_EQ(DecodeSubspaceMessage(full).text, std::string(160, 'x'));
}

TEST(SubspaceMessage, ColorCodes) {
  const struct {
    const char* text;
    const char* runs;  // colour:text|...
    const char* plain;
  } cases[] = {
      {"plain", "-1:plain|", "plain"},
      {"~5For ~2 100~5.", "5:For |2: 100|5:.|", "For  100."},
      {"~e~Flower", "15:lower|", "lower"},
      {"a~~1b", "-1:a~|1:b|", "a~b"},
      {"50%~ and ~G~", "-1:50%~ and ~G~|", "50%~ and ~G~"},
      {"ends~", "-1:ends~|", "ends~"},
      {"~C", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string runs;
    ForEachColorRun(c.text, [&runs](int color, std::string_view run) {
      runs += std::to_string(color) + ":" + std::string(run) + "|";
    });
    EXPECT_EQ(runs, c.runs);
    EXPECT_EQ(StripColorCodes(c.text), c.plain);
  }
}

TEST(SubspaceMessage, AppendsWholeRecordsAtTheEnd) {
  testing::MemoryDir dir;
  // One existing record of 0xAA bytes. The mixed-case name below still opens this file.
  dir.Write("TWSMF.DAT", Bytes(186, 0xAA));
  auto fs = &dir.files();
  auto file = fs->OpenOrCreate("TWSMF.Dat");
  testing::FixedClock clock;
  for (const char* text : {"one", "two", "three"}) SendSubspaceMessage(*file, clock, text, 5, 0);
  const Bytes bytes = dir.Read("TWSMF.DAT");
  // The one old record plus three new ones of 186 bytes each: 186 + 3 × 186.
  ASSERT_EQ(bytes.size(), 186u + 558u);
  // The old record's last byte is untouched, so the new records start at 186.
  EXPECT_EQ(bytes[185], 0xAA);
  // The count byte of "one" is 3.
  EXPECT_EQ(bytes[186], 3);
  // Offset 373 is the first text byte of the second record, the 't' of "two".
  EXPECT_EQ(bytes[186 + 186 + 1], 't');
  // Byte 558 starts the third record, and the count byte of "three" is 5.
  EXPECT_EQ(bytes[186 + 372], 5);

  try {
    SendSubspaceMessage(*file, clock, std::string(161, 'x'), 5, 0);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kInvalid);
  }
  // Still four records, 4 × 186 bytes: the over-long text threw before any append.
  EXPECT_EQ(dir.Read("TWSMF.DAT").size(), 744u);  // nothing written
}

// A file that is not whole records (a message cut short, or another
// program's bytes) gets no message: ours would not line up with the game's.
TEST(SubspaceMessage, NothingIsAppendedToAFileOfPartialRecords) {
  testing::MemoryDir dir;
  // One whole record plus 3 bytes, so 189 % 186 = 3 and the last record lacks 183 bytes.
  dir.Write("TWSMF.DAT", Bytes(186 + 3, 0xAA));
  auto fs = &dir.files();
  auto file = fs->OpenOrCreate("TWSMF.DAT");
  testing::FixedClock clock;
  EXPECT_EQ(PartialMessage(*file),
            "TWSMF.DAT: 189 bytes long, not whole messages of 186 bytes: the last one lacks 183 "
            "bytes; no message is added until it is mended");
  try {
    SendSubspaceMessage(*file, clock, "one", 5, 0);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kCorrupt);
    // The error carries exactly the line PartialMessage gives.
    EXPECT_EQ(e.what(), PartialMessage(*file));
  }
  // The partial file is left byte for byte as it was.
  EXPECT_EQ(dir.Read("TWSMF.DAT"), Bytes(189, 0xAA));
}

}  // namespace
}  // namespace corvane
