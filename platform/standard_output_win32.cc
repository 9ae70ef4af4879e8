// Standard output on Windows: a console counts as a terminal.
#include <windows.h>

#include "platform/standard_output.h"

namespace corvane {

bool StandardOutputIsTerminal() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

}  // namespace corvane
