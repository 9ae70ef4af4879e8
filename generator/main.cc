// `missions`: reads the command line, then wires the real console, clock,
// random source and the current directory to the generator run.
#include <cstdio>
#include <exception>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/random.h"
#include "platform/terminal.h"
#include "generator/command_line.h"
#include "generator/generator.h"

int main(int argc, char** argv) {
  using namespace corvane;
  const GeneratorCommandLine command_line = ReadGeneratorCommandLine(argc, argv);
  if (!command_line.verdict.run) return EndWithoutRun(command_line.verdict);
  std::unique_ptr<TerminalConsole> console = NewTerminalConsole();
  std::string warning;
  try {
    std::unique_ptr<FileSystem> files = NewDirectoryFileSystem(".");
    CheckGameDirectory(*files, FullDirectoryName("."));
    std::unique_ptr<Clock> clock = NewSystemClock();
    std::unique_ptr<Random> random = NewMixedRandom();
    GeneratorPlatform platform{*files, *console, *clock, *random};
    GeneratorRun run(platform);
    try {
      RunGenerator(run, command_line.options);
    } catch (...) {
      warning = MissionsBackupWarning(run.files);
      throw;
    }
    warning = MissionsBackupWarning(run.files);
    console->Finish();
    if (!warning.empty()) std::fprintf(stderr, "missions: %s\n", warning.c_str());
    return 0;
  } catch (const std::exception& e) {
    console->Finish();
    std::fprintf(stderr, "missions: %s\n", e.what());
    if (!warning.empty()) std::fprintf(stderr, "missions: %s\n", warning.c_str());
    return 1;
  }
}
