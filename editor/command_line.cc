// The command line of `Pellork`.
#include "editor/command_line.h"

#include <CLI/CLI.hpp>

namespace corvane {

EditorCommandLine ReadEditorCommandLine(int argc, const char* const argv[]) {
  EditorCommandLine line;
  const ProgramUsage usage = {
      "Pellork", "",
      "Edits the mission slots and the generation parameters of the game in the\n"
      "current directory."};
  line.verdict = ReadCommandLine(usage, argc, argv, [](CLI::App&) {});
  return line;
}

}  // namespace corvane
