// The console's drawing, apart from the operating system: what it sends to a
// terminal, or writes to a log, through a function it is given.
#ifndef CORVANE_PLATFORM_ANSI_CONSOLE_H_
#define CORVANE_PLATFORM_ANSI_CONSOLE_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/terminal.h"

namespace corvane {

// A console of `rows` rows and 80 columns. With `terminal` true it sends ANSI
// escape sequences and UTF-8 text; otherwise it writes rows as plain UTF-8
// lines as they scroll off, and the rows left on the screen at Finish.
std::unique_ptr<TerminalConsole> NewAnsiConsole(bool terminal, int rows,
                                                std::function<void(std::string_view)> write);

// The escape sequence that sets a colour of the standard text palette (0 to
// 15, 16 + n for n blinking), from the default attributes.
std::string AnsiColorSequence(int color);

}  // namespace corvane

#endif  // CORVANE_PLATFORM_ANSI_CONSOLE_H_
