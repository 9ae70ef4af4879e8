// The program `missions`: reads the command line, then wires the real
// console, random source and the current directory to the generator run,
// between the start line and the end line of its log.
#include "generator/program.h"

#include <optional>

#include "common/program.h"
#include "generator/command_line.h"
#include "generator/locked_run.h"
#include "generator/run_log.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/standard_output.h"
#include "platform/terminal.h"

namespace corvane {

int MissionsProgram(int argc, char** argv, MissionsProgramPlatform& platform) {
  const GeneratorCommandLine command_line = ReadGeneratorCommandLine(argc, argv);
  const GeneratorOptions& options = command_line.options;
  Clock& clock = platform.clock;
  // The log: the events that reach it, counted. Kept beyond the run for the
  // end line of a run that ends in an error.
  RunOutcomes outcomes;
  std::optional<OutcomeCount> log;
  return RunProgram({"missions"}, command_line.verdict, [&](ProgramFrame& frame) {
    TerminalOptions terminal;
    // A log under cron has no locale: it stays UTF-8 as one made by hand.
    terminal.cp437 = command_line.common.cp437 || LocaleIsCp437();
    terminal.verbose = options.verbose;
    terminal.quiet = options.quiet;
    terminal.blankRowsInLog = false;
    TerminalConsole& console = frame.OpenConsole(terminal);
    log.emplace(console, outcomes);
    frame.AtEnd([&](int status) {
      log->Add({RunEventKind::kRun, 0, EndLine(clock.Now(), outcomes, options.dryRun, status)});
    });
    // First of all, so that every error has a dated run above it.
    log->Add({RunEventKind::kRun, 0,
              StartLine(clock.Now(), FullDirectoryName("."), options.force, options.dryRun)});
    IgnoreFileSizeLimitSignal();
    std::unique_ptr<FileSystem> files = platform.openDirectory(".");
    CheckGameDirectory(*files, FullDirectoryName("."));
    GeneratorPlatform run_platform{*files, console, clock, platform.random, *log};
    RunGeneratorLocked(run_platform, options, frame.Notes());
    if (options.dryRun && !options.quiet && StandardOutputIsTerminal()) {
      console.SetColor(kWhite);
      console.PrintLine("Nothing was written: this was a dry run.");
    }
    return 0;
  });
}

}  // namespace corvane
