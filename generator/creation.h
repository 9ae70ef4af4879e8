// Mission creation: a new mission of one of five kinds in a free slot.
#ifndef CORVANE_GENERATOR_CREATION_H_
#define CORVANE_GENERATOR_CREATION_H_

#include "generator/generator.h"

namespace corvane {

// Creates a mission in free slot `slot`, whose record the working record
// holds: draws it, places its target into the game's files, briefs its player
// or announces it, and writes the slot. Only that slot changes. Throws Error
// when a file operation fails; what was written before stays written, and the
// slot is then left as it was.
void CreateMission(GeneratorRun& run, int slot);

}  // namespace corvane

#endif  // CORVANE_GENERATOR_CREATION_H_
