// The program `Pellork`: reads the command line, then wires the real
// console, keyboard, bell and the game directory to the editor run.
#include "editor/program.h"

#include "common/startup.h"
#include "editor/command_line.h"
#include "editor/editor.h"
#include "editor/input.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/terminal_keyboard.h"

namespace corvane {

int EditorProgram(int argc, char** argv, EditorProgramPlatform& platform) {
  const EditorCommandLine command_line = ReadEditorCommandLine(argc, argv);
  return RunProgram({"Pellork"}, command_line.verdict, [&](ProgramFrame& frame) {
    TerminalOptions terminal;
    terminal.cp437 = command_line.common.cp437 || LocaleWantsCp437();
    TerminalConsole& console = frame.OpenConsole(terminal);
    Tone& tone = platform.tone;
    IgnoreFileSizeLimitSignal();
    const std::string directory = GameDirectories(command_line.common).front();
    std::unique_ptr<FileSystem> files = platform.openDirectory(directory);
    CheckGameDirectory(*files, FullDirectoryName(directory));
    // Gives the terminal its modes back when it goes, an error's way out
    // included, before the frame finishes the console.
    std::unique_ptr<TerminalKeyboard> keyboard =
        NewTerminalKeyboard([&tone] { RefusalBeep(tone); }, terminal);
    EditorPlatform run_platform{*files, console, *keyboard, tone, platform.clock};
    EditorRun run(run_platform);
    run.report = frame.Notes();
    RunEditor(run);
    keyboard->Restore();
    return 0;
  });
}

}  // namespace corvane
