// The program `corvane-show`: reads the command line, then the game
// directory, and writes the report where it was asked for.
#include "show/program.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "common/startup.h"
#include "platform/error.h"
#include "platform/standard_output.h"
#include "platform/terminal.h"
#include "show/command_line.h"
#include "show/history_listing.h"
#include "show/render.h"
#include "show/report.h"

namespace corvane {
namespace {

void WriteOut(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

// The history of the missions, instead of the report.
void ListHistory(FileSystem& files, const ShowCommandLine& command_line, const TextStyle& style) {
  HistoryFilter filter{.since = command_line.report.since};
  if (command_line.report.player) {
    std::unique_ptr<File> twdata;
    if (!files.Find(kTwDataFileName).empty()) twdata = files.OpenForReading(kTwDataFileName);
    filter.player = ResolvePlayer(twdata.get(), *command_line.report.player);
  }
  WriteHistoryListing(files, filter, command_line.json, style, WriteOut);
}

}  // namespace

int ShowProgram(int argc, char** argv, ShowProgramPlatform& platform) {
  const ShowCommandLine command_line = ReadShowCommandLine(argc, argv);
  // A --player the report finds wrong is a word of the command line: 2.
  return RunProgram({"corvane-show", 2}, command_line.verdict, [&](ProgramFrame&) {
    std::unique_ptr<FileSystem> files = platform.openDirectory(command_line.directory);
    const TextStyle style = {.colors = StandardOutputIsTerminal(),
                             .cp437 = command_line.common.cp437 || LocaleWantsCp437()};
    if (command_line.history) {
      ListHistory(*files, command_line, style);
      return 0;
    }
    const Report report = BuildReport(*files, platform.clock, command_line.report);
    if (!command_line.bulletin.empty()) {
      std::ofstream out(command_line.bulletin, std::ios::binary | std::ios::trunc);
      out << RenderBulletin(report);
      out.close();
      if (!out) throw Error(ErrorKind::kIo, command_line.bulletin + ": cannot write the bulletin");
    } else if (command_line.json) {
      WriteOut(ReportJson(report));
    } else {
      WriteOut(RenderText(report, style, command_line.players));
    }
    return 0;
  });
}

}  // namespace corvane
