// `corvane-show`: reads the command line and wires the real clock, the game
// directory (read only) and standard output to the report.
#include <cstdio>
#include <fstream>
#include <string>

#include <CLI/CLI.hpp>

#include "platform/clock.h"
#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/standard_output.h"
#include "platform/terminal.h"
#include "common/command_line.h"
#include "common/program.h"
#include "show/render.h"
#include "show/report.h"

namespace {

void WriteOut(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace corvane;
  const ProgramUsage usage = {
      "corvane-show", "[OPTIONS] [DIRECTORY]",
      "Shows what the missions of a game stand at: the parameters, the active\n"
      "missions, the last subspace messages and announcements, and the players.\n"
      "Reads the game's files only (in DIRECTORY, or the current one); changes and\n"
      "creates nothing."};
  ShowOptions options;
  std::string directory = ".";
  std::string bulletin;
  bool players = false, json = false, cp437 = false;
  const CommandLineVerdict verdict = ReadCommandLine(
      usage, argc, argv,
      [&](CLI::App& app) {
        app.add_option("--messages", options.messages,
                       "show the last N subspace messages (default 20)")
            ->check(CLI::Range(0, 1000000))
            ->type_name("N");
        app.add_option("--announcements", options.announcements,
                       "show the last N announcement lines (default 20)")
            ->check(CLI::Range(0, 1000000))
            ->type_name("N");
        app.add_option_function<std::string>(
               "--player", [&options](const std::string& p) { options.player = p; },
               "only the messages to player P: a number, or a part of a name")
            ->type_name("P");
        app.add_flag("--players", players, "list the active players");
        app.add_flag("--json", json, "print the report as JSON");
        app.add_option("--bulletin", bulletin,
                       "write a bulletin for the players to FILE (code page 437, ANSI)")
            ->type_name("FILE");
        app.add_flag("--cp437", cp437,
                     "send code page 437 bytes, not UTF-8, as a BBS door client expects");
      },
      [&directory](const std::vector<std::string>& words) {
        if (words.size() != 1) return false;
        directory = words.front();
        return true;
      });
  // A --player the report finds wrong is a word of the command line: 2.
  return RunProgram({"corvane-show", 2}, verdict, [&](ProgramFrame&) {
    std::unique_ptr<FileSystem> files = NewDirectoryFileSystem(directory);
    std::unique_ptr<Clock> clock = NewSystemClock();
    const Report report = BuildReport(*files, *clock, options);
    if (!bulletin.empty()) {
      std::ofstream out(bulletin, std::ios::binary | std::ios::trunc);
      out << RenderBulletin(report);
      out.close();
      if (!out) throw Error(ErrorKind::kIo, bulletin + ": cannot write the bulletin");
    } else if (json) {
      WriteOut(ReportJson(report).dump(2) + "\n");
    } else {
      WriteOut(RenderText(report,
                          {.colors = StandardOutputIsTerminal(),
                           .cp437 = cp437 || LocaleWantsCp437()},
                          players));
    }
    return 0;
  });
}
