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
//
// The Ferrengi block, the Alien block and the planet block hold one target
// each. When the drawn kind's block holds the target of a mission still
// active in another slot, creation stops after the kind's draw: it writes
// nothing, leaves the slot free, records the blocking slot and kind in the
// run state and returns false. Otherwise it returns true.
bool CreateMission(GeneratorRun& run, int slot);

// Why the run's creation made nothing, for a log, or "" when it was not held
// back.
std::string CreationBlockedReason(const GeneratorRun& run);

}  // namespace corvane

#endif  // CORVANE_GENERATOR_CREATION_H_
