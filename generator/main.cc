// `missions`: wires the real console, clock, random source and the current
// directory to the generator run.
#include <cstdio>
#include <exception>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/random.h"
#include "platform/terminal.h"
#include "generator/generator.h"

int main(int argc, char** argv) {
  using namespace corvane;
  std::unique_ptr<TerminalConsole> console = NewTerminalConsole();
  try {
    std::unique_ptr<FileSystem> files = NewDirectoryFileSystem(".");
    std::unique_ptr<Clock> clock = NewSystemClock();
    std::unique_ptr<Random> random = NewMixedRandom();
    GeneratorPlatform platform{*files, *console, *clock, *random};
    GeneratorRun run(platform);
    RunGenerator(run, CommandTail(argc, argv));
    console->Finish();
    return 0;
  } catch (const std::exception& e) {
    console->Finish();
    std::fprintf(stderr, "missions: %s\n", e.what());
    return 1;
  }
}
