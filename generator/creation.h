// Mission creation: a new mission of one of five kinds in a free slot.
#ifndef CORVANE_GENERATOR_CREATION_H_
#define CORVANE_GENERATOR_CREATION_H_

#include <string>

#include "common/mission_file.h"
#include "common/mission_kinds.h"
#include "generator/generator.h"

namespace corvane {

// What the run's creation did.
struct Creation {
  bool created = false;
  // When the drawn kind's block holds the target of a mission still active:
  // that mission's slot and the block.
  int blockingSlot = 0;
  HostBlock block = HostBlock::kNone;
  // When the drawn kind places fighters and no sector it drew was free.
  bool noFreeSector = false;
};

// Creates a mission in free slot `slot`, whose record is `free_slot`: draws
// it, places its target into the game's files, briefs its player or
// announces it, and writes the slot. Only that slot changes. Throws Error
// when a file operation fails; what was written before stays written, and
// the slot is then left as it was.
//
// The Ferrengi block, the Alien block and the planet block hold one target
// each. When the drawn kind's block holds the target of a mission still
// active in another slot, creation stops after the kind's draw: it writes
// nothing and leaves the slot free. So it does when the kind places fighters
// and no sector it draws is free of fighters and of other missions.
Creation CreateMission(GeneratorRun& run, int slot, const MissionRecord& free_slot);

// Why the run's creation made nothing, for a log, or "" when it was not held
// back.
std::string CreationBlockedReason(const Creation& creation);

}  // namespace corvane

#endif  // CORVANE_GENERATOR_CREATION_H_
