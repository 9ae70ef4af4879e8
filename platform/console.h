// The console seam: a 16-colour text screen of 25 rows and 80 columns (or
// fewer, on a smaller terminal) that the programs draw on. Texts are code
// page 437 bytes; every byte is shown as its glyph (0xC4 as "─", bytes below
// 0x20 as their symbols), none acts as a control code. Rows and columns
// count from 1.
#ifndef CORVANE_PLATFORM_CONSOLE_H_
#define CORVANE_PLATFORM_CONSOLE_H_

#include <string_view>

namespace corvane {

class Console {
 public:
  virtual ~Console() = default;

  // Blanks the screen and puts the cursor at row 1, column 1.
  virtual void Clear() = 0;

  // The colour of the text printed from now on: 0 to 15 of the standard text
  // palette, 16 + n for colour n blinking.
  virtual void SetColor(int color) = 0;

  virtual void MoveTo(int row, int column) = 0;
  virtual int row() const = 0;
  virtual int column() const = 0;
  // The screen's width: 80, or the terminal's when it is narrower.
  virtual int columns() const = 0;

  // Prints text at the cursor and leaves the cursor behind it. A character in
  // the last column moves the cursor to the start of the next line; below the
  // last row the screen scrolls up.
  virtual void Print(std::string_view text) = 0;

  // Prints text, then moves the cursor to the start of the next line.
  virtual void PrintLine(std::string_view text) = 0;
};

// Colours of the standard text palette by the names the programs use.
enum Color : int {
  kBlue = 1,
  kLightGrey = 7,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kYellow = 14,
  kWhite = 15,
  kBlink = 16,  // added to a colour
};

}  // namespace corvane

#endif  // CORVANE_PLATFORM_CONSOLE_H_
