// The command line of `Pellork`.
#include "editor/command_line.h"

namespace corvane {

// The lambda adds no options of its own, so the editor reads only the options ReadCommandLine
// takes for every program into line.common, and its verdict.
EditorCommandLine ReadEditorCommandLine(int argc, const char* const argv[]) {
  EditorCommandLine line;
  const ProgramUsage usage = {
      "Pellork", "",
      "Edits the mission slots and the generation parameters of the game in the "
      "current directory (or in DIR).",
      "send and read code page 437 bytes, not UTF-8, as a BBS door client expects"};
  line.verdict = ReadCommandLine(usage, argc, argv, line.common, [](CLI::App&) {});
  return line;
}

}  // namespace corvane
