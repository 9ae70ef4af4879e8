// Reading a program's command line: -h, --help and /? print the usage, and
// --version the release, with exit status 0; anything the program does not
// take prints the usage on standard error with exit status 2. Nothing here
// touches a file, so a wrong word never starts a run.
#ifndef CORVANE_COMMON_COMMAND_LINE_H_
#define CORVANE_COMMON_COMMAND_LINE_H_

#include <functional>
#include <string>
#include <vector>

namespace CLI {
class App;
}  // namespace CLI

namespace corvane {

// What main does after reading the command line: the run, or an end at once
// with `exitStatus` after printing `out` to standard output and `err` to
// standard error.
struct CommandLineVerdict {
  bool run = true;
  int exitStatus = 0;
  std::string out;
  std::string err;
};

// How a program introduces itself in its usage.
struct ProgramUsage {
  const char* name;      // "missions"
  const char* synopsis;  // the words after the options on the usage line: "[FORCE]"
  const char* summary;   // what the program does, wrapped by the usage
  const char* cp437;     // what --cp437 does for it
  bool severalGames = false;  // -C may be given once per game
};

// The options every program takes, read here for all of them.
struct CommonOptions {
  bool cp437 = false;  // code page 437 bytes, not UTF-8, at the terminal
  // The game directories of -C DIR, in the order given; empty for the
  // current directory. More than one only where the usage allows it.
  std::vector<std::string> directories;
};

// The game directories a run works in: those of -C, or the current one.
std::vector<std::string> GameDirectories(const CommonOptions& common);

// A number option of our own: "--NAME N", taken as a whole number from `lo`
// to `hi` into `value`; anything else is refused in one line, "--NAME takes
// a number from LO to HI".
void AddNumberOption(CLI::App& app, const std::string& name, int& value, int lo, int hi,
                     const std::string& description);

// Reads argv into `common` and the program's own options. `add_options` adds
// those to the parser, each with a description for the usage
// (add_flag("--name", field, "what")); the usage shows them on its usage
// line and lists them after -C, --help and --version and before the options
// every program takes, each line within 79 columns. The words that are not
// options go to `take_words`, which says whether the program takes them;
// without it any word is refused.
CommandLineVerdict ReadCommandLine(
    const ProgramUsage& usage, int argc, const char* const argv[], CommonOptions& common,
    const std::function<void(CLI::App&)>& add_options,
    const std::function<bool(const std::vector<std::string>&)>& take_words = nullptr);

// The words joined by single blanks.
std::string JoinedWords(const std::vector<std::string>& words);

// Prints the verdict's texts and returns its exit status.
int EndWithoutRun(const CommandLineVerdict& verdict);

}  // namespace corvane

#endif  // CORVANE_COMMON_COMMAND_LINE_H_
