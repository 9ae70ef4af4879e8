// `Pellork`: reads the command line, then wires the real console, keyboard,
// bell and the current directory to the editor run.
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/terminal_keyboard.h"
#include "common/program.h"
#include "editor/command_line.h"
#include "editor/editor.h"
#include "editor/input.h"

int main(int argc, char** argv) {
  using namespace corvane;
  const EditorCommandLine command_line = ReadEditorCommandLine(argc, argv);
  return RunProgram({"Pellork"}, command_line.verdict, [&](ProgramFrame& frame) {
    TerminalOptions terminal;
    terminal.cp437 = command_line.options.cp437 || LocaleWantsCp437();
    TerminalConsole& console = frame.OpenConsole(terminal);
    std::unique_ptr<Tone> tone = NewTerminalTone();
    IgnoreFileSizeLimitSignal();
    std::unique_ptr<FileSystem> files = NewDirectoryFileSystem(".");
    CheckGameDirectory(*files, FullDirectoryName("."));
    std::unique_ptr<Clock> clock = NewSystemClock();
    // Gives the terminal its modes back when it goes, an error's way out
    // included, before the frame finishes the console.
    std::unique_ptr<TerminalKeyboard> keyboard =
        NewTerminalKeyboard([&tone] { RefusalBeep(*tone); }, terminal);
    EditorPlatform platform{*files, console, *keyboard, *tone, *clock};
    EditorRun run(platform);
    run.report = frame.Notes();
    RunEditor(run);
    keyboard->Restore();
    return 0;
  });
}
