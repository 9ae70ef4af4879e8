// The screen in memory behaves as the text screen of a PC: a character in the
// last column wraps to the next line at once, and a line feed on the last row
// scrolls the whole screen up by one row.
#include "platform/virtual_screen.h"

#include <algorithm>

#include "platform/cp437.h"

namespace corvane {

VirtualScreen::VirtualScreen(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(static_cast<size_t>(rows * columns)) {}

VirtualScreen::Cell& VirtualScreen::at(int row, int column) {
  return cells_[static_cast<size_t>((row - 1) * columns_ + (column - 1))];
}

const VirtualScreen::Cell& VirtualScreen::cell(int row, int column) const {
  return cells_[static_cast<size_t>((row - 1) * columns_ + (column - 1))];
}

void VirtualScreen::Clear() {
  std::fill(cells_.begin(), cells_.end(), Cell{});
  row_ = 1;
  column_ = 1;
}

void VirtualScreen::SetColor(int color) { color_ = color; }

void VirtualScreen::MoveTo(int row, int column) {
  row_ = std::clamp(row, 1, rows_);
  column_ = std::clamp(column, 1, columns_);
}

void VirtualScreen::Print(std::string_view text) {
  for (char c : text) PutCharacter(static_cast<uint8_t>(c));
}

void VirtualScreen::PrintLine(std::string_view text) {
  Print(text);
  column_ = 1;
  LineFeed();
}

void VirtualScreen::PutCharacter(uint8_t c) {
  at(row_, column_) = Cell{c, color_};
  if (++column_ > columns_) {
    column_ = 1;
    LineFeed();
  }
}

void VirtualScreen::LineFeed() {
  const bool scrolls = row_ == rows_;
  if (on_line_feed_) on_line_feed_(row_, scrolls);
  if (!scrolls) {
    ++row_;
    return;
  }
  std::move(cells_.begin() + columns_, cells_.end(), cells_.begin());
  std::fill(cells_.end() - columns_, cells_.end(), Cell{});
}

std::string VirtualScreen::RowText(int row) const { return Cp437ToUtf8(RowBytes(row)); }

std::string VirtualScreen::RowBytes(int row) const {
  std::string bytes;
  for (int column = 1; column <= columns_; ++column) {
    bytes += static_cast<char>(cell(row, column).character);
  }
  bytes.erase(bytes.find_last_not_of(std::string_view(" \0", 2)) + 1);
  return bytes;
}

std::string VirtualScreen::ToString() const {
  int last = rows_;
  while (last > 0 && RowText(last).empty()) --last;
  std::string out;
  for (int row = 1; row <= last; ++row) out += RowText(row) + "\n";
  return out;
}

}  // namespace corvane
