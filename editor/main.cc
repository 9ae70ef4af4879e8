// `Pellork`: reads the command line, then wires the real console, keyboard,
// bell and the current directory to the editor run.
#include <cstdio>
#include <exception>

#include "platform/file_system.h"
#include "platform/terminal.h"
#include "platform/terminal_keyboard.h"
#include "editor/command_line.h"
#include "editor/editor.h"
#include "editor/input.h"

int main(int argc, char** argv) {
  using namespace corvane;
  const EditorCommandLine command_line = ReadEditorCommandLine(argc, argv);
  if (!command_line.verdict.run) return EndWithoutRun(command_line.verdict);
  std::unique_ptr<TerminalConsole> console = NewTerminalConsole();
  std::unique_ptr<Tone> tone = NewTerminalTone();
  std::unique_ptr<TerminalKeyboard> keyboard;
  std::string warning;
  try {
    std::unique_ptr<FileSystem> files = NewDirectoryFileSystem(".");
    CheckGameDirectory(*files, FullDirectoryName("."));
    keyboard = NewTerminalKeyboard([&tone] { RefusalBeep(*tone); });
    EditorPlatform platform{*files, *console, *keyboard, *tone};
    EditorRun run(platform);
    try {
      RunEditor(run);
    } catch (...) {
      warning = MissionsBackupWarning(run.files);
      throw;
    }
    warning = MissionsBackupWarning(run.files);
    keyboard->Restore();
    console->Finish();
    if (!warning.empty()) std::fprintf(stderr, "Pellork: %s\n", warning.c_str());
    return 0;
  } catch (const std::exception& e) {
    if (keyboard) keyboard->Restore();
    console->Finish();
    std::fprintf(stderr, "Pellork: %s\n", e.what());
    if (!warning.empty()) std::fprintf(stderr, "Pellork: %s\n", warning.c_str());
    return 1;
  }
}
