// The program `missions` around a generator run.
#ifndef CORVANE_GENERATOR_PROGRAM_H_
#define CORVANE_GENERATOR_PROGRAM_H_

#include "platform/clock.h"

namespace corvane {

// Reads the command line, wires the real console, the current directory, the
// mixed random generator and `clock` to a generator run, reports notes and an
// error on standard error, and returns the exit status.
int MissionsProgram(int argc, char** argv, Clock& clock);

}  // namespace corvane

#endif  // CORVANE_GENERATOR_PROGRAM_H_
