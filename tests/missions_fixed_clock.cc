// `missions` with its clock stopped at 14:30:15.25 on 12 December 2026 and
// its entropy fixed, for comparing runs on different systems: the random
// generator is seeded from the clock and the entropy, so every run of the
// same game with the same command line writes the same bytes. All else is the
// real program.
#include "generator/program.h"
#include "platform/process.h"
#include "testing/test_support.h"

int main(int argc, char** argv) {
  corvane::testing::FixedClock clock;
  corvane::testing::MixedRandomWithEntropy random([] { return uint64_t{0}; });
  corvane::MissionsProgramPlatform platform{clock, random};
  corvane::Utf8CommandLine words(argc, argv);
  return corvane::MissionsProgram(words.argc(), words.argv(), platform);
}
