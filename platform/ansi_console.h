// The console's drawing, apart from the operating system: what it sends to a
// terminal, or writes to a log, through the functions it is given.
#ifndef CORVANE_PLATFORM_ANSI_CONSOLE_H_
#define CORVANE_PLATFORM_ANSI_CONSOLE_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/terminal.h"

namespace corvane {

// A console of `rows` rows and 80 columns (`columns` on a terminal). With
// `terminal` true it sends ANSI escape sequences and the text to `write`;
// otherwise it writes the log of plain lines that terminal.h describes to
// `write`. The text is UTF-8, or
// code page 437 with options.cp437. Event lines go to `write` in a log, and
// to `write_error` on a terminal with options.verbose, at Finish. With
// options.quiet it is a log whose rows are not written, only event lines.
//
// With options.cp437 (a BBS client) the console sends classic ANSI only: the
// colours of AnsiColorSequence's classic form, ESC[r;cH, ESC[H and ESC[2J.
// It sets no scrolling region, so a terminal that has more rows than the
// console scrolls below them: a BBS client's screen has the console's rows.
std::unique_ptr<TerminalConsole> NewAnsiConsole(
    bool terminal, int rows, std::function<void(std::string_view)> write,
    const TerminalOptions& options = {},
    std::function<void(std::string_view)> write_error = nullptr, int columns = 80);

// The escape sequence that sets a colour of the standard text palette (0 to
// 15, 16 + n for n blinking), from the default attributes. `classic` gives
// the sequences every BBS terminal knows, one parameter each: ESC[0m, ESC[1m
// (bold, for the bright colours), ESC[5m and ESC[30m to ESC[37m.
std::string AnsiColorSequence(int color, bool classic = false);

// What a console sends to leave the terminal as it found it: default colours
// and, unless `classic`, the whole terminal as the scrolling region again
// (with the cursor kept where it is); then a fresh line. A constant, for
// handlers of signals.
const char* AnsiScreenReset(bool classic);

}  // namespace corvane

#endif  // CORVANE_PLATFORM_ANSI_CONSOLE_H_
