// The screen in memory: wrapping, scrolling, colours and glyphs.
#include <gtest/gtest.h>

#include "platform/virtual_screen.h"

namespace corvane {
namespace {

TEST(VirtualScreen, PrintsWithColoursAndMovesTheCursor) {
  VirtualScreen screen;
  screen.SetColor(kLightBlue);
  screen.Print("Corvane ");
  screen.SetColor(kBlue);
  screen.Print("\xC4\xC4");
  EXPECT_EQ(screen.row(), 1);
  // "Corvane " takes 8 cells and the two box bytes 2 more, so the cursor stands on column 11.
  EXPECT_EQ(screen.column(), 11);
  // A colour outside the named palette is stored as given.
  screen.SetColor(25);
  screen.PrintLine("!");
  EXPECT_EQ(screen.row(), 2);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.RowText(1), "Corvane ──!");
  EXPECT_EQ(screen.cell(1, 1).color, 9);
  EXPECT_EQ(screen.cell(1, 9).color, 1);
  EXPECT_EQ(screen.cell(1, 11).color, 25);
  EXPECT_EQ(screen.cell(1, 12).color, kLightGrey);  // never written
}

TEST(VirtualScreen, ControlBytesAreGlyphs) {
  VirtualScreen screen;
  // Bell, backspace, line feed, carriage return and escape bytes move nothing here: each is drawn
  // as a CP437 glyph in one cell, so the cursor ends on column 7 of row 1.
  screen.Print(std::string("\x01\x07\x08\x0A\x0D\x1B", 6));
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 7);
  EXPECT_EQ(screen.RowText(1), "☺•◘◙♪←");
}

TEST(VirtualScreen, TheLastColumnWrapsAtOnce) {
  VirtualScreen screen;
  // The 79 characters leave the cursor on column 80, and the 80th character wraps at once.
  screen.Print(std::string(79, 'a'));
  EXPECT_EQ(screen.column(), 80);
  screen.Print("b");
  EXPECT_EQ(screen.row(), 2);
  EXPECT_EQ(screen.column(), 1);
  // A line of exactly 80 characters ends with an empty line after it.
  screen.PrintLine(std::string(80, 'c'));
  // The 80 c's fill row 2, their wrap moves the cursor to row 3, and PrintLine's own line feed
  // moves it to row 4.
  EXPECT_EQ(screen.row(), 4);
}

TEST(VirtualScreen, ScrollsBelowTheLastRow) {
  VirtualScreen screen;
  std::vector<std::string> left;  // the row a line end left, and "^" when it scrolled
  screen.set_on_line_feed([&](int row, bool scrolls) {
    left.push_back(screen.RowText(row) + (scrolls ? "^" + screen.RowText(1) : ""));
  });
  for (int i = 1; i <= 26; ++i) screen.PrintLine("line " + std::to_string(i));
  ASSERT_EQ(left.size(), 26u);
  EXPECT_EQ(left[23], "line 24");
  EXPECT_EQ(left[24], "line 25^line 1");
  EXPECT_EQ(left[25], "line 26^line 2");
  EXPECT_EQ(screen.RowText(1), "line 3");
  EXPECT_EQ(screen.RowText(24), "line 26");
  // After two scrolls the cursor's row 25 is blank.
  EXPECT_EQ(screen.RowText(25), "");
  EXPECT_EQ(screen.row(), 25);
}

TEST(VirtualScreen, MoveClearAndText) {
  VirtualScreen screen;
  screen.MoveTo(6, 22);
  screen.Print(" 7 ");
  screen.MoveTo(3, 1);
  screen.Print(std::string("x \0 ", 4));
  EXPECT_EQ(screen.RowBytes(3), "x");
  // Empty rows above the last row with text are kept. Row 6 starts with the blank printed at
  // column 22, and its trailing blank is trimmed.
  EXPECT_EQ(screen.ToString(), "\n\nx\n\n\n                      7\n");
  // Both coordinates are clamped: 99 becomes 25 and 0 becomes 1.
  screen.MoveTo(99, 0);
  EXPECT_EQ(screen.row(), 25);
  EXPECT_EQ(screen.column(), 1);
  screen.Clear();
  EXPECT_EQ(screen.ToString(), "");
  EXPECT_EQ(screen.row(), 1);
}

}  // namespace
}  // namespace corvane
