// The console as ANSI escape sequences and UTF-8 on a terminal, or as plain
// lines in a log.
//
// The console keeps a screen in memory and makes the terminal follow it:
// the screen wraps a character in column 80 to the next line at once and
// scrolls within its 25 rows, while terminals wrap lazily, may be wider and
// may be taller. So every wrap and line end is sent as an explicit cursor
// move, and a scrolling region keeps the terminal's scrolling within the rows
// the screen has.
#include "platform/ansi_console.h"

#include <string>

#include "platform/cp437.h"
#include "platform/virtual_screen.h"

namespace corvane {
namespace {

constexpr int kScreenColumns = 80;

// The ANSI colour of a colour of the standard text palette.
std::string ColorSequence(int color) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // palette order
  const int base = color & 15;
  const int ansi = (base < 8 ? 30 : 90) + kAnsi[base & 7];
  return std::string("\x1b[0;") + ((color & 16) ? "5;" : "") + std::to_string(ansi) + "m";
}

class AnsiConsole : public TerminalConsole {
 public:
  AnsiConsole(bool tty, int rows, std::function<void(std::string_view)> write)
      : tty_(tty), screen_(rows, kScreenColumns), write_(std::move(write)) {
    screen_.set_on_scroll([this](const std::string& line) {
      if (tty_) {
        scrolled_ = true;
      } else {
        write_(line + "\n");
      }
    });
  }
  ~AnsiConsole() override { Finish(); }

  void Clear() override {
    screen_.Clear();
    if (!tty_) return;
    out_ += "\x1b[1;" + std::to_string(screen_.rows()) + "r";  // scrolling region
    region_set_ = true;
    out_ += "\x1b[0m\x1b[2J\x1b[H" + ColorSequence(screen_.color());
    Flush();
  }

  void SetColor(int color) override {
    screen_.SetColor(color);
    if (tty_) out_ += ColorSequence(color);
  }

  void MoveTo(int row, int column) override {
    screen_.MoveTo(row, column);
    if (tty_) MoveTerminalCursor();
  }

  int row() const override { return screen_.row(); }
  int column() const override { return screen_.column(); }

  void Print(std::string_view text) override {
    for (char c : text) {
      scrolled_ = false;
      screen_.Print(std::string_view(&c, 1));
      if (!tty_) continue;
      AppendUtf8(out_, Cp437ToCodePoint(static_cast<uint8_t>(c)));
      if (screen_.column() == 1) FollowLineFeed();
    }
    Flush();
  }

  void PrintLine(std::string_view text) override {
    Print(text);
    scrolled_ = false;
    screen_.PrintLine("");
    if (tty_) {
      FollowLineFeed();
      Flush();
    }
  }

  void Finish() override {
    if (finished_) return;
    finished_ = true;
    if (tty_) {
      out_ += "\x1b[0m";
      // Resetting the scrolling region homes the cursor: keep it where it is.
      if (region_set_) out_ += "\x1b" "7" "\x1b[r" "\x1b" "8";
      Flush();
    } else {
      write_(screen_.ToString());
    }
  }

 private:
  // The screen has just moved its cursor to the start of a line.
  void FollowLineFeed() {
    if (scrolled_) {
      out_ += "\r\n";  // on the last row of the region, this scrolls it
    } else {
      MoveTerminalCursor();
    }
  }

  void MoveTerminalCursor() {
    out_ += "\x1b[" + std::to_string(screen_.row()) + ";" +
            std::to_string(screen_.column()) + "H";
  }

  void Flush() {
    if (out_.empty()) return;
    write_(out_);
    out_.clear();
  }

  bool tty_;
  VirtualScreen screen_;
  std::function<void(std::string_view)> write_;
  std::string out_;
  bool scrolled_ = false;
  bool region_set_ = false;
  bool finished_ = false;
};

}  // namespace

std::unique_ptr<TerminalConsole> NewAnsiConsole(bool terminal, int rows,
                                                std::function<void(std::string_view)> write) {
  return std::make_unique<AnsiConsole>(terminal, rows, std::move(write));
}

std::string AnsiColorSequence(int color) { return ColorSequence(color); }

}  // namespace corvane
