// The command line of `corvane-show`.
#include "show/command_line.h"

#include <CLI/CLI.hpp>

#include "show/history.h"

namespace corvane {

ShowCommandLine ReadShowCommandLine(int argc, const char* const argv[]) {
  ShowCommandLine line;
  const ProgramUsage usage = {
      "corvane-show", "[OPTIONS] [DIRECTORY]",
      "Shows what the missions of a game stand at: the parameters, the active\n"
      "missions, the last subspace messages and announcements, and the players.\n"
      "Reads the game's files only (in DIRECTORY, or the current one); changes and\n"
      "creates nothing.",
      "send code page 437 bytes, not UTF-8, as a BBS door client expects"};
  line.verdict = ReadCommandLine(
      usage, argc, argv, line.common,
      [&line](CLI::App& app) {
        app.add_option("--messages", line.report.messages,
                       "show the last N subspace messages (default 20)")
            ->check(CLI::Range(0, 1000000))
            ->type_name("N");
        app.add_option("--announcements", line.report.announcements,
                       "show the last N announcement lines (default 20)")
            ->check(CLI::Range(0, 1000000))
            ->type_name("N");
        app.add_option_function<std::string>(
               "--player", [&line](const std::string& p) { line.report.player = p; },
               "only the messages to player P: a number, or a part of a name")
            ->type_name("P");
        app.add_flag("--players", line.players, "list the active players");
        app.add_flag("--json", line.json, "print the report as JSON");
        CLI::Option* bulletin =
            app.add_option("--bulletin", line.bulletin,
                           "write a bulletin for the players to FILE (code page 437, ANSI)")
                ->type_name("FILE");
        app.add_flag("--history", line.history,
                     "list the mission history, newest first (--player P: only player P's)")
            ->excludes(bulletin);
        app.add_option("--since", line.report.since,
                       "the history and its hall of fame from DATE (YYYY-MM-DD) on")
            ->check(CLI::Validator(
                [](const std::string& date) {
                  return IsHistoryDate(date) ? "" : "not a date as YYYY-MM-DD: " + date;
                },
                "DATE"))
            ->type_name("DATE");
      },
      [&line](const std::vector<std::string>& words) {
        if (words.size() != 1) return false;
        line.directory = words.front();
        return true;
      });
  return line;
}

}  // namespace corvane
