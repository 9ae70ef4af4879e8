// The program `Pellork` around an editor run.
#ifndef CORVANE_EDITOR_PROGRAM_H_
#define CORVANE_EDITOR_PROGRAM_H_

#include "common/program.h"
#include "platform/clock.h"
#include "platform/tone.h"

namespace corvane {

// The seams main wires: the system's clock, the terminal's bell and the real
// directory, or a test's.
struct EditorProgramPlatform {
  Clock& clock;
  Tone& tone;
  DirectoryOpener openDirectory = NewDirectoryFileSystem;
};

// Reads the command line, opens the real console and keyboard and the game
// directory (-C DIR, or the current one), and runs the editor there until
// the sysop quits; reports notes and an error on standard error, and returns
// the exit status.
int EditorProgram(int argc, char** argv, EditorProgramPlatform& platform);

}  // namespace corvane

#endif  // CORVANE_EDITOR_PROGRAM_H_
