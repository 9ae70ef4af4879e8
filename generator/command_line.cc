// The command line of `missions`.
#include "generator/command_line.h"

#include <CLI/CLI.hpp>
#include <string>

namespace corvane {

// Only leading blanks are skipped and only a to z are upper-cased, so trailing blanks, tabs or
// other bytes keep the word from matching: "   Force" becomes "FORCE" and matches, while "FORCE "
// and "\tFORCE" do not.
bool IsForceWord(std::string_view command_tail) {
  const size_t start = command_tail.find_first_not_of(' ');
  if (start == std::string_view::npos) return false;
  // The view is copied into a string so it can be upper-cased in place.
  std::string word(command_tail.substr(start));
  for (char& c : word) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return word == "FORCE";
}

GeneratorCommandLine ReadGeneratorCommandLine(int argc, const char* const argv[]) {
  GeneratorCommandLine line;
  const ProgramUsage usage = {
      "missions", "[FORCE]",
      "Evaluates the missions of the game in the current directory (or in each DIR) "
      "and, by chance or when told FORCE (in any letter case), creates one new mission.",
      "send code page 437 bytes, not UTF-8, as a BBS door client expects", true};
  // The first callback adds this program's options; the second judges the leftover words, and the
  // tests expect words it rejects to end with exit status 2.
  line.verdict = ReadCommandLine(
      usage, argc, argv, line.common,
      [&line](CLI::App& app) {
        app.add_option("--log", line.logFile,
                       "append the log to FILE (made when missing), not to standard output; "
                       "notes and errors also go to standard error")
            ->type_name("FILE");
        app.add_flag("--dry-run", line.options.dryRun,
                     "do the whole run in memory, change nothing, print its log");
        app.add_flag("--verbose", line.options.verbose,
                     "on a terminal, also write the event lines to standard error");
        app.add_flag("--quiet", line.options.quiet,
                     "no screen: write only the log's start, event and end lines");
      },
      [&line](const std::vector<std::string>& words) {
        // Words are joined by single blanks, so {"", "force"} becomes " force", whose leading
        // blank IsForceWord skips.
        const std::string tail = JoinedWords(words);
        // Force is set before the check, so it stays false when the words are only blanks.
        line.options.force = IsForceWord(tail);
        // Blank words, as an unset variable in a script gives, ask for nothing.
        return line.options.force || tail.find_first_not_of(' ') == std::string::npos;
      });
  return line;
}

}  // namespace corvane
