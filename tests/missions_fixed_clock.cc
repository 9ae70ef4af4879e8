// `missions` with its clock stopped at 14:30:15.25 on 12 December 2026, for
// comparing runs on different systems: the random generator is seeded from
// the clock, so every run of the same game with the same command tail writes
// the same bytes. Everything else is wired as in the real program: the
// current directory, the console on standard output, the mixed random
// generator.
#include <cstdio>
#include <exception>

#include "generator/generator.h"
#include "platform/file_system.h"
#include "platform/random.h"
#include "platform/terminal.h"
#include "platform/test_support.h"

int main(int argc, char** argv) {
  using namespace corvane;
  std::unique_ptr<TerminalConsole> console = NewTerminalConsole();
  try {
    std::unique_ptr<FileSystem> files = NewDirectoryFileSystem(".");
    testing::FixedClock clock;
    std::unique_ptr<Random> random = NewMixedRandom();
    GeneratorPlatform platform{*files, *console, clock, *random};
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
