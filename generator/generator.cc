// The order of one generator run.
#include "generator/generator.h"

#include <cmath>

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
  SeedRandom(run, now, std::floor(now.seconds_since_midnight - 32767));
}

bool RollCreation(Random& random, int creation_percentage) {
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

void WriteWorkingRecord(GeneratorRun& run, int slot) {
  WriteMissionRecord(*run.files.missions, slot, run.working);
}

void ClearSlot(GeneratorRun& run, int slot) {
  run.working = BlankMissionRecord(kGeneratorBlankExperience);
  WriteWorkingRecord(run, slot);
}

void RunGenerator(GeneratorRun& run, const GeneratorOptions& options) {
  Console& console = run.platform.console;
  run.files = OpenGameFiles(run.platform.files);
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
  run.activePlayerCount = CountActivePlayers(*run.files.twdata);

  console.SetColor(kLightGreen);
  console.PrintLine("Analyzing Missions...");

  SeedFromClock(run);
  run.creationPending = RollCreation(run.platform.random, run.parameters.creationPercentage);
  if (options.force) run.creationPending = true;
  if (!run.creationPending) {
    const int percentage = run.parameters.creationPercentage;
    LogCreationSkipped(run, 0, "roll above " + std::to_string(percentage) + "%");
  }

  PrepareAnnouncementSearches(run);
  run.missionCreated = false;
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    run.slot = static_cast<int16_t>(slot);
    console.MoveTo(6, 22);
    console.SetColor(kYellow);
    console.Print(" " + std::to_string(slot) + " ");
    run.working = ReadMissionRecord(*run.files.missions, slot);
    if (run.working.missionType != kInactive) {
      EvaluateMission(run, slot);
    } else if (run.creationPending) {
      run.creationPending = false;
      run.missionCreated = CreateMission(run, slot);
      if (!run.missionCreated) LogCreationSkipped(run, slot, CreationBlockedReason(run));
    }
  }

  if (run.creationPending) LogCreationSkipped(run, 0, "no free slot");
  console.MoveTo(8, 1);
  console.SetColor(kLightGreen);
  console.Print("Done");
  console.PrintLine(run.missionCreated ? "\xC4\xC4One Mission initialized."
                                       : "\xC4\xC4No missions created this run.");
  run.files.Close();
}

}  // namespace corvane
