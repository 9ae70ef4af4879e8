// The console on standard output of Windows. A console that takes escape
// sequences (virtual-terminal processing, Windows 10 and later) gets the same
// drawing as a POSIX terminal, in UTF-8; an older console is drawn cell by
// cell with its classic text attributes. Output redirected to a file or a
// pipe gets the plain lines of a log. The console's code page, mode and text
// colour are given back at the end of the run, and by Ctrl-C, Ctrl-Break or
// the closing of the window.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ansi_console.h"
#include "platform/console_state_win32.h"
#include "platform/cp437.h"
#include "platform/terminal.h"
#include "platform/virtual_screen.h"

namespace corvane {
namespace {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

// The console window's rows, up to 25.
int WindowRows(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  return rows > 0 ? std::min(rows, kScreenRows) : kScreenRows;
}

// The console window's columns, up to 80 (and no fewer than 40, below which
// the screens would not make sense at all).
int WindowColumns(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? std::clamp(columns, 40, kScreenColumns) : kScreenColumns;
}

void WriteToLog(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

void WriteToError(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

void WriteToConsole(std::string_view bytes) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written == 0) {
      return;
    }
    bytes.remove_prefix(written);
  }
}

// A console of any kind whose Finish also gives the console its settings back.
class RestoringConsole : public TerminalConsole {
 public:
  explicit RestoringConsole(std::unique_ptr<TerminalConsole> drawing)
      : drawing_(std::move(drawing)) {}
  ~RestoringConsole() override { Finish(); }

  void Clear() override { drawing_->Clear(); }
  void SetColor(int color) override { drawing_->SetColor(color); }
  void MoveTo(int row, int column) override { drawing_->MoveTo(row, column); }
  int row() const override { return drawing_->row(); }
  int columns() const override { return drawing_->columns(); }
  int column() const override { return drawing_->column(); }
  void Print(std::string_view text) override { drawing_->Print(text); }
  void PrintLine(std::string_view text) override { drawing_->PrintLine(text); }
  void Event(std::string_view line) override { drawing_->Event(line); }
  void Finish() override {
    drawing_->Finish();
    win32::RestoreConsoleOutput();
  }

 private:
  std::unique_ptr<TerminalConsole> drawing_;
};

// The classic console: the screen is kept in memory and the rows that
// changed are written to the console window's cells, from the window's top
// row, with the colours as text attributes (blinking shows steady).
class ClassicConsole : public TerminalConsole {
 public:
  ClassicConsole(HANDLE out, const CONSOLE_SCREEN_BUFFER_INFO& info, bool verbose)
      : verbose_(verbose),
        out_(out),
        top_(info.srWindow.Top),
        left_(info.srWindow.Left),
        screen_(WindowRows(info), WindowColumns(info)),
        drawn_(static_cast<size_t>(screen_.rows() * screen_.columns())) {}
  ~ClassicConsole() override { Finish(); }

  void Clear() override {
    screen_.Clear();
    const int width = screen_.columns();
    const DWORD cells = static_cast<DWORD>(screen_.rows() * width);
    for (int row = 0; row < screen_.rows(); ++row) {
      DWORD done;
      const COORD start = {left_, static_cast<SHORT>(top_ + row)};
      FillConsoleOutputCharacterW(out_, L' ', static_cast<DWORD>(width), start, &done);
      FillConsoleOutputAttribute(out_, kLightGrey, static_cast<DWORD>(width), start, &done);
    }
    std::fill(drawn_.begin(), drawn_.begin() + cells, VirtualScreen::Cell{});
    Draw();
  }

  void SetColor(int color) override { screen_.SetColor(color); }

  void MoveTo(int row, int column) override {
    screen_.MoveTo(row, column);
    PlaceCursor();
  }

  int row() const override { return screen_.row(); }
  int column() const override { return screen_.column(); }
  int columns() const override { return screen_.columns(); }

  void Print(std::string_view text) override {
    screen_.Print(text);
    Draw();
  }

  void PrintLine(std::string_view text) override {
    screen_.PrintLine(text);
    Draw();
  }

  // Event lines go to standard error, and only when asked for: once the
  // screen is done with, for standard error is the same window.
  void Event(std::string_view line) override {
    if (!verbose_) return;
    if (finished_) {
      WriteToError(std::string(line) + "\n");
    } else {
      held_.emplace_back(line);
    }
  }

  void Finish() override {
    if (finished_) return;
    finished_ = true;
    // The shell goes on at the start of the line below the cursor's.
    const COORD below = {left_, static_cast<SHORT>(top_ + std::min(screen_.row(), screen_.rows() - 1))};
    SetConsoleCursorPosition(out_, below);
    for (const std::string& line : held_) WriteToError(line + "\n");
    held_.clear();
  }

 private:
  void Draw() {
    const int width = screen_.columns();
    std::vector<CHAR_INFO> line(static_cast<size_t>(width));
    for (int row = 1; row <= screen_.rows(); ++row) {
      bool changed = false;
      for (int column = 1; column <= width; ++column) {
        const VirtualScreen::Cell& cell = screen_.cell(row, column);
        VirtualScreen::Cell& drawn = drawn_[static_cast<size_t>((row - 1) * width + column - 1)];
        if (cell.character != drawn.character || cell.color != drawn.color) changed = true;
        drawn = cell;
        line[static_cast<size_t>(column - 1)].Char.UnicodeChar =
            static_cast<WCHAR>(Cp437ToCodePoint(cell.character));
        line[static_cast<size_t>(column - 1)].Attributes = static_cast<WORD>(cell.color & 15);
      }
      if (!changed) continue;
      SMALL_RECT region = {left_, static_cast<SHORT>(top_ + row - 1),
                           static_cast<SHORT>(left_ + width - 1),
                           static_cast<SHORT>(top_ + row - 1)};
      WriteConsoleOutputW(out_, line.data(), {static_cast<SHORT>(width), 1}, {0, 0}, &region);
    }
    PlaceCursor();
  }

  void PlaceCursor() {
    const COORD at = {static_cast<SHORT>(left_ + screen_.column() - 1),
                      static_cast<SHORT>(top_ + screen_.row() - 1)};
    SetConsoleCursorPosition(out_, at);
  }

  bool verbose_;
  HANDLE out_;
  SHORT top_;
  SHORT left_;
  VirtualScreen screen_;
  std::vector<VirtualScreen::Cell> drawn_;  // what the window shows
  std::vector<std::string> held_;           // event lines until Finish
  bool finished_ = false;
};

}  // namespace

std::unique_ptr<TerminalConsole> NewTerminalConsole(const TerminalOptions& options) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (options.quiet || options.plain || !GetConsoleMode(out, &mode) || !GetConsoleScreenBufferInfo(out, &info)) {
    return NewAnsiConsole(false, kScreenRows, WriteToLog, options, WriteToError);  // a log
  }
  win32::SaveConsoleOutput(true, options.cp437);
  // No wrap at once in the last column: the drawing moves the cursor itself.
  if (SetConsoleMode(out, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                              DISABLE_NEWLINE_AUTO_RETURN)) {
    SetConsoleOutputCP(options.cp437 ? 437 : CP_UTF8);
    return std::make_unique<RestoringConsole>(
        NewAnsiConsole(true, WindowRows(info), WriteToConsole, options, WriteToError,
                       WindowColumns(info)));
  }
  win32::RestoreConsoleOutput();
  win32::SaveConsoleOutput(false);
  return std::make_unique<RestoringConsole>(
      std::make_unique<ClassicConsole>(out, info, options.verbose));
}

bool LocaleWantsCp437() {
  // Windows has no locale of the POSIX kind: a console (or the console of a
  // BBS door) set to code page 437 asks for its bytes.
  return GetConsoleOutputCP() == 437;
}

bool LocaleIsCp437() { return LocaleWantsCp437(); }

}  // namespace corvane
