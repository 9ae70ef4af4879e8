// `Pellork`: wires the real console, keyboard, bell and the current directory
// to the editor run. It takes no command-line arguments.
#include <cstdio>
#include <exception>

#include "platform/file_system.h"
#include "platform/terminal.h"
#include "platform/terminal_keyboard.h"
#include "editor/editor.h"
#include "editor/input.h"

int main() {
  using namespace corvane;
  TerminalOptions terminal;
  terminal.cp437 = LocaleWantsCp437();
  std::unique_ptr<TerminalConsole> console = NewTerminalConsole(terminal);
  std::unique_ptr<Tone> tone = NewTerminalTone();
  std::unique_ptr<TerminalKeyboard> keyboard;
  try {
    std::unique_ptr<FileSystem> files = NewDirectoryFileSystem(".");
    keyboard = NewTerminalKeyboard([&tone] { RefusalBeep(*tone); }, terminal);
    EditorPlatform platform{*files, *console, *keyboard, *tone};
    EditorRun run(platform);
    RunEditor(run);
    keyboard->Restore();
    console->Finish();
    return 0;
  } catch (const std::exception& e) {
    if (keyboard) keyboard->Restore();
    console->Finish();
    std::fprintf(stderr, "Pellork: %s\n", e.what());
    return 1;
  }
}
