// Settling a mission's account: the reward for a completed mission, the loss
// of experience for a failed one, and the removal of what is left of its
// target from the game's files.
#ifndef CORVANE_GENERATOR_REWARDS_H_
#define CORVANE_GENERATOR_REWARDS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "common/mission_file.h"
#include "generator/generator.h"

namespace corvane {

// The limit that a reward never takes experience or alignment beyond.
constexpr int kStandingCap = 32000;

// What a reward added to a player's record: the reward, or less where a
// limit held it back (32000 experience or alignment, the 32-bit credit
// balance).
struct Paid {
  int experience = 0;
  int alignment = 0;
  int64_t credits = 0;
};

// Tells `payee` what they earned (two lines, and a third for a credit reward
// above 0, all with first-line flag 0), adds experience, alignment and
// credits to their record, then clears the target. A personal mission's
// payee is its recipient, unchecked: any player number from 1 upward is
// paid. A public mission's is the player FindDestroyer finds, or 0:
// nobody is then paid or told of a reward.
void PayCompletionReward(GeneratorRun& run, int slot, const MissionRecord& mission, int payee);

// The search for who destroyed the target of a mission its kind completes
// by the game's line of destruction (a pilot's, or the occupied Star
// Port's): the text the game writes right after the destroyer's name, and
// the names a line can give there (AnnouncementPass::FindFirstName: the
// longest that ends there, the first of equal ones), each with the player
// it stands for: a personal mission's recipient's name first; then the
// active players' names in player order (so a name two of them share stands
// for the lower numbered, or for the recipient); then the names of the other players 1 to 149, which stand for
// player 0, no active player: a line that gives "Tessaly Vane" is not
// Vane's, whether Tessaly Vane plays or not; and last "", player 0 too,
// which a line gives when it gives none of those names. Empty names for
// the other kinds.
struct DestroyerSearch {
  std::string text;
  std::vector<int> players;
  std::vector<std::string> names;
};
DestroyerSearch MakeDestroyerSearch(const GeneratorRun& run, const MissionRecord& mission);

// Who destroyed the mission's target, by the game's lines at or after its
// creation marker: the first of the search's names that one of them gives.
struct Destroyer {
  bool found = false;  // a line destroyed it
  int player = 0;      // the player its name stands for; 0: no active player
};
Destroyer FindDestroyer(GeneratorRun& run, const MissionRecord& mission);

// Tells the recipient what they lost and takes half the experience reward
// (rounded down) away from them, never below 0 experience; then clears the
// target. A public mission (recipient 0) only has its target cleared.
void ApplyFailurePenalty(GeneratorRun& run, int slot, const MissionRecord& mission);

// The experience a failed mission's recipient loses: half its experience
// reward, rounded down (before the floor of 0 experience).
int FailureLoss(int experience_reward);

// Zeroes the game's fields that held the target, chosen by the subtype alone
// (the table of mission kinds says which): 1 the Ferrengi block, 2 the Alien
// block, 3 the sector's fighters, 4 the sector's port table entry, 5 the
// sector's port value; nothing otherwise.
void ClearMissionTarget(GeneratorRun& run, const MissionRecord& mission);

}  // namespace corvane

#endif  // CORVANE_GENERATOR_REWARDS_H_
