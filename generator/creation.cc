// Mission creation: the steps every kind of mission shares, in their order,
// and the draws and texts the kinds have in common.
#include "generator/creation.h"

#include <algorithm>
#include <cmath>

#include "common/announcements.h"
#include "common/host_files.h"
#include "common/subspace.h"
#include "generator/mission_kinds.h"
#include "generator/run_log.h"

namespace corvane {

int ActivePlayerAt(GeneratorRun& run, int k) {
  int count = 0;
  int player = 0;
  for (int p = kFirstPlayer; p <= kLastCountedPlayer; ++p) {
    if (IsActivePlayer(*run.files.twdata, p)) {
      ++count;
      if (count == k) player = p;
    }
  }
  return player;
}

int DrawSector(GeneratorRun& run) { return Draw(run.platform.random, 244, 12); }

int DrawFighters(GeneratorRun& run) {
  return run.parameters.baseGenerationValue + Draw(run.platform.random, 3000, 1);
}

int16_t DrawDoubledBase(GeneratorRun& run) {
  const int draw = Draw(run.platform.random, 2.0 * run.parameters.baseGenerationValue, 1);
  return static_cast<int16_t>(std::min(draw, kLargestReward));
}

std::string LengthLine(const GeneratorRun& run, bool full_stop) {
  return "~EYou have" + NumberText(run.working.missionLength) +
         " days to complete your mission" + (full_stop ? "." : "");
}

void SendBriefing(GeneratorRun& run, const std::vector<std::string>& lines) {
  int flag = 1;
  for (const std::string& line : lines) {
    SendMessage(run, line, run.working.recipient, flag);
    flag = 0;
  }
}

void Deliver(GeneratorRun& run, const std::string& date_text,
             const std::vector<std::string>& briefing,
             const std::vector<std::string>& announcement) {
  if (run.working.recipient != 0) {
    SendBriefing(run, briefing);
    return;
  }
  std::vector<std::string> lines = {
      "~CThe Federation ~5sent this universal subspace message on ~2" + date_text + "~5 :"};
  lines.insert(lines.end(), announcement.begin(), announcement.end());
  AppendAnnouncement(run.platform.files, lines);
}

namespace {

// Seconds since midnight with their fraction, read afresh.
void ReseedFromClock(GeneratorRun& run) {
  run.platform.random.Seed(run.platform.clock.Now().seconds_since_midnight);
}

}  // namespace

void CreateMission(GeneratorRun& run, int slot) {
  Random& random = run.platform.random;
  Console& console = run.platform.console;
  MissionRecord& mission = run.working;

  mission.missionLength = static_cast<uint8_t>(Draw(random, 25, 1));

  // The header line of an announcement carries the date as a counted text:
  // its length byte 8, then mm/dd/yy.
  const std::string date_text = '\x08' + MessageDateText(run.platform.clock.Now());

  console.MoveTo(7, 1);
  console.SetColor(kLightBlue + kBlink);
  console.PrintLine("Creating New Mission...");
  console.SetColor(kLightBlue);

  mission.startDay = Today(run);

  ReseedFromClock(run);
  // Each of "everyone" and the N active players is equally likely.
  const int n = run.activePlayerCount;
  const int k = static_cast<int>(std::floor((n + 1) * random.Next() + 1)) - 1;
  if (k == 0) {
    mission.recipient = 0;
  } else if (const int player = ActivePlayerAt(run, k); player != 0) {
    mission.recipient = static_cast<uint8_t>(player);
  }
  // Player 1 never gets a mission.
  if (mission.recipient == 1) mission.recipient = 0;

  ReseedFromClock(run);
  if (Draw(random, 2, 1) == 1) {
    mission.missionType = kSearchAndDestroy;
    CreateSearchAndDestroy(run, date_text);
  } else {
    mission.missionType = kRescue;
    CreateRescue(run);
  }

  WriteWorkingRecord(run, slot);
  LogCreated(run, slot);
}

}  // namespace corvane
