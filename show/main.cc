// `corvane-show`: the report on the system clock.
#include "show/program.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  std::unique_ptr<corvane::Clock> clock = corvane::NewSystemClock();
  corvane::ShowProgramPlatform platform{*clock};
  corvane::Utf8CommandLine words(argc, argv);
  return corvane::ShowProgram(words.argc(), words.argv(), platform);
}
