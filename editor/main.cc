// `Pellork`: reads the command line, then wires the real console, keyboard,
// bell and the current directory to the editor run.
#include <cstdio>
#include <exception>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/process.h"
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
  // Lines for the log, printed when the screen is done with.
  std::vector<std::string> notes;
  const auto print_notes = [&notes] {
    for (const std::string& note : notes) std::fprintf(stderr, "Pellork: %s\n", note.c_str());
  };
  try {
    IgnoreFileSizeLimitSignal();
    std::unique_ptr<FileSystem> files = NewDirectoryFileSystem(".");
    CheckGameDirectory(*files, FullDirectoryName("."));
    std::unique_ptr<Clock> clock = NewSystemClock();
    keyboard = NewTerminalKeyboard([&tone] { RefusalBeep(*tone); });
    EditorPlatform platform{*files, *console, *keyboard, *tone, *clock};
    EditorRun run(platform);
    run.report = [&notes](const std::string& note) { notes.push_back(note); };
    RunEditor(run);
    keyboard->Restore();
    console->Finish();
    print_notes();
    return 0;
  } catch (const std::exception& e) {
    if (keyboard) keyboard->Restore();
    console->Finish();
    print_notes();
    std::fprintf(stderr, "Pellork: %s\n", e.what());
    return 1;
  }
}
