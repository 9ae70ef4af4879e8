// The program `missions`: reads the command line, then wires the real
// console, random source and each game directory to a generator run,
// between the start line and the end line of its log.
#include "generator/program.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "common/program.h"
#include "generator/command_line.h"
#include "generator/locked_run.h"
#include "generator/run_log.h"
#include "platform/cp437.h"
#include "platform/file_system.h"
#include "platform/output_files.h"
#include "platform/process.h"
#include "platform/standard_output.h"
#include "platform/terminal.h"

namespace corvane {
namespace {

// What the runs of one command share: its words, and where its log goes.
struct Command {
  const GeneratorCommandLine& line;
  MissionsProgramPlatform& platform;
  LogFile* logFile;  // --log, or nullptr for standard output
  bool severalGames;
  bool cp437;  // the log's lines in code page 437
};

// The run of one game, in the frame RunProgram gives it; `full_name` is its
// directory as the log names it.
int RunGame(const Command& command, const std::string& directory, const std::string& full_name,
            ProgramFrame& frame) {
  const GeneratorOptions& options = command.line.options;
  Clock& clock = command.platform.clock;
  TerminalOptions terminal;
  terminal.cp437 = command.cp437;
  // A dry run is asked for to see what a run would do.
  terminal.verbose = options.verbose || options.dryRun;
  terminal.quiet = options.quiet;
  terminal.blankRowsInLog = false;
  terminal.plain = command.severalGames;
  // With --log, the log and the messages on standard error go to its file.
  std::function<void(std::string_view)> to_log;
  if (LogFile* log = command.logFile) to_log = [log](std::string_view text) { log->Append(text); };
  TerminalConsole& console = frame.OpenConsole(terminal, to_log);
  if (to_log) frame.CopyMessagesTo(to_log);
  // The log: the events that reach it, counted, also those of a run that
  // ends in an error, for its end line.
  auto outcomes = std::make_shared<RunOutcomes>();
  auto log = std::make_shared<OutcomeCount>(console, *outcomes);
  frame.AtEnd([log, outcomes, &clock, dry_run = options.dryRun](int status) {
    log->Add({RunEventKind::kRun, 0, EndLine(clock.Now(), *outcomes, dry_run, status)});
  });
  // First of all, so that every error has a dated run above it. The
  // directory's name is UTF-8, the log's lines code page 437.
  log->Add({RunEventKind::kRun, 0,
            StartLine(clock.Now(), Utf8ToCp437(full_name), options.force, options.dryRun)});
  std::unique_ptr<FileSystem> files = command.platform.openDirectory(directory);
  CheckGameDirectory(*files, full_name);
  GeneratorPlatform run_platform{*files, console, clock, command.platform.random, *log};
  RunGeneratorLocked(run_platform, options, frame.Notes());
  if (options.dryRun && !options.quiet && !command.severalGames && StandardOutputIsTerminal()) {
    console.SetColor(kWhite);
    console.PrintLine("Nothing was written: this was a dry run.");
  }
  return 0;
}

}  // namespace

int MissionsProgram(int argc, char** argv, MissionsProgramPlatform& platform) {
  const GeneratorCommandLine command_line = ReadGeneratorCommandLine(argc, argv);
  if (!command_line.verdict.run) return EndWithoutRun(command_line.verdict);
  const std::vector<std::string> games = GameDirectories(command_line.common);
  IgnoreFileSizeLimitSignal();
  std::unique_ptr<LogFile> log_file;
  if (!command_line.logFile.empty()) {
    const int status = RunProgram({"missions"}, command_line.verdict, [&](ProgramFrame&) {
      log_file = OpenLogFile(command_line.logFile);
      return 0;
    });
    if (status != 0) return status;
  }
  // A log under cron has no locale: it stays UTF-8 as one made by hand.
  const Command command{command_line, platform, log_file.get(), games.size() > 1,
                        command_line.common.cp437 || LocaleIsCp437()};
  // Each game its own run, lock, journal and outcome: one game's error ends
  // that game alone.
  int worst = 0;
  std::vector<std::string> failed;
  for (const std::string& game : games) {
    const std::string full_name = FullDirectoryName(game);
    ProgramEnding ending{"missions"};
    if (command.severalGames) ending.game = full_name;
    const int status = RunProgram(ending, command_line.verdict, [&](ProgramFrame& frame) {
      return RunGame(command, game, full_name, frame);
    });
    if (status != 0) failed.push_back(full_name);
    worst = std::max(worst, status);
  }
  if (command.severalGames) {
    std::string line = GamesLine(platform.clock.Now(), games.size(), failed, worst) + "\n";
    if (command.cp437) line = Utf8ToCp437(line);
    if (log_file) log_file->Append(line);
    // Standard output gets the log, or shows the runs' lines at a terminal.
    const bool shown = !command_line.options.quiet && StandardOutputIsTerminal();
    if (!log_file || shown) WriteStandardOutput(line);
  }
  if (log_file && !log_file->Failure().empty()) {
    std::fprintf(stderr, "missions: %s\n", log_file->Failure().c_str());
    worst = std::max(worst, 1);
  }
  return worst;
}

}  // namespace corvane
