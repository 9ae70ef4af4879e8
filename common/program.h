// The frame every program runs in: the command line's verdict, the console,
// the notes, the error at the end and the exit status, in one place. Each
// program is a function `<Name>Program(argc, argv, platform)` that reads its
// command line, then hands RunProgram the verdict and its run; its main only
// wires the real seams into `platform`.
#ifndef CORVANE_COMMON_PROGRAM_H_
#define CORVANE_COMMON_PROGRAM_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "platform/file_system.h"
#include "platform/terminal.h"

namespace corvane {

// Opens the directory a program works in: NewDirectoryFileSystem, or a
// test's.
using DirectoryOpener = std::unique_ptr<FileSystem> (*)(const std::string& directory);

// How a program ends.
struct ProgramEnding {
  const char* name;  // opens every line on standard error: "missions: ..."
  // The exit status of an Error of kind kInvalid: a word of the command line
  // that only the run finds wrong (2), or a contract broken within the run,
  // which is a failure like any other (1).
  int invalidStatus = 1;
  // The game the run is for, when a program does several: it follows the
  // name on every line on standard error ("missions: /bbs/TW2: ...").
  std::string game = {};
};

// What a run gets from the frame.
class ProgramFrame {
 public:
  // The run's console, made at the first call with `options` (and, when
  // given, `log`: the log goes there, not to standard output). The frame
  // finishes it at every end of the run, before the notes are printed.
  TerminalConsole& OpenConsole(const TerminalOptions& options,
                               std::function<void(std::string_view)> log = nullptr);

  // Keeps a line for standard error, printed as "NAME: line" once the
  // screen is done with.
  void Note(const std::string& line);
  // Note, as a callback for the runs' reports.
  std::function<void(const std::string&)> Notes();

  // Called last of all, after the notes and the error, with the exit status.
  void AtEnd(std::function<void(int status)> at_end);

  // Also sends each line printed on standard error (the notes, the error)
  // to `copy`, as printed, line end included: a log of the program's own.
  void CopyMessagesTo(std::function<void(std::string_view)> copy);

 private:
  friend int RunProgram(const ProgramEnding&, const CommandLineVerdict&,
                        const std::function<int(ProgramFrame&)>&);
  std::unique_ptr<TerminalConsole> console_;
  std::vector<std::string> notes_;
  std::vector<std::function<void(int)>> at_end_;
  std::function<void(std::string_view)> copy_;
};

// When the verdict asks for no run, prints its texts and returns its exit
// status. Otherwise calls run and returns the status it returns; an
// exception it throws ends the run with "NAME: message" on standard error,
// after the notes, and exit status 1 (ending.invalidStatus for an Error of
// kind kInvalid). A program of several games calls it once for each.
int RunProgram(const ProgramEnding& ending, const CommandLineVerdict& verdict,
               const std::function<int(ProgramFrame&)>& run);

}  // namespace corvane

#endif  // CORVANE_COMMON_PROGRAM_H_
