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

// A console of `rows` rows and 80 columns. With `terminal` true it sends ANSI
// escape sequences and the text to `write`; otherwise it writes the log of
// plain lines that terminal.h describes to `write`. The text is UTF-8, or
// code page 437 with options.cp437. Event lines go to `write` in a log, and
// to `write_error` on a terminal with options.verbose.
std::unique_ptr<TerminalConsole> NewAnsiConsole(
    bool terminal, int rows, std::function<void(std::string_view)> write,
    const TerminalOptions& options = {},
    std::function<void(std::string_view)> write_error = nullptr);

// The escape sequence that sets a colour of the standard text palette (0 to
// 15, 16 + n for n blinking), from the default attributes.
std::string AnsiColorSequence(int color);

}  // namespace corvane

#endif  // CORVANE_PLATFORM_ANSI_CONSOLE_H_
