// The program `corvane-show`: reads the command line, then each game
// directory, and writes each report where it was asked for.
#include "show/program.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/startup.h"
#include "platform/cp437.h"
#include "platform/error.h"
#include "platform/output_files.h"
#include "platform/standard_output.h"
#include "platform/terminal.h"
#include "show/command_line.h"
#include "show/history_listing.h"
#include "show/render.h"
#include "show/report.h"

namespace corvane {
namespace {

// The bulletin of each game: the file given, or with several games one
// named for each (GameBulletinName) by its directory's full name. Error
// (kInvalid) when two games would share one.
std::vector<std::string> BulletinNames(const ShowCommandLine& line,
                                       const std::vector<std::string>& games,
                                       const std::vector<std::string>& full_names) {
  // With one game the bulletin keeps the name given, and no check for a repeat is needed.
  if (games.size() == 1) return {line.bulletin};
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (size_t i = 0; i < games.size(); ++i) {
    const std::string& game = games[i];
    const std::string part = LastNamePart(full_names[i]);
    names.push_back(GameBulletinName(line.bulletin, part));
    // `insert(...).second` is false when an earlier game already produced this name; that, or an
    // empty name, stops everything with kInvalid and names the game as the command line wrote it.
    if (names.back().empty() || !taken.insert(names.back()).second) {
      throw Error(ErrorKind::kInvalid, "--bulletin: the games' directories must end in names "
                                       "of their own, one bulletin each; " +
                                           game + " does not");
    }
  }
  return names;
}

// The history of the missions, instead of the report.
void ListHistory(FileSystem& files, const ShowCommandLine& command_line, const TextStyle& style) {
  HistoryFilter filter{.since = command_line.report.since};
  if (command_line.report.player) {
    std::unique_ptr<File> twdata;
    // The player data file is opened only when it is found; otherwise ResolvePlayer gets a null
    // file.
    if (!files.Find(kTwDataFileName).empty()) twdata = files.OpenForReading(kTwDataFileName);
    filter.player = ResolvePlayer(twdata.get(), *command_line.report.player);
  }
  // The listing goes straight to standard output in pieces, not into a report.
  WriteHistoryListing(files, filter, command_line.json, style, WriteStandardOutput);
}

}  // namespace

int ShowProgram(int argc, char** argv, ShowProgramPlatform& platform) {
  const ShowCommandLine command_line = ReadShowCommandLine(argc, argv);
  // When the verdict is not to run, its own ending decides the exit status.
  if (!command_line.verdict.run) return EndWithoutRun(command_line.verdict);
  const std::vector<std::string> games = GameDirectories(command_line.common);
  const bool several = games.size() > 1;
  std::vector<std::string> full_names;
  // Full names are worked out once and are then used for the game headings, the JSON "directory"
  // and the bulletin names.
  for (const std::string& game : games) full_names.push_back(FullDirectoryName(game));
  const bool cp437 = command_line.common.cp437 || LocaleWantsCp437();
  // A --player the report finds wrong is a word of the command line: 2.
  std::vector<std::string> bulletins;
  // The bulletin names are checked before any game is read, so a clash writes no bulletin at all
  // and its status is returned at once.
  if (!command_line.bulletin.empty()) {
    const int status = RunProgram({"corvane-show", 2}, command_line.verdict, [&](ProgramFrame&) {
      bulletins = BulletinNames(command_line, games, full_names);
      return 0;
    });
    if (status != 0) return status;
  }
  const TextStyle style = {.colors = StandardOutputIsTerminal(), .cp437 = cp437};
  // Several games' JSON is one array: of the reports, or of each game's
  // history beside its directory.
  const bool json_array = command_line.json && several;
  // For several games' history in JSON, the "[" opened here is closed at the end. Several reports
  // are instead gathered in `reports` and written as one array once every game is read.
  if (json_array && command_line.history) WriteStandardOutput("[\n");
  std::vector<Report> reports;
  int worst = 0;
  for (size_t i = 0; i < games.size(); ++i) {
    const std::string& directory = full_names[i];
    // Each game runs in its own RunProgram frame, labelled by its directory when there are
    // several. Its status goes into `worst` and the loop goes on to the next game.
    const int status = RunProgram(
        {"corvane-show", 2, several ? directory : ""}, command_line.verdict, [&](ProgramFrame&) {
          std::unique_ptr<FileSystem> files = platform.openDirectory(games[i]);
          CheckGameDirectory(*files, directory);
          if (several && !command_line.json) {
            // Text output gets a "Game" heading per directory, with a blank line before every
            // heading but the first. The name is converted to code page 437 when the output is.
            WriteStandardOutput((i == 0 ? "Game " : "\nGame ") +
                     (cp437 ? Utf8ToCp437(directory) : directory) + "\n");
          }
          if (command_line.history) {
            if (json_array) {
              // Each game's listing becomes {"directory": ..., "listing": ...}, with a comma
              // before every object but the first.
              WriteStandardOutput((i == 0 ? "" : ",\n") + ("{\"directory\": " + JsonString(directory)) +
                       ",\n\"listing\": ");
            }
            ListHistory(*files, command_line, style);
            if (json_array) WriteStandardOutput("}");
            return 0;
          }
          Report report = BuildReport(*files, platform.clock, command_line.report);
          report.directory = directory;
          // With --bulletin the report goes only into the two files, the coloured bulletin and its
          // plain twin, and nothing of it reaches standard output.
          if (!bulletins.empty()) {
            ReplaceWholeFile(bulletins[i], RenderBulletin(report));
            ReplaceWholeFile(PlainTwinName(bulletins[i]), RenderPlainBulletin(report));
          } else if (json_array) {
            reports.push_back(std::move(report));
          } else if (command_line.json) {
            WriteStandardOutput(ReportJson(report));
          } else {
            WriteStandardOutput(RenderText(report, style, command_line.players));
          }
          return 0;
        });
    worst = std::max(worst, status);
  }
  if (json_array) WriteStandardOutput(command_line.history ? "\n]\n" : ReportsJson(reports));
  // `worst` is the highest status of all games, so it is 0 only when every game returned 0.
  return worst;
}

}  // namespace corvane
