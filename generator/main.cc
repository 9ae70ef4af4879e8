// `missions`: wires the real console, clock, random source and the current
// directory to the generator run.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/random.h"
#include "platform/terminal.h"
#include "generator/generator.h"
#include "generator/run_log.h"

int main(int argc, char** argv) {
  using namespace corvane;
  TerminalOptions terminal;
  terminal.cp437 = LocaleWantsCp437();
  std::unique_ptr<TerminalConsole> console = NewTerminalConsole(terminal);
  try {
    std::unique_ptr<FileSystem> files = NewDirectoryFileSystem(".");
    std::unique_ptr<Clock> clock = NewSystemClock();
    std::unique_ptr<Random> random = NewMixedRandom();
    GeneratorPlatform platform{*files, *console, *clock, *random, *console};
    const std::string tail = CommandTail(argc, argv);
    std::error_code no_directory;
    const std::filesystem::path directory = std::filesystem::current_path(no_directory);
    console->Event(StartLine(clock->Now(), no_directory ? "." : directory.string(),
                             IsForceWord(tail), false));
    GeneratorRun run(platform);
    RunGenerator(run, tail);
    console->Finish();
    return 0;
  } catch (const std::exception& e) {
    console->Finish();
    std::fprintf(stderr, "missions: %s\n", e.what());
    return 1;
  }
}
