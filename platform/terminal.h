// The real console on standard output. On a terminal it draws with ANSI
// escape sequences and UTF-8; when standard output is not a terminal (a batch
// log) it writes no escape sequences at all: rows that scroll off the screen
// are written as they go, and Finish writes the rows still on the screen, as
// plain UTF-8 lines with trailing blanks removed, so that the log shows what
// the screen showed.
#ifndef CORVANE_PLATFORM_TERMINAL_H_
#define CORVANE_PLATFORM_TERMINAL_H_

#include <memory>

#include "platform/console.h"

namespace corvane {

class TerminalConsole : public Console {
 public:
  // Restores the terminal's colours and scrolling, or writes the screen to the
  // log. Called at every end of a run, also an error end; later calls do
  // nothing.
  virtual void Finish() = 0;
};

std::unique_ptr<TerminalConsole> NewTerminalConsole();

}  // namespace corvane

#endif  // CORVANE_PLATFORM_TERMINAL_H_
