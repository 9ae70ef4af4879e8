// `Pellork`: the editor on the system clock and the terminal's bell.
#include "editor/program.h"
#include "platform/process.h"
#include "platform/terminal_keyboard.h"

int main(int argc, char** argv) {
  std::unique_ptr<corvane::Clock> clock = corvane::NewSystemClock();
  std::unique_ptr<corvane::Tone> tone = corvane::NewTerminalTone();
  corvane::EditorProgramPlatform platform{*clock, *tone};
  corvane::Utf8CommandLine words(argc, argv);
  return corvane::EditorProgram(words.argc(), words.argv(), platform);
}
