// Mission evaluation: settles an active slot as completed, failed, invalid or
// still running.
#ifndef CORVANE_GENERATOR_EVALUATION_H_
#define CORVANE_GENERATOR_EVALUATION_H_

#include "generator/generator.h"

namespace corvane {

// Evaluates active slot `slot`, whose record the working record holds. On
// return the slot holds the unchanged mission or the blank record.
void EvaluateMission(GeneratorRun& run, int slot);

}  // namespace corvane

#endif  // CORVANE_GENERATOR_EVALUATION_H_
