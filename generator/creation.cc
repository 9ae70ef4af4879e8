// Mission creation.
#include "generator/creation.h"

namespace corvane {

void CreateMission(GeneratorRun& /*run*/, int /*slot*/) {
  // The kinds of mission are not made yet: the slot stays free.
}

}  // namespace corvane
