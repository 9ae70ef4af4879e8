// The console on standard output of a POSIX system.
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/ansi_console.h"
#include "platform/terminal.h"

namespace corvane {
namespace {

constexpr int kScreenRows = 25;

// The rows of the screen: 25, or fewer on a smaller terminal.
int TerminalRows() {
  struct winsize ws;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) {
    return std::min<int>(ws.ws_row, kScreenRows);
  }
  return kScreenRows;
}

void WriteOut(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

std::unique_ptr<TerminalConsole> NewTerminalConsole() {
  // A closed log is no reason to stop a run halfway through its files.
  signal(SIGPIPE, SIG_IGN);
  const bool tty = isatty(STDOUT_FILENO) == 1;
  return NewAnsiConsole(tty, tty ? TerminalRows() : kScreenRows, WriteOut);
}

}  // namespace corvane
