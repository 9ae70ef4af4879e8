// The editor's line input, command keys, typed numbers, number forms and
// labels, on the screen in memory.
#include "editor/input.h"

#include <gtest/gtest.h>

#include <limits>

#include "testing/test_support.h"
#include "platform/virtual_screen.h"

namespace corvane {
namespace {

const std::vector<std::pair<int, int>> kOneBeep = {{14000, 1}, {2000, 1}, {14000, 1}, {2000, 1}};

class InputTest : public ::testing::Test {
 protected:
  InputTest() : files_(&dir_.files()) {}

  // Types keys and reads a line of at most max_length after a prompt in
  // colour 10.
  std::optional<std::string> Line(const std::string& keys, int max_length) {
    keyboard_.Type(keys);
    screen_.SetColor(kLightGreen);
    screen_.Print("Answer? ");
    return ReadLine(platform_, max_length);
  }

  testing::MemoryDir dir_;
  FileSystem* files_;
  VirtualScreen screen_;
  testing::ScriptedKeyboard keyboard_;
  testing::RecordingTone tone_;
  testing::FixedClock clock_;
  EditorPlatform platform_{*files_, screen_, keyboard_, tone_, clock_};
};

TEST_F(InputTest, ReadLineEchoesInYellowAndEndsTheLine) {
  EXPECT_EQ(Line("aB3\r", 5), "aB3");
  EXPECT_EQ(screen_.RowText(1), "Answer? aB3");
  EXPECT_EQ(screen_.cell(1, 8).color, kLightGreen);
  for (int column = 9; column <= 11; ++column) EXPECT_EQ(screen_.cell(1, column).color, kYellow);
  EXPECT_EQ(screen_.row(), 2);
  EXPECT_EQ(screen_.column(), 1);
  EXPECT_TRUE(tone_.tones().empty());
}

TEST_F(InputTest, ReadLineRefusesPastTheLimitWithOneBeepPerKey) {
  EXPECT_EQ(Line("123\r", 2), "12");
  EXPECT_EQ(tone_.tones(), kOneBeep);
  EXPECT_EQ(screen_.RowText(1), "Answer? 12");
  tone_.clear();
  // A Backspace after that and 4 gives 14.
  screen_.Clear();
  EXPECT_EQ(Line("123\b4\r", 2), "14");
  EXPECT_EQ(screen_.RowText(1), "Answer? 14");
  EXPECT_EQ(tone_.tones(), kOneBeep);
  tone_.clear();
  screen_.Clear();
  EXPECT_EQ(Line("12345\r", 2), "12");
  EXPECT_EQ(tone_.tones().size(), 12u);  // three refused keys
}

TEST_F(InputTest, BackspaceTakesBackWhatWasTyped) {
  EXPECT_EQ(Line("ab\b\bc\r", 5), "c");
  EXPECT_EQ(screen_.RowText(1), "Answer? c");
  screen_.Clear();
  // With nothing typed, Backspace does nothing and does not beep, and the
  // prompt stays whole.
  EXPECT_EQ(Line("\b\bx\r", 5), "x");
  EXPECT_EQ(screen_.RowText(1), "Answer? x");
  EXPECT_TRUE(tone_.tones().empty());
}

// Esc cancels the answer: nothing is read, whatever was typed, and the
// screen line ends as after Enter; no beep.
TEST_F(InputTest, EscCancelsALine) {
  EXPECT_EQ(Line("12\x1b", 3), std::nullopt);
  EXPECT_EQ(screen_.RowText(1), "Answer? 12");
  EXPECT_EQ(screen_.row(), 2);
  EXPECT_EQ(screen_.column(), 1);
  EXPECT_EQ(Line("\x1b", 3), std::nullopt);
  EXPECT_TRUE(tone_.tones().empty());
  keyboard_.Type("99\x1b");
  EXPECT_EQ(ReadInt16(platform_, 2, 1, 31), std::nullopt);
  EXPECT_TRUE(tone_.tones().empty());
  keyboard_.Type("99\r");
  EXPECT_EQ(ReadInt16(platform_, 2, 1, 31), std::nullopt);  // out of range
  EXPECT_EQ(tone_.tones(), kOneBeep);
}

TEST_F(InputTest, EnterAloneLeavesTheCallersColour) {
  EXPECT_EQ(Line("\r", 3), "");
  EXPECT_EQ(screen_.color(), kLightGreen);
  EXPECT_EQ(NumberOfText(""), 0);
}

TEST_F(InputTest, BackspaceAcrossAWrappedLine) {
  // 72 columns of prompt and 8 typed characters fill the row; the 9th wraps.
  screen_.Print(std::string(72, '.'));
  keyboard_.Type("abcdefghi\b\b\r");
  EXPECT_EQ(ReadLine(platform_, 40), "abcdefg");
  EXPECT_EQ(screen_.RowText(1), std::string(72, '.') + "abcdefg");
  EXPECT_EQ(screen_.RowText(2), "");
  EXPECT_EQ(screen_.row(), 2);  // the line ended where the cursor stood, in row 1's last column
}

TEST_F(InputTest, InputEndingMidLineEndsTheRead) {
  keyboard_.Type("12");
  EXPECT_THROW(ReadLine(platform_, 3), InputEnded);
  EXPECT_THROW(ReadKey(platform_), InputEnded);
}

TEST_F(InputTest, ReadKeyUpperCasesOnlyLetters) {
  keyboard_.Type("qQz!]\x82\r");
  for (int expected : std::vector<int>{'Q', 'Q', 'Z', '!', ']', 0x82, '\r'}) {
    EXPECT_EQ(ReadKey(platform_), expected);
  }
  EXPECT_EQ(screen_.ToString(), "");  // nothing echoed
}

TEST(NumericEntry, TextsAndTheirNumbers) {
  const struct {
    const char* text;
    int64_t number;
  } cases[] = {
      {"7", 7},      {" 7", 7},     {"  7", 7},    {"12abc", 12}, {"abc", 0},   {"", 0},
      {"2.5", 2},    {"3.5", 4},    {"-3", -3},    {"-2.5", -2},  {"-3.5", -4}, {"2.51", 3},
      {"2.49", 2},   {"2.50001", 3}, {"0.5", 0},   {"1.5", 2},    {"+5", 5},    {"5.", 5},
      {".5", 0},     {".7", 0},     {"-", 0},      {"- 5", 0},    {"1e3", 1},   {"$10", 0},
      {"7 8", 7},    {"-0", 0},     {"32768", 32768}, {"2000001", 2000001},
      {"99999999999999999999", std::numeric_limits<int64_t>::max()},
      {"-99999999999999999999", std::numeric_limits<int64_t>::min()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NumberOfText(c.text), c.number);
  }
}

TEST(NumericEntry, RangesAndFieldWidths) {
  EXPECT_EQ(Int16Entry("1", 1, 31), int16_t{1});
  EXPECT_EQ(Int16Entry("31", 1, 31), int16_t{31});
  EXPECT_EQ(Int16Entry("0", 1, 31), std::nullopt);
  EXPECT_EQ(Int16Entry("32", 1, 31), std::nullopt);
  EXPECT_EQ(Int16Entry("0.5", 1, 31), std::nullopt);  // rounds to 0
  EXPECT_EQ(Int16Entry("1.5", 1, 31), int16_t{2});
  // Too large for 16 bits: never wrapped round into a range.
  EXPECT_EQ(Int16Entry("65537", -32768, 32767), std::nullopt);
  EXPECT_EQ(Int16Entry("32767", -32768, 32767), int16_t{32767});
  EXPECT_EQ(Int16Entry("-32768", -32768, 32767), int16_t{-32768});
  EXPECT_EQ(Int32Entry("2000000", 0, 2000000), int32_t{2000000});
  EXPECT_EQ(Int32Entry("2000001", 0, 2000000), std::nullopt);
  EXPECT_EQ(Int32Entry("4294967296", -2147483647 - 1, 2147483647), std::nullopt);
}

TEST(NumberForms, PlainAndPrint) {
  EXPECT_EQ(PlainNumber(5), "5");
  EXPECT_EQ(PlainNumber(-20), "-20");
  EXPECT_EQ(PlainNumber(0), "0");
  EXPECT_EQ(PrintNumber(25), " 25 ");
  EXPECT_EQ(PrintNumber(0), " 0 ");
  EXPECT_EQ(PrintNumber(-3), "-3 ");
}

// The colour of each cell of a row, from column 1.
std::vector<int> RowColors(const VirtualScreen& screen, int row, int columns) {
  std::vector<int> colors;
  for (int column = 1; column <= columns; ++column) colors.push_back(screen.cell(row, column).color);
  return colors;
}

TEST_F(InputTest, LabelsAndThePromptInTheirColours) {
  DrawMenuItem(screen_, "E", "dit a Mission");
  EXPECT_EQ(screen_.RowText(1), " <E] dit a Mission");
  EXPECT_EQ(RowColors(screen_, 1, 6), (std::vector<int>{9, 9, 14, 9, 9, 11}));
  EXPECT_EQ(screen_.row(), 2);

  DrawFieldLabel(screen_, "T", "Mission Type");
  EXPECT_EQ(screen_.color(), kYellow);
  screen_.PrintLine("Rescue");
  EXPECT_EQ(screen_.RowText(2), "─<T] Mission Type : Rescue");
  EXPECT_EQ(screen_.cell(2, 1).character, 0xC4);
  EXPECT_EQ(RowColors(screen_, 2, 21),
            (std::vector<int>{9, 9, 14, 9, 9, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11,
                              1, 1, 1, 14}));

  keyboard_.Type("x");
  EXPECT_EQ(SelectionPrompt(platform_, "Your Selection? "), 'X');
  EXPECT_EQ(screen_.RowText(3), "  - Your Selection?");
  EXPECT_EQ(RowColors(screen_, 3, 5), (std::vector<int>{7, 7, 7, 7, 15}));
  EXPECT_EQ(screen_.cell(3, 20).color, kWhite);
  EXPECT_EQ(screen_.color(), kYellow);
  EXPECT_EQ(screen_.column(), 21);  // no line end
}

}  // namespace
}  // namespace corvane
