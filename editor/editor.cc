// The editor's run: start-up and the main menu.
#include "editor/editor.h"

#include "common/mission_lock.h"
#include "editor/input.h"
#include "platform/error.h"

namespace corvane {
namespace {

void MainMenu(EditorRun& run) {
  Console& console = run.platform.console;
  while (!run.quit) {
    console.PrintLine("");
    DrawMenuItem(console, "E", "dit a Mission");
    DrawMenuItem(console, "S", "et Mission Parameters");
    DrawMenuItem(console, "Q", "uit Pellork");
    const uint8_t key = SelectionPrompt(run.platform, "Your Selection? ");
    console.SetColor(kYellow);
    switch (key) {
      case 'Q':
        console.PrintLine("Quit");
        run.quit = true;
        break;
      case 'S':
        console.PrintLine("Set Mission Parameters");
        EditParameters(run);
        break;
      case 'E':
        console.PrintLine("Edit a Mission");
        EditMissions(run);
        break;
      default:
        console.PrintLine("Display Menu");
        break;
    }
  }
}

}  // namespace

void RunEditor(EditorRun& run) {
  Console& console = run.platform.console;
  {
    // The start-up may make MISSIONS.DAT anew: not while a run works on it.
    const std::unique_ptr<FileLock> lock = TakeMissionFile(
        run.platform.files, console, run.platform.clock, run.report, EventsAsNotes(run.report));
    if (!lock) throw Error(ErrorKind::kIo, LockHeldMessage(run.platform.files));
    run.files = OpenGameFiles(run.platform.files);
    ShowBanner(console);
    run.parameters = CheckMissionFile(run.platform.files, run.files, console,
                                      kEditorBlankExperience);
    const std::string backup = MissionsBackupWarning(run.files);
    if (!backup.empty()) run.report(backup);
    // The editor writes none of the game's files: it goes on, and says so.
    for (const std::string& problem : HostFileProblems(run.files)) run.report(problem);
  }
  console.SetColor(kLightBlue);
  console.PrintLine("Counting Players...");
  try {
    MainMenu(run);
  } catch (const InputEnded&) {
    // No more keys will come (standard input closed or used up): the run
    // ends here as if the sysop had quit, rather than waiting forever.
  }
  run.files.Close();
}

}  // namespace corvane
