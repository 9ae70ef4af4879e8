// The program `missions` around a generator run.
#ifndef CORVANE_GENERATOR_PROGRAM_H_
#define CORVANE_GENERATOR_PROGRAM_H_

#include "common/program.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace corvane {

// The seams main wires: the system's clock and random source and the real
// directory, or a test's.
struct MissionsProgramPlatform {
  Clock& clock;
  Random& random;
  DirectoryOpener openDirectory = NewDirectoryFileSystem;
};

// Reads the command line, opens the real console and the current directory,
// and makes a generator run there between the start and end lines of its
// log; reports notes and an error on standard error, and returns the exit
// status.
int MissionsProgram(int argc, char** argv, MissionsProgramPlatform& platform);

}  // namespace corvane

#endif  // CORVANE_GENERATOR_PROGRAM_H_
