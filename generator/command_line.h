// The command line of `missions`: the word FORCE, its options, and the
// options every program takes.
#ifndef CORVANE_GENERATOR_COMMAND_LINE_H_
#define CORVANE_GENERATOR_COMMAND_LINE_H_

#include <string>
#include <string_view>

#include "common/command_line.h"
#include "generator/generator.h"

namespace corvane {

struct GeneratorCommandLine {
  CommandLineVerdict verdict;
  CommonOptions common;
  GeneratorOptions options;
  std::string logFile;  // --log FILE: the log appended there; empty for standard output
};

// Reads argv; touches no file.
GeneratorCommandLine ReadGeneratorCommandLine(int argc, const char* const argv[]);

// True when the words joined by single blanks, leading blanks dropped and a
// to z upper-cased, are exactly "FORCE".
bool IsForceWord(std::string_view command_tail);

}  // namespace corvane

#endif  // CORVANE_GENERATOR_COMMAND_LINE_H_
