// The editor's run.
#include "editor/editor.h"

namespace corvane {

void RunEditor(EditorRun& run) {
  Console& console = run.platform.console;
  run.files = OpenGameFiles(run.platform.files);
  ShowBanner(console);
  run.parameters = CheckMissionFile(run.platform.files, run.files, console,
                                    kEditorBlankExperience);
  console.SetColor(kLightBlue);
  console.PrintLine("Counting Players...");
  run.files.Close();
}

}  // namespace corvane
