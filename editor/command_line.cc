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
  line.verdict = ReadCommandLine(usage, argc, argv, [&line](CLI::App& app) {
    app.add_flag("--cp437", line.options.cp437,
                 "send and read code page 437 bytes, not UTF-8, as a BBS door client expects");
  });
  return line;
}

}  // namespace corvane
