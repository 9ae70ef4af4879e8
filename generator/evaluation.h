// Mission evaluation: settles an active slot as completed, failed, invalid or
// still running.
#ifndef CORVANE_GENERATOR_EVALUATION_H_
#define CORVANE_GENERATOR_EVALUATION_H_

#include "generator/generator.h"

namespace corvane {

// Evaluates active slot `slot`, whose record the working record holds. On
// return the slot holds the unchanged mission or the blank record.
void EvaluateMission(GeneratorRun& run, int slot);

// Adds to the run's announcement pass every search that the evaluation of the
// active slots will make, so that one pass through TWOPENG.DAT answers them
// all. Called before the slot loop; what it leaves out is searched alone.
void PrepareAnnouncementSearches(GeneratorRun& run);

}  // namespace corvane

#endif  // CORVANE_GENERATOR_EVALUATION_H_
