// Mission evaluation.
#include "generator/evaluation.h"

namespace corvane {

void EvaluateMission(GeneratorRun& /*run*/, int /*slot*/) {
  // Not evaluated yet: the slot is left as it is.
}

}  // namespace corvane
