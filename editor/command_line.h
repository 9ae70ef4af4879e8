// The command line of `Pellork`: only the options every program takes.
#ifndef CORVANE_EDITOR_COMMAND_LINE_H_
#define CORVANE_EDITOR_COMMAND_LINE_H_

#include "common/command_line.h"

namespace corvane {

struct EditorCommandLine {
  CommandLineVerdict verdict;
  CommonOptions common;
};

// Reads argv; touches no file.
EditorCommandLine ReadEditorCommandLine(int argc, const char* const argv[]);

}  // namespace corvane

#endif  // CORVANE_EDITOR_COMMAND_LINE_H_
