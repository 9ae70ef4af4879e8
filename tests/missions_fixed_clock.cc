// `missions` with its clock stopped at 14:30:15.25 on 12 December 2026, for
// comparing runs on different systems: the random generator is seeded from
// the clock, so every run of the same game with the same command line writes
// the same bytes. All else is the real program.
#include "generator/program.h"
#include "platform/test_support.h"

int main(int argc, char** argv) {
  corvane::testing::FixedClock clock;
  return corvane::MissionsProgram(argc, argv, clock);
}
