// `corvane-show`: parses the command line and wires the real clock, the game
// directory (read only) and standard output to the report.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include <CLI/CLI.hpp>

#include "common/version.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/standard_output.h"
#include "platform/terminal.h"
#include "show/render.h"
#include "show/report.h"

namespace {

constexpr char kVersion[] = "corvane-show (Corvane) " CORVANE_VERSION;

void WriteOut(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace corvane;
  CLI::App app("Shows what the missions of a game stand at: the parameters, the active\n"
               "missions, the last subspace messages and announcements, and the players.\n"
               "Reads the game's files only; changes and creates nothing.",
               "corvane-show");
  ShowOptions options;
  std::string directory = ".";
  std::string bulletin;
  bool players = false, json = false, cp437 = false;
  app.set_version_flag("--version", kVersion);
  app.add_option("directory", directory, "The game directory (default: the current one)");
  app.add_option("--messages", options.messages, "Show the last N subspace messages (default 20)")
      ->check(CLI::Range(0, 1000000))
      ->type_name("N");
  app.add_option("--announcements", options.announcements,
                 "Show the last N announcement lines (default 20)")
      ->check(CLI::Range(0, 1000000))
      ->type_name("N");
  app.add_option("--player", options.player, "Only the messages to player P (number or name)")
      ->type_name("P");
  app.add_flag("--players", players, "List the active players");
  app.add_flag("--json", json, "Print the report as JSON");
  app.add_option("--bulletin", bulletin,
                 "Write a bulletin for the players to FILE (code page 437, ANSI colours)")
      ->type_name("FILE");
  app.add_flag("--cp437", cp437, "Send code page 437 bytes instead of UTF-8");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
    std::fprintf(stderr, "corvane-show: %s\nTry corvane-show --help.\n", e.what());
    return 2;
  }

  try {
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
      WriteOut(RenderText(report, {.colors = StandardOutputIsTerminal(), .cp437 = cp437 || LocaleWantsCp437()}, players));
    }
    return 0;
  } catch (const Error& e) {
    std::fprintf(stderr, "corvane-show: %s\n", e.what());
    return e.kind() == ErrorKind::kInvalid ? 2 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvane-show: %s\n", e.what());
    return 1;
  }
}
