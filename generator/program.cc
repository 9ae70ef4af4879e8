// The program `missions`: reads the command line, then wires the real
// console, random source and the current directory to the generator run.
#include "generator/program.h"

#include <cstdio>
#include <exception>

#include "generator/command_line.h"
#include "generator/locked_run.h"
#include "generator/run_log.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/random.h"
#include "platform/terminal.h"

namespace corvane {

int MissionsProgram(int argc, char** argv, Clock& clock, DirectoryOpener open_directory) {
  const GeneratorCommandLine command_line = ReadGeneratorCommandLine(argc, argv);
  if (!command_line.verdict.run) return EndWithoutRun(command_line.verdict);
  const GeneratorOptions& options = command_line.options;
  TerminalOptions terminal;
  terminal.cp437 = options.cp437 || LocaleWantsCp437();
  terminal.verbose = options.verbose;
  std::unique_ptr<TerminalConsole> console = NewTerminalConsole(terminal);
  // Lines for the log, printed when the screen is done with.
  std::vector<std::string> notes;
  const auto print_notes = [&notes] {
    for (const std::string& note : notes) std::fprintf(stderr, "missions: %s\n", note.c_str());
  };
  try {
    IgnoreFileSizeLimitSignal();
    std::unique_ptr<FileSystem> files = open_directory(".");
    CheckGameDirectory(*files, FullDirectoryName("."));
    std::unique_ptr<Random> random = NewMixedRandom();
    GeneratorPlatform platform{*files, *console, clock, *random, *console};
    console->Event(StartLine(clock.Now(), FullDirectoryName("."), options.force, options.dryRun));
    RunGeneratorLocked(platform, options,
                       [&notes](const std::string& note) { notes.push_back(note); });
    console->Finish();
    print_notes();
    return 0;
  } catch (const std::exception& e) {
    console->Finish();
    print_notes();
    std::fprintf(stderr, "missions: %s\n", e.what());
    return 1;
  }
}

}  // namespace corvane
