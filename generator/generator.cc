// The order of one generator run.
#include "generator/generator.h"

#include <cmath>
#include <utility>

#include "common/day_number.h"
#include "common/host_files.h"
#include "common/subspace.h"
#include "generator/creation.h"
#include "generator/evaluation.h"
#include "generator/run_log.h"
#include "platform/error.h"

namespace corvane {

void SeedRandom(GeneratorRun& run, const LocalTime& now, double clock) {
  Random& random = run.platform.random;
  random.Seed({.clock = clock, .now = now, .entropy = random.Entropy()});
}

void SeedFromClock(GeneratorRun& run) {
  const LocalTime now = run.platform.clock.Now();
  // T is the seconds since midnight with their fraction; at T = 52215.75 the seed is
  // floor(19448.75) = 19448, and just after midnight, at T = 1.5, floor(-32765.5) gives -32766.
  SeedRandom(run, now, std::floor(now.seconds_since_midnight - 32767));
}

bool RollCreation(Random& random, int creation_percentage) {
  // The tens plus the units span 1 to 100, and the test below passes when that roll is at most the
  // percentage: tens 30 and units -5 give 25, so 25 creates and 24 does not, 0 never does and 100
  // always does.
  const int tens = Draw(random, 10, 1) * 10;  // 10, 20, ..., 100
  const int units = Draw(random, 10, 1) - 10;  // -9 to 0
  return creation_percentage + 1 > tens + units;
}

int32_t Today(GeneratorRun& run) {
  return DayNumber(DateText(run.platform.clock.Now()));
}

void SendMessage(GeneratorRun& run, std::string_view text, int recipient, int first_line_flag) {
  SendSubspaceMessage(*run.files.messages, run.platform.clock, text,
                      static_cast<int16_t>(recipient), static_cast<int16_t>(first_line_flag));
}

void ClearSlot(GeneratorRun& run, int slot) {
  WriteMissionRecord(*run.files.missions, slot, BlankMissionRecord(kGeneratorBlankExperience));
}

void ReadActivePlayers(GeneratorRun& run) {
  File& twdata = *run.files.twdata;
  // Both lists are emptied first, so reading a second time replaces the players instead of adding
  // to them.
  run.activePlayers.clear();
  run.inactiveNames.clear();
  for (int p = kFirstPlayer; p <= kLastCountedPlayer; ++p) {
    // The name is read before the status check so it can be moved into whichever list fits; a
    // non-active player with an empty name lands in neither.
    std::string name = ReadPlayerName(twdata, p);
    if (IsActivePlayer(twdata, p)) {
      run.activePlayers.push_back({p, std::move(name)});
    } else if (!name.empty()) {
      run.inactiveNames.push_back(std::move(name));
    }
  }
}

bool IsActive(const GeneratorRun& run, int p) {
  // Scans the list read at the start of the run, so a status change made later in the run is not
  // seen.
  for (const ActivePlayer& player : run.activePlayers) {
    if (player.number == p) return true;
  }
  return false;
}

void RunGenerator(GeneratorRun& run, const GeneratorOptions& options) {
  Console& console = run.platform.console;
  run.files = OpenGameFiles(run.platform.files);
  // Every problem is joined with "; " into one corrupt-file Error, thrown before the banner or the
  // mission file check.
  if (const std::vector<std::string> problems = HostFileProblems(run.files); !problems.empty()) {
    std::string all;
    for (const std::string& problem : problems) all += (all.empty() ? "" : "; ") + problem;
    throw Error(ErrorKind::kCorrupt, all);
  }
  ShowBanner(console);
  run.parameters = CheckMissionFile(run.platform.files, run.files, console,
                                    kGeneratorBlankExperience);
  console.PrintLine("");

  console.SetColor(kLightBlue);
  console.PrintLine("Counting Players...");
  ReadActivePlayers(run);

  console.SetColor(kLightGreen);
  console.PrintLine("Analyzing Missions...");

  SeedFromClock(run);
  // The roll is always drawn, even when forced, so the draws that follow are the same either way.
  run.creationPending = RollCreation(run.platform.random, run.parameters.creationPercentage);
  if (options.force) run.creationPending = true;
  if (!run.creationPending) {
    const int percentage = run.parameters.creationPercentage;
    // Slot 0 marks a skip that belongs to the whole run rather than to one slot.
    LogCreationSkipped(run, 0, "roll above " + std::to_string(percentage) + "%");
  }

  PrepareAnnouncementSearches(run);
  run.missionCreated = false;
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    // Each slot number is printed at the same place, so it overwrites the one before.
    console.MoveTo(6, 22);
    console.SetColor(kYellow);
    console.Print(" " + std::to_string(slot) + " ");
    const MissionRecord record = ReadMissionRecord(*run.files.missions, slot);
    if (record.missionType != kInactive) {
      EvaluateMission(run, slot, record);
    } else if (run.creationPending) {
      // Clearing the flag before creating means a blocked creation is not tried again in a later
      // free slot.
      run.creationPending = false;
      const Creation creation = CreateMission(run, slot, record);
      run.missionCreated = creation.created;
      if (!creation.created) LogCreationSkipped(run, slot, CreationBlockedReason(creation));
    }
  }

  // Still pending here means no inactive slot was reached.
  if (run.creationPending) LogCreationSkipped(run, 0, "no free slot");
  // The history is appended only after the slot loop, so an Error thrown earlier leaves it
  // unappended.
  AppendHistory(run.platform.files, run.history);
  console.MoveTo(8, 1);
  console.SetColor(kLightGreen);
  console.Print("Done");
  console.PrintLine(run.missionCreated ? "\xC4\xC4One Mission initialized."
                                       : "\xC4\xC4No missions created this run.");
  run.files.Close();
}

}  // namespace corvane
