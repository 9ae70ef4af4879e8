// Mission evaluation: settles an active slot as completed, failed, invalid or
// still running.
#ifndef CORVANE_GENERATOR_EVALUATION_H_
#define CORVANE_GENERATOR_EVALUATION_H_

#include "generator/generator.h"

namespace corvane {

// What became of an active slot's mission.
enum class Outcome {
  kRunning,          // it goes on
  kCompleted,        // its target is gone
  kFailed,           // its time is up
  kEndedSilently,    // its time is up, and its kind says nothing of it
  kInvalid,          // the record cannot be evaluated: "Invalid Mission Data"
  kRecipientMissing, // its recipient is not an active player
  kDestroyedByOther, // another destroyed its pilot: it ends, nobody paid, nothing lost
};

struct Verdict {
  Outcome outcome;
  int payee = 0;      // kCompleted: the player to pay, 0 for nobody
  int destroyer = 0;  // kDestroyedByOther: the active player who did, 0 for someone else
};

// The verdict on an active mission, read from the record (the record check
// of common/mission_check.h says whether it can be evaluated), the game's
// files and the run's announcement pass. Changes no file.
Verdict JudgeMission(GeneratorRun& run, const MissionRecord& mission);

// Acts on the verdict: the lines to the players, the reward or the loss, the
// clearing of the target, the log line, and the slot written: the unchanged
// mission while it runs, the blank record otherwise.
void SettleMission(GeneratorRun& run, int slot, const MissionRecord& mission,
                   const Verdict& verdict);

// Judges the mission of `slot` and settles it.
void EvaluateMission(GeneratorRun& run, int slot, const MissionRecord& mission);

// Adds to the run's announcement pass every search that the evaluation of the
// active slots will make, so that one pass through TWOPENG.DAT answers them
// all, from the lowest creation marker among them: the pass reads only what
// the game wrote since the oldest of those missions began. Called before the
// slot loop; what it leaves out is searched alone.
void PrepareAnnouncementSearches(GeneratorRun& run);

}  // namespace corvane

#endif  // CORVANE_GENERATOR_EVALUATION_H_
