// The real console on standard output. On a terminal it draws with ANSI
// escape sequences; when standard output is not a terminal (a batch log) it
// writes no escape sequences at all but plain lines, as the run goes: a row
// is written when a line end (or a wrap) leaves it, as it stands at that
// moment, and a row that text was put on without a line end is written when
// it would otherwise be lost: as it scrolls off, when the screen is cleared,
// or at Finish. Trailing blanks are removed. So a counter printed in place
// writes nothing, and every notice printed after it gets a line of its own.
//
// The console is also the run's event sink: in a log each event line is
// written in its place among the rows; on a terminal event lines go to
// standard error when asked for, once the screen is done with (at Finish),
// and nowhere otherwise.
#ifndef CORVANE_PLATFORM_TERMINAL_H_
#define CORVANE_PLATFORM_TERMINAL_H_

#include <functional>
#include <memory>
#include <string_view>

#include "platform/console.h"
#include "platform/event_sink.h"

namespace corvane {

struct TerminalOptions {
  // Text goes out as code page 437 bytes (as a BBS client expects them)
  // rather than UTF-8; a control byte of the text goes out as 0xFE. The
  // keyboard takes typed bytes as code page 437 characters too.
  bool cp437 = false;
  // On a terminal, event lines go to standard error. (In a log they are
  // always written.)
  bool verbose = false;
  // No screen at all, at a terminal or not: standard output gets the event
  // lines only, as a log.
  bool quiet = false;
  // In a log, a row left blank is written as an empty line.
  bool blankRowsInLog = true;
  // A terminal gets the plain lines of a log, as a file does, not a screen:
  // for runs one after another, whose screens would clear one another.
  bool plain = false;
};

class TerminalConsole : public Console, public EventSink {
 public:
  // Restores the terminal's colours and scrolling, or writes the rows of the
  // screen not yet in the log. Called at every end of a run, also an error
  // end; later calls do nothing.
  virtual void Finish() = 0;
};

std::unique_ptr<TerminalConsole> NewTerminalConsole(const TerminalOptions& options = {});

// The console of a run that keeps its log in a file of its own: `log` gets,
// a line at a time, what standard output gets when it is not a terminal.
// Standard output gets nothing, unless it is a terminal and the run is not
// quiet: then it gets what NewTerminalConsole(options) sends there.
std::unique_ptr<TerminalConsole> NewTerminalConsole(const TerminalOptions& options,
                                                    std::function<void(std::string_view)> log);

// True when the character set of the user's locale (LC_ALL, LC_CTYPE, LANG)
// is not UTF-8: such a terminal, or a BBS door without a locale, gets code
// page 437 bytes.
bool LocaleWantsCp437();

// True only when the locale's character set is code page 437 itself (on
// Windows: the console's code page is 437). A locale of no character set of
// its own, C or POSIX as cron gives, is not: a log stays UTF-8.
bool LocaleIsCp437();

}  // namespace corvane

#endif  // CORVANE_PLATFORM_TERMINAL_H_
