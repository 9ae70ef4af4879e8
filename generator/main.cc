// `missions`: the generator run on the system clock.
#include "generator/program.h"

int main(int argc, char** argv) {
  std::unique_ptr<corvane::Clock> clock = corvane::NewSystemClock();
  return corvane::MissionsProgram(argc, argv, *clock);
}
