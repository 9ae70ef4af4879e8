// `missions`: the generator run on the system clock and the mixed random
// source.
#include "generator/program.h"

int main(int argc, char** argv) {
  std::unique_ptr<corvane::Clock> clock = corvane::NewSystemClock();
  std::unique_ptr<corvane::Random> random = corvane::NewMixedRandom();
  corvane::MissionsProgramPlatform platform{*clock, *random};
  return corvane::MissionsProgram(argc, argv, platform);
}
