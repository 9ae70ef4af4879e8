// `corvane-show`: the report on the system clock.
#include "show/program.h"

int main(int argc, char** argv) {
  std::unique_ptr<corvane::Clock> clock = corvane::NewSystemClock();
  corvane::ShowProgramPlatform platform{*clock};
  return corvane::ShowProgram(argc, argv, platform);
}
