// The command line of `corvane-show`: what the report shows, where it goes,
// the directory it reads, and the options every program takes.
#ifndef CORVANE_SHOW_COMMAND_LINE_H_
#define CORVANE_SHOW_COMMAND_LINE_H_

#include <string>

#include "common/command_line.h"
#include "show/report.h"

namespace corvane {

struct ShowCommandLine {
  CommandLineVerdict verdict;
  CommonOptions common;
  ShowOptions report;
  std::string directory = ".";  // the game's
  std::string bulletin;         // the file to write the bulletin to, or none
  bool players = false;         // list the active players
  bool json = false;            // the report as JSON
  bool history = false;         // list the mission history instead of the report
};

// Reads argv; touches no file.
ShowCommandLine ReadShowCommandLine(int argc, const char* const argv[]);

}  // namespace corvane

#endif  // CORVANE_SHOW_COMMAND_LINE_H_
