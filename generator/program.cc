// The program `missions`: reads the command line, then wires the real
// console, random source and the current directory to the generator run,
// between the start line and the end line of its log.
#include "generator/program.h"

#include "common/program.h"
#include "generator/command_line.h"
#include "generator/locked_run.h"
#include "generator/run_log.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/standard_output.h"
#include "platform/terminal.h"

namespace corvane {

int MissionsProgram(int argc, char** argv, Clock& clock, Random& random,
                    DirectoryOpener open_directory) {
  const GeneratorCommandLine command_line = ReadGeneratorCommandLine(argc, argv);
  const GeneratorOptions& options = command_line.options;
  // Counted from the event lines that reach the log; kept beyond the run for
  // the end line of a run that ends in an error.
  RunOutcomes outcomes;
  return RunProgram({"missions"}, command_line.verdict, [&](ProgramFrame& frame) {
    TerminalOptions terminal;
    // A log under cron has no locale: it stays UTF-8 as one made by hand.
    terminal.cp437 = options.cp437 || LocaleIsCp437();
    terminal.verbose = options.verbose;
    terminal.quiet = options.quiet;
    terminal.blankRowsInLog = false;
    TerminalConsole& console = frame.OpenConsole(terminal);
    frame.AtEnd([&](int status) {
      console.Event(EndLine(clock.Now(), outcomes, options.dryRun, status));
    });
    // First of all, so that every error has a dated run above it.
    console.Event(StartLine(clock.Now(), FullDirectoryName("."), options.force, options.dryRun));
    IgnoreFileSizeLimitSignal();
    std::unique_ptr<FileSystem> files = open_directory(".");
    CheckGameDirectory(*files, FullDirectoryName("."));
    OutcomeCount events(console, outcomes);
    GeneratorPlatform platform{*files, console, clock, random, events};
    RunGeneratorLocked(platform, options, frame.Notes());
    if (options.dryRun && !options.quiet && StandardOutputIsTerminal()) {
      console.SetColor(kWhite);
      console.PrintLine("Nothing was written: this was a dry run.");
    }
    return 0;
  });
}

}  // namespace corvane
