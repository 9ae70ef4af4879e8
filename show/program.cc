// The program `corvane-show`: reads the command line, then the game
// directory, and writes the report where it was asked for.
#include "show/program.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/error.h"
#include "platform/standard_output.h"
#include "platform/terminal.h"
#include "show/command_line.h"
#include "show/render.h"
#include "show/report.h"

namespace corvane {
namespace {

void WriteOut(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

int ShowProgram(int argc, char** argv, ShowProgramPlatform& platform) {
  const ShowCommandLine command_line = ReadShowCommandLine(argc, argv);
  // A --player the report finds wrong is a word of the command line: 2.
  return RunProgram({"corvane-show", 2}, command_line.verdict, [&](ProgramFrame&) {
    std::unique_ptr<FileSystem> files = platform.openDirectory(command_line.directory);
    const Report report = BuildReport(*files, platform.clock, command_line.report);
    if (!command_line.bulletin.empty()) {
      std::ofstream out(command_line.bulletin, std::ios::binary | std::ios::trunc);
      out << RenderBulletin(report);
      out.close();
      if (!out) throw Error(ErrorKind::kIo, command_line.bulletin + ": cannot write the bulletin");
    } else if (command_line.json) {
      WriteOut(ReportJson(report));
    } else {
      WriteOut(RenderText(report,
                          {.colors = StandardOutputIsTerminal(),
                           .cp437 = command_line.common.cp437 || LocaleWantsCp437()},
                          command_line.players));
    }
    return 0;
  });
}

}  // namespace corvane
