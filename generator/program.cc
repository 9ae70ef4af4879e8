// The program `missions`: the generator run with the real console, files and
// random generator.
#include "generator/program.h"

#include <cstdio>
#include <exception>

#include "generator/generator.h"
#include "platform/file_system.h"
#include "platform/random.h"
#include "platform/terminal.h"

namespace corvane {

int MissionsProgram(int argc, char** argv, Clock& clock) {
  std::unique_ptr<TerminalConsole> console = NewTerminalConsole();
  try {
    std::unique_ptr<FileSystem> files = NewDirectoryFileSystem(".");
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

}  // namespace corvane
