// The program `corvane-show` around the report.
#ifndef CORVANE_SHOW_PROGRAM_H_
#define CORVANE_SHOW_PROGRAM_H_

#include "common/program.h"
#include "platform/clock.h"

namespace corvane {

// The seams main wires: the system's clock and the real directory, or a
// test's.
struct ShowProgramPlatform {
  Clock& clock;
  DirectoryOpener openDirectory = NewDirectoryFileSystem;
};

// Reads the command line, reads each game directory it names (only reads
// them; the current directory when it names none), and writes each report
// to standard output or each bulletin to its file; reports an error on
// standard error, and returns the worst exit status of the games.
int ShowProgram(int argc, char** argv, ShowProgramPlatform& platform);

}  // namespace corvane

#endif  // CORVANE_SHOW_PROGRAM_H_
