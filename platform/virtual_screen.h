// A console that keeps the screen in memory: the character and colour of
// every cell and the cursor. Tests draw on it and read it back; the terminal
// console keeps one to know where its cursor is and what a log should show.
#ifndef CORVANE_PLATFORM_VIRTUAL_SCREEN_H_
#define CORVANE_PLATFORM_VIRTUAL_SCREEN_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"

namespace corvane {

class VirtualScreen : public Console {
 public:
  struct Cell {
    uint8_t character = ' ';  // code page 437
    int color = kLightGrey;
  };

  explicit VirtualScreen(int rows = 25, int columns = 80);

  void Clear() override;
  void SetColor(int color) override;
  void MoveTo(int row, int column) override;
  int row() const override { return row_; }
  int column() const override { return column_; }
  void Print(std::string_view text) override;
  void PrintLine(std::string_view text) override;

  int rows() const { return rows_; }
  int columns() const override { return columns_; }
  int color() const { return color_; }
  const Cell& cell(int row, int column) const;

  // Row `row` as UTF-8 with its trailing blanks removed.
  std::string RowText(int row) const;

  // Row `row` as code page 437 bytes, its trailing blanks (and zero bytes,
  // which show as blanks) removed.
  std::string RowBytes(int row) const;

  // The rows as lines of UTF-8, trailing blanks removed, without the empty
  // rows below the last row that holds text.
  std::string ToString() const;

  // Called whenever a line end or a wrap moves the cursor off row `row`, while
  // the screen is still as it was: `scrolls` is true when the screen is about
  // to scroll up by one row, so that row 1 leaves it.
  void set_on_line_feed(std::function<void(int row, bool scrolls)> on_line_feed) {
    on_line_feed_ = std::move(on_line_feed);
  }

 private:
  void PutCharacter(uint8_t c);
  void LineFeed();
  Cell& at(int row, int column);

  int rows_;
  int columns_;
  std::vector<Cell> cells_;
  int row_ = 1;
  int column_ = 1;
  int color_ = kLightGrey;
  std::function<void(int row, bool scrolls)> on_line_feed_;
};

}  // namespace corvane

#endif  // CORVANE_PLATFORM_VIRTUAL_SCREEN_H_
