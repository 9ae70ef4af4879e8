// The program `missions` around a generator run.
#ifndef CORVANE_GENERATOR_PROGRAM_H_
#define CORVANE_GENERATOR_PROGRAM_H_

#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/random.h"

namespace corvane {

// Opens the directory a run works in.
using DirectoryOpener = std::unique_ptr<FileSystem> (*)(const std::string& directory);

// Reads the command line, wires the real console, the current directory (as
// `open_directory` opens it), `random` and `clock` to a generator run between
// the start and end lines of its log, reports notes and an error on standard
// error, and returns the exit status.
int MissionsProgram(int argc, char** argv, Clock& clock, Random& random,
                    DirectoryOpener open_directory = NewDirectoryFileSystem);

}  // namespace corvane

#endif  // CORVANE_GENERATOR_PROGRAM_H_
