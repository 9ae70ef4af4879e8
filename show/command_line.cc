// The command line of `corvane-show`.
#include "show/command_line.h"

#include <CLI/CLI.hpp>

#include "platform/file_system.h"
#include "show/history.h"

namespace corvane {
namespace {

// Where the extension of the last part of `file` begins: its last dot, not
// one that starts the part; the end when there is none.
size_t ExtensionStart(std::string_view file) {
  // With no separator, find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is the
  // last part.
  const size_t part = file.find_last_of("/\\") + 1;  // npos + 1 is 0
  const size_t dot = file.rfind('.');
  // The dot must lie after the part's first character. "news.ans" gives 4, while ".ans" and
  // "dir.d/news" have no extension and give the size.
  return dot != std::string_view::npos && dot > part ? dot : file.size();
}

bool IsPlainTwinName(std::string_view file) {
  // A bulletin named .asc is refused, because its plain twin would then have the same name,
  // ignoring case.
  return SameNameIgnoringCase(file.substr(ExtensionStart(file)), ".asc");
}

}  // namespace

std::string LastNamePart(std::string_view directory) {
  // Trailing separators are dropped, but a one-character name is kept. "C:\games\TW1\" becomes
  // "C:\games\TW1".
  while (directory.size() > 1 && (directory.back() == '/' || directory.back() == '\\')) {
    directory.remove_suffix(1);
  }
  // A colon also ends a part, so "C:TW1" gives "TW1".
  const size_t part = directory.find_last_of("/\\:");
  return std::string(part == std::string_view::npos ? directory : directory.substr(part + 1));
}

std::string GameBulletinName(std::string_view file, std::string_view game) {
  if (game.empty()) return "";
  const size_t at = ExtensionStart(file);
  // A name without an extension gets the game at its end: ("news", "TW1") gives "news-TW1".
  return std::string(file.substr(0, at)) + "-" + std::string(game) + std::string(file.substr(at));
}

std::string PlainTwinName(std::string_view file) {
  const size_t at = ExtensionStart(file);
  const std::string_view extension = file.substr(at);
  // An extension counts as capitals when it has more than the dot and no lower-case letter. So
  // ".ANS" and even ".123" give ".ASC", while "" and "." give ".asc".
  const bool capitals = extension.size() > 1 &&
                        extension.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string_view::npos;
  return std::string(file.substr(0, at)) + (capitals ? ".ASC" : ".asc");
}

ShowCommandLine ReadShowCommandLine(int argc, const char* const argv[]) {
  ShowCommandLine line;
  const ProgramUsage usage = {
      "corvane-show", "[DIRECTORY]",
      "Shows what the missions of a game stand at: the parameters, the active missions, "
      "the last subspace messages and announcements, and the players. Reads the game's "
      "files only (in each DIR or DIRECTORY, or the current one); changes and creates "
      "nothing.",
      "send code page 437 bytes, not UTF-8, as a BBS door client expects", true};
  // The first lambda adds this program's options to the CLI11 app. The second receives the words
  // left over and returns whether they are acceptable.
  line.verdict = ReadCommandLine(
      usage, argc, argv, line.common,
      [&line](CLI::App& app) {
        AddNumberOption(app, "--messages", line.report.messages, 0, 1000000,
                        "show the last N subspace messages (default 20)");
        AddNumberOption(app, "--announcements", line.report.announcements, 0, 1000000,
                        "show the last N announcement lines (default 20)");
        // The function runs only when --player is given, so the report keeps its default
        // otherwise. The text is stored as typed.
        app.add_option_function<std::string>(
               "--player", [&line](const std::string& p) { line.report.player = p; },
               "only the messages to player P: a number, or a part of a name")
            ->type_name("P");
        app.add_flag("--players", line.players, "list the active players");
        app.add_flag("--json", line.json, "print the report as JSON");
        CLI::Option* bulletin =
            app.add_option_function<std::string>(
                   "--bulletin",
                   [&line](const std::string& file) {
                     // An empty name is refused as well.
                     if (file.empty() || IsPlainTwinName(file)) {
                       throw CLI::ValidationError(
                           "--bulletin: name the ANSI file (.ans); its plain twin is written "
                           "beside it as .asc");
                     }
                     line.bulletin = file;
                   },
                   "write a bulletin for the players to FILE (code page 437, ANSI) and its "
                   "plain twin beside it (.asc); with several games one of each per game")
                ->type_name("FILE");
        // CLI11 rejects --history together with --bulletin.
        app.add_flag("--history", line.history,
                     "list the mission history, newest first (--player P: only player P's)")
            ->excludes(bulletin);
        app.add_option("--since", line.report.since,
                       "the history and its hall of fame from DATE (YYYY-MM-DD) on")
            ->check(CLI::Validator(
                [](const std::string& date) {
                  // A CLI11 validator accepts the value when it returns an empty string; any other
                  // string is the error message.
                  return IsHistoryDate(date) ? "" : "not a date as YYYY-MM-DD: " + date;
                },
                ""))
            ->type_name("DATE");
      },
      [&line](const std::vector<std::string>& words) {
        // Exactly one non-empty word is accepted, and it is added after the directories already
        // given with -C.
        if (words.size() != 1 || words.front().empty()) return false;
        line.common.directories.push_back(words.front());
        return true;
      });
  return line;
}

}  // namespace corvane
