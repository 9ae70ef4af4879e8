// `missions`: the generator run on the system clock and the mixed random
// source.
#include "generator/program.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  std::unique_ptr<corvane::Clock> clock = corvane::NewSystemClock();
  std::unique_ptr<corvane::Random> random = corvane::NewMixedRandom();
  corvane::MissionsProgramPlatform platform{*clock, *random};
  corvane::Utf8CommandLine words(argc, argv);
  return corvane::MissionsProgram(words.argc(), words.argv(), platform);
}
