// The console as ANSI escape sequences and UTF-8 (or code page 437) on a
// terminal, or as plain lines in a log.
//
// The console keeps a screen in memory and makes the terminal follow it:
// the screen wraps a character in column 80 to the next line at once and
// scrolls within its 25 rows, while terminals wrap lazily, may be wider and
// may be taller. So every wrap and line end is sent as an explicit cursor
// move, and a scrolling region keeps the terminal's scrolling within the rows
// the screen has.
#include "platform/ansi_console.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/standard_output.h"
#include "platform/virtual_screen.h"

namespace corvane {
namespace {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

// The ANSI colour of a colour of the standard text palette.
std::string ColorSequence(int color, bool classic) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // palette order
  const int base = color & 15;
  const bool bright = base >= 8;
  const bool blinking = (color & 16) != 0;
  if (classic) {
    return std::string("\x1b[0m") + (bright ? "\x1b[1m" : "") + (blinking ? "\x1b[5m" : "") +
           "\x1b[" + std::to_string(30 + kAnsi[base & 7]) + "m";
  }
  const int ansi = (bright ? 90 : 30) + kAnsi[base & 7];
  return std::string("\x1b[0;") + (blinking ? "5;" : "") + std::to_string(ansi) + "m";
}

class AnsiConsole : public TerminalConsole {
 public:
  AnsiConsole(bool tty, int rows, int columns, std::function<void(std::string_view)> write,
              const TerminalOptions& options, std::function<void(std::string_view)> write_error)
      : tty_(tty),
        options_(options),
        screen_(rows, columns),
        logged_(static_cast<size_t>(rows)),
        write_(std::move(write)),
        write_error_(std::move(write_error)) {
    screen_.set_on_line_feed([this](int row, bool scrolls) {
      if (tty_) {
        if (scrolls) scrolled_ = true;
        return;
      }
      // Row 1 is about to leave the screen: the log gets it now or never.
      if (scrolls && row != 1) LogRowIfPending(1);
      LogRow(row);
      if (scrolls) {
        logged_.erase(logged_.begin());
        logged_.push_back(false);
      }
    });
  }
  ~AnsiConsole() override { Finish(); }

  void Clear() override {
    if (!tty_) {
      LogPendingRows();
      screen_.Clear();
      std::fill(logged_.begin(), logged_.end(), false);
      return;
    }
    screen_.Clear();
    if (!classic()) {
      out_ += "\x1b[1;" + std::to_string(screen_.rows()) + "r";  // scrolling region
      region_set_ = true;
    }
    out_ += "\x1b[0m\x1b[2J\x1b[H" + ColorSequence(screen_.color(), classic());
    Flush();
  }

  void SetColor(int color) override {
    screen_.SetColor(color);
    if (tty_) out_ += ColorSequence(color, classic());
  }

  void MoveTo(int row, int column) override {
    screen_.MoveTo(row, column);
    if (tty_) MoveTerminalCursor();
  }

  int row() const override { return screen_.row(); }
  int column() const override { return screen_.column(); }
  int columns() const override { return screen_.columns(); }

  void Print(std::string_view text) override {
    for (char c : text) {
      scrolled_ = false;
      screen_.Print(std::string_view(&c, 1));
      if (!tty_) continue;
      out_ += Encode(std::string_view(&c, 1));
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
      for (const std::string& text : held_) write_error_(text);
      held_.clear();
    } else {
      LogPendingRows();
    }
  }

  void Event(std::string_view line) override {
    const std::string text = Encode(line) + "\n";
    if (!tty_) {
      write_(text);
    } else if (options_.verbose && write_error_) {
      // Standard error is the same terminal: a line written now would land
      // in the middle of the screen.
      if (finished_) {
        write_error_(text);
      } else {
        held_.push_back(text);
      }
    }
  }

 private:
  bool classic() const { return options_.cp437; }

  std::string Encode(std::string_view text) const {
    return options_.cp437 ? Cp437ForTerminal(text) : Cp437ToUtf8(text);
  }

  // The log: a row goes in as it stands each time a line end leaves it; a
  // row that no line end left goes in when it would otherwise be lost.
  void LogRow(int row) {
    logged_[static_cast<size_t>(row - 1)] = true;
    const std::string bytes = screen_.RowBytes(row);
    if (options_.quiet || (bytes.empty() && !options_.blankRowsInLog)) return;
    write_(Encode(bytes) + "\n");
  }

  void LogRowIfPending(int row) {
    if (!logged_[static_cast<size_t>(row - 1)] && !screen_.RowBytes(row).empty()) LogRow(row);
  }

  void LogPendingRows() {
    for (int row = 1; row <= screen_.rows(); ++row) LogRowIfPending(row);
  }

  // The screen has just moved its cursor to the start of a line.
  void FollowLineFeed() {
    if (scrolled_) {
      // On the last row of the region, or of a BBS client's screen, this
      // scrolls it.
      out_ += "\r\n";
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
  TerminalOptions options_;
  VirtualScreen screen_;
  std::vector<bool> logged_;  // per row: written since it came onto the screen
  std::function<void(std::string_view)> write_;
  std::function<void(std::string_view)> write_error_;
  std::string out_;
  std::vector<std::string> held_;  // event lines for standard error after Finish
  bool scrolled_ = false;
  bool region_set_ = false;
  bool finished_ = false;
};

// A log of the run's own beside the terminal: everything goes to both, and
// the log's screen, of the full 25 rows, is the one the run asks about.
class TeeConsole : public TerminalConsole {
 public:
  TeeConsole(std::unique_ptr<TerminalConsole> log, std::unique_ptr<TerminalConsole> screen)
      : log_(std::move(log)), screen_(std::move(screen)) {}

  void Clear() override {
    log_->Clear();
    screen_->Clear();
  }
  void SetColor(int color) override {
    log_->SetColor(color);
    screen_->SetColor(color);
  }
  void MoveTo(int row, int column) override {
    log_->MoveTo(row, column);
    screen_->MoveTo(row, column);
  }
  int row() const override { return log_->row(); }
  int column() const override { return log_->column(); }
  // What is written to fit goes on the narrower of the two.
  int columns() const override { return std::min(log_->columns(), screen_->columns()); }
  void Print(std::string_view text) override {
    log_->Print(text);
    screen_->Print(text);
  }
  void PrintLine(std::string_view text) override {
    log_->PrintLine(text);
    screen_->PrintLine(text);
  }
  void Event(std::string_view line) override {
    log_->Event(line);
    screen_->Event(line);
  }
  void Finish() override {
    screen_->Finish();
    log_->Finish();
  }

 private:
  std::unique_ptr<TerminalConsole> log_;
  std::unique_ptr<TerminalConsole> screen_;
};

}  // namespace

std::unique_ptr<TerminalConsole> NewTerminalConsole(const TerminalOptions& options,
                                                    std::function<void(std::string_view)> log) {
  std::unique_ptr<TerminalConsole> file =
      NewAnsiConsole(false, kScreenRows, std::move(log), options);
  if (options.quiet || !StandardOutputIsTerminal()) return file;
  return std::make_unique<TeeConsole>(std::move(file), NewTerminalConsole(options));
}

std::unique_ptr<TerminalConsole> NewAnsiConsole(
    bool terminal, int rows, std::function<void(std::string_view)> write,
    const TerminalOptions& options, std::function<void(std::string_view)> write_error,
    int columns) {
  const bool tty = terminal && !options.quiet;
  // A log's lines are the full 80 columns.
  return std::make_unique<AnsiConsole>(tty, rows, tty ? columns : kScreenColumns, std::move(write),
                                       options, std::move(write_error));
}

std::string AnsiColorSequence(int color, bool classic) { return ColorSequence(color, classic); }

const char* AnsiScreenReset(bool classic) {
  return classic ? "\x1b[0m\r\n" : "\x1b[0m\x1b" "7\x1b[r\x1b" "8\r\n";
}

}  // namespace corvane
