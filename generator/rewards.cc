// Rewards, penalties and the clearing of a mission's target.
#include "generator/rewards.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "common/announcements.h"
#include "common/host_files.h"
#include "common/mission_kinds.h"
#include "common/real48.h"
#include "common/subspace.h"
#include "generator/run_log.h"

namespace corvane {
namespace {

constexpr int16_t kInt16Min = std::numeric_limits<int16_t>::min();
constexpr int16_t kInt16Max = std::numeric_limits<int16_t>::max();

// Experience or alignment after a reward, from the exact sum. The cap holds
// back only what a reward raises: a standing the game already put above it
// stays where it is, never lowered by a reward. The game's fields are 16 bits
// wide; only a negative reward (the editor allows one) could take the sum
// below them, and it then stops at the bottom instead of wrapping round.
int16_t RewardedStanding(int16_t current, int16_t reward) {
  const int32_t sum = int32_t{current} + int32_t{reward};
  if (reward > 0) return static_cast<int16_t>(std::max<int32_t>(current, std::min(sum, kStandingCap)));
  return static_cast<int16_t>(std::max<int32_t>(sum, kInt16Min));
}

// A half goes to the even neighbour whatever rounding mode the process runs
// in; x - floor(x) is exact in floating point.
double RoundHalfToEven(double x) {
  const double below = std::floor(x);
  const double fraction = x - below;
  if (fraction < 0.5) return below;
  if (fraction > 0.5) return below + 1;
  return std::fmod(below, 2) == 0 ? below : below + 1;
}

// The credits are a whole number within the signed 32-bit range; a sum
// beyond it stops at the nearer end. A balance the game already holds above
// that range gets the reward added exactly (the 6-byte real holds it):
// a reward never takes credits away.
double NewCreditBalance(double credits, int32_t reward) {
  const double balance = RoundHalfToEven(credits + reward);
  constexpr double kTop = std::numeric_limits<int32_t>::max();
  if (credits > kTop) return balance;
  return std::clamp(balance, double{std::numeric_limits<int32_t>::min()}, kTop);
}

Paid PayPlayer(GeneratorRun& run, const MissionRecord& mission, int p) {
  File& twdata = *run.files.twdata;
  const int16_t alignment = ReadPlayerAlignment(twdata, p);
  const int16_t experience = ReadPlayerExperience(twdata, p);
  const double credits = DecodeReal48(ReadPlayerCredits(twdata, p));
  const double new_credits = NewCreditBalance(credits, mission.creditReward);
  const int16_t new_alignment = RewardedStanding(alignment, mission.alignmentReward);
  const int16_t new_experience = RewardedStanding(experience, mission.experienceReward);
  WritePlayerAlignment(twdata, p, new_alignment);
  WritePlayerExperience(twdata, p, new_experience);
  WritePlayerCredits(twdata, p, EncodeReal48(new_credits));

  Paid paid{new_experience - experience, new_alignment - alignment, mission.creditReward};
  // The balance is rounded to a whole number whether or not a limit held it.
  if (new_credits != RoundHalfToEven(credits + mission.creditReward)) {
    paid.credits = std::llround(new_credits - credits);
  }
  return paid;
}

}  // namespace

DestroyerSearch MakeDestroyerSearch(const GeneratorRun& run, const MissionRecord& mission) {
  DestroyerSearch search;
  switch (KindOf(mission).completion) {
    case Completion::kPilotKilled:
      search.text = "~6 DESTROYED ~1" + TargetName(mission);
      break;
    case Completion::kPortKilled:
      search.text = "~6 DESTROYED ~5the Star Port in sector ~2" +
                    std::to_string(TargetSector(mission));
      break;
    default:
      return search;
  }
  // A name that stands twice gives its first place: the pass takes the
  // first of equal names.
  const size_t count = run.activePlayers.size() + run.inactiveNames.size() + 2;
  search.names.reserve(count);
  search.players.reserve(count);
  const auto add = [&search](const std::string& name, int player) {
    search.names.push_back(name);
    search.players.push_back(player);
  };
  for (const ActivePlayer& player : run.activePlayers) {
    if (player.number == mission.recipient && !player.name.empty()) add(player.name, player.number);
  }
  for (const ActivePlayer& player : run.activePlayers) {
    if (!player.name.empty()) add(player.name, player.number);
  }
  for (const std::string& name : run.inactiveNames) add(name, 0);
  add("", 0);
  return search;
}

Destroyer FindDestroyer(GeneratorRun& run, const MissionRecord& mission) {
  const DestroyerSearch search = MakeDestroyerSearch(run, mission);
  if (search.names.empty()) return {};
  const int first = run.announcementPass.FindFirstName(run.platform.files, search.text,
                                                       search.names, CreationMarker(mission));
  if (first < 0) return {};
  return {true, search.players[static_cast<size_t>(first)]};
}

void PayCompletionReward(GeneratorRun& run, int slot, const MissionRecord& mission, int payee) {
  // Only the player paid is told: a public mission that pays nobody tells
  // nobody what they would have received.
  if (payee != 0) {
    // These lines carry no blank of their own before the number's.
    SendMessage(run,
                "~5For completing this mission, you receive~2" +
                    NumberText(mission.experienceReward) + "~5 experience points,",
                payee, 0);
    SendMessage(run,
                "~5and your alignment went up by~2" + NumberText(mission.alignmentReward) + "~5.",
                payee, 0);
    if (mission.creditReward > 0) {
      SendMessage(run,
                  "~5You receive~2" + NumberText(mission.creditReward) + "~5 credits as a reward!",
                  payee, 0);
    }
  }
  // Player number 0 would lie in the first 126 bytes of TWDATA.DAT, which are
  // no player's.
  const Paid paid = payee != 0 ? PayPlayer(run, mission, payee) : Paid{};
  LogCompleted(run, slot, mission, payee, paid);
  ClearMissionTarget(run, mission);
}

int FailureLoss(int experience_reward) {
  // floor, not truncation: a negative reward of -3 loses -2.
  return static_cast<int>(std::floor(experience_reward / 2.0));
}

void ApplyFailurePenalty(GeneratorRun& run, int slot, const MissionRecord& mission) {
  const int r = mission.recipient;
  int lost = 0;
  if (r != 0) {
    const int loss = FailureLoss(mission.experienceReward);
    SendMessage(
        run, "~5For failing this mission, you LOSE~2" + NumberText(loss) + "~5 experience points.",
        r, 0);
    File& twdata = *run.files.twdata;
    const int16_t before = ReadPlayerExperience(twdata, r);
    // Only a negative reward could push it past the top of the 16-bit field.
    const int16_t after =
        static_cast<int16_t>(std::clamp<int32_t>(int32_t{before} - loss, 0, kInt16Max));
    WritePlayerExperience(twdata, r, after);
    lost = before - after;
  }
  LogFailed(run, slot, mission, lost);
  ClearMissionTarget(run, mission);
}

void ClearMissionTarget(GeneratorRun& run, const MissionRecord& mission) {
  const int s = TargetSector(mission);
  switch (KindOf(mission).clears) {
    case HostBlock::kFerrengi:
      ClearFerrengiBlock(*run.files.ferrengi);
      break;
    case HostBlock::kAlien:
      ClearAlienBlock(*run.files.aliens);
      break;
    case HostBlock::kSectorFighters:
      WriteSectorFighters(*run.files.twdata, s, 0);
      break;
    case HostBlock::kPortTable:
      WritePortTableValue(*run.files.twdata, s, 0);
      break;
    case HostBlock::kSectorPortValue:
      WriteSectorPortValue(*run.files.twdata, s, 0);
      break;
    case HostBlock::kPlanet:
    case HostBlock::kNone:
      break;
  }
}

}  // namespace corvane
