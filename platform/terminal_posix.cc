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

void WriteError(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

std::unique_ptr<TerminalConsole> NewTerminalConsole(const TerminalOptions& options) {
  // A closed log is no reason to stop a run halfway through its files.
  signal(SIGPIPE, SIG_IGN);
  const bool tty = isatty(STDOUT_FILENO) == 1 && !options.plain;
  return NewAnsiConsole(tty, tty ? TerminalRows() : kScreenRows, WriteOut, options, WriteError);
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
