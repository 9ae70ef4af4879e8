// The console on standard output of a POSIX system.
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ansi_console.h"
#include "platform/cp437.h"
#include "platform/terminal.h"

namespace corvane {
namespace {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
// Narrower than this, the screens would not make sense at all.
constexpr int kFewestColumns = 40;

// The rows and columns of the screen: 25 and 80, or fewer on a smaller
// terminal.
struct winsize TerminalSize() {
  struct winsize ws = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) ws = {};
  ws.ws_row = static_cast<unsigned short>(ws.ws_row > 0 ? std::min<int>(ws.ws_row, kScreenRows)
                                                          : kScreenRows);
  ws.ws_col = static_cast<unsigned short>(
      ws.ws_col > 0 ? std::clamp<int>(ws.ws_col, kFewestColumns, kScreenColumns) : kScreenColumns);
  return ws;
}

void WriteOut(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

void WriteError(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

std::unique_ptr<TerminalConsole> NewTerminalConsole(const TerminalOptions& options) {
  // A closed log is no reason to stop a run halfway through its files.
  signal(SIGPIPE, SIG_IGN);
  const bool tty = isatty(STDOUT_FILENO) == 1 && !options.plain;
  const struct winsize size = tty ? TerminalSize() : winsize{kScreenRows, kScreenColumns, 0, 0};
  return NewAnsiConsole(tty, size.ws_row, WriteOut, options, WriteError, size.ws_col);
}

namespace {

// The character set of the user's locale; "" when it names none.
std::string LocaleCharacterSet() {
  // Only the character set is looked at; the program's own locale stays "C".
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  std::string character_set;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    character_set = nl_langinfo(CODESET);
  } else {
    // A locale named but not installed: its name still tells the terminal's
    // character set.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* name = std::getenv(variable);
      if (name != nullptr && *name != '\0') {
        character_set = CharacterSetOfLocaleName(name);
        break;
      }
    }
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return character_set;
}

}  // namespace

bool LocaleWantsCp437() { return !IsUtf8CharacterSet(LocaleCharacterSet()); }

bool LocaleIsCp437() { return IsCp437CharacterSet(LocaleCharacterSet()); }

}  // namespace corvane
