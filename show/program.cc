// The program `corvane-show`: reads the command line, then each game
// directory, and writes each report where it was asked for.
#include "show/program.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "common/startup.h"
#include "platform/cp437.h"
#include "platform/error.h"
#include "platform/output_files.h"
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

// The bulletin of each game: the file given, or with several games one
// named for each (GameBulletinName). Error (kInvalid) when two games would
// share one.
std::vector<std::string> BulletinNames(const ShowCommandLine& line,
                                       const std::vector<std::string>& games) {
  if (games.size() == 1) return {line.bulletin};
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (const std::string& game : games) {
    const std::string part = LastNamePart(FullDirectoryName(game));
    names.push_back(GameBulletinName(line.bulletin, part));
    if (names.back().empty() || !taken.insert(names.back()).second) {
      throw Error(ErrorKind::kInvalid, "--bulletin: the games' directories must end in names "
                                       "of their own, one bulletin each; " +
                                           game + " does not");
    }
  }
  return names;
}

}  // namespace

int ShowProgram(int argc, char** argv, ShowProgramPlatform& platform) {
  const ShowCommandLine command_line = ReadShowCommandLine(argc, argv);
  if (!command_line.verdict.run) return EndWithoutRun(command_line.verdict);
  const std::vector<std::string> games = GameDirectories(command_line.common);
  const bool several = games.size() > 1;
  const bool cp437 = command_line.common.cp437 || LocaleWantsCp437();
  // A --player the report finds wrong is a word of the command line: 2.
  std::vector<std::string> bulletins;
  if (!command_line.bulletin.empty()) {
    const int status = RunProgram({"corvane-show", 2}, command_line.verdict, [&](ProgramFrame&) {
      bulletins = BulletinNames(command_line, games);
      return 0;
    });
    if (status != 0) return status;
  }
  std::vector<Report> reports;  // for one JSON array of several games
  int worst = 0;
  for (size_t i = 0; i < games.size(); ++i) {
    const std::string directory = FullDirectoryName(games[i]);
    const int status = RunProgram(
        {"corvane-show", 2, several ? directory : ""}, command_line.verdict, [&](ProgramFrame&) {
          std::unique_ptr<FileSystem> files = platform.openDirectory(games[i]);
          CheckGameDirectory(*files, directory);
          Report report = BuildReport(*files, platform.clock, command_line.report);
          report.directory = directory;
          if (!bulletins.empty()) {
            ReplaceWholeFile(bulletins[i], RenderBulletin(report));
            ReplaceWholeFile(PlainTwinName(bulletins[i]), RenderPlainBulletin(report));
          } else if (command_line.json) {
            if (several) {
              reports.push_back(std::move(report));
            } else {
              WriteOut(ReportJson(report));
            }
          } else {
            if (several) {
              WriteOut((i == 0 ? "Game " : "\nGame ") +
                       (cp437 ? Utf8ToCp437(directory) : directory) + "\n");
            }
            WriteOut(RenderText(report, {.colors = StandardOutputIsTerminal(), .cp437 = cp437},
                                command_line.players));
          }
          return 0;
        });
    worst = std::max(worst, status);
  }
  if (command_line.json && several) WriteOut(ReportsJson(reports));
  return worst;
}

}  // namespace corvane
