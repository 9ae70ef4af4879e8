// The command line of `corvane-show`: what the report shows, where it goes,
// the game directories it reads, and the options every program takes.
#ifndef CORVANE_SHOW_COMMAND_LINE_H_
#define CORVANE_SHOW_COMMAND_LINE_H_

#include <string>
#include <string_view>

#include "common/command_line.h"
#include "show/report.h"

namespace corvane {

struct ShowCommandLine {
  CommandLineVerdict verdict;
  // The game directories are those of -C, and the DIRECTORY word after them.
  CommonOptions common;
  ShowOptions report;
  std::string bulletin;   // the file to write the bulletin to, or none
  bool players = false;   // list the active players
  bool json = false;      // the report as JSON
  bool history = false;   // list the mission history instead of the report
};

// Reads argv; touches no file.
ShowCommandLine ReadShowCommandLine(int argc, const char* const argv[]);

// The bulletin of one of several games: `file` with "-" and the name of the
// game's directory (its last part) put before its extension
// ("news.ans", "TW1": "news-TW1.ans"). Empty when the game's name is.
std::string GameBulletinName(std::string_view file, std::string_view game);

// The plain twin of a bulletin: `file` with its extension replaced by
// ".asc" (".ASC" for an extension in capitals), or given it when it has
// none ("news.ans": "news.asc", "NEWS.ANS": "NEWS.ASC", "news": "news.asc").
std::string PlainTwinName(std::string_view file);

// The last part of a directory's name, as GameBulletinName takes it.
std::string LastNamePart(std::string_view directory);

}  // namespace corvane

#endif  // CORVANE_SHOW_COMMAND_LINE_H_
