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

// Reads the command line, reads the game directory it names (only reads
// it), and writes the report to standard output or the bulletin to its
// file; reports an error on standard error, and returns the exit status.
int ShowProgram(int argc, char** argv, ShowProgramPlatform& platform);

}  // namespace corvane

#endif  // CORVANE_SHOW_PROGRAM_H_
