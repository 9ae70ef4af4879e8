// Mission creation: the steps every kind of mission shares, in their order,
// and the draws and texts the kinds have in common.
#include "generator/creation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "common/announcements.h"
#include "common/host_files.h"
#include "common/subspace.h"
#include "generator/creation_parts.h"
#include "generator/rewards.h"
#include "generator/run_log.h"

namespace corvane {

// Returns 0 for any k outside 1 to N, so k = N + 1 (the top of both recipient draws) reaches
// nobody; for active players {2, 5}, k = 2 gives 5.
int ActivePlayerAt(const GeneratorRun& run, int k) {
  if (k < 1 || static_cast<size_t>(k) > run.activePlayers.size()) return 0;
  return run.activePlayers[static_cast<size_t>(k - 1)].number;
}

void DrawPersonalRecipient(GeneratorRun& run, MissionRecord& mission) {
  const int n = static_cast<int>(run.activePlayers.size());
  // k2 runs from 1 to N + 1 because r lies in [0, 1); for players {3, 4, 7}, r = 0.5 gives floor(2
  // + 1) = 3, player 7.
  const int k2 = static_cast<int>(std::floor((n + 1) * run.platform.random.Next() + 1));
  if (const int player = ActivePlayerAt(run, k2); player != 0) {
    mission.recipient = static_cast<uint8_t>(player);
  }
  // This also covers the first draw's player 1 and "everyone", and gives player 2 the mission even
  // when player 2 is not active.
  if (mission.recipient == 0 || mission.recipient == 1) mission.recipient = 2;
}

int DrawSector(GeneratorRun& run) { return Draw(run.platform.random, 244, 12); }

int DrawFreeSector(GeneratorRun& run) {
  // Indexed by the target's sector byte, so 256 entries cover every value TargetSector can give.
  std::array<bool, 256> busy{};
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    const MissionRecord other = ReadMissionRecord(*run.files.missions, slot);
    const MissionKind& kind = KindOf(other);
    // A mission of a kind that never completes reserves no sector, so its sector can be drawn
    // again.
    if (kind.target == TargetForm::kSector && kind.completion != Completion::kNever) {
      busy[static_cast<size_t>(TargetSector(other))] = true;
    }
  }
  // Draws are independent, so a busy sector drawn twice costs two draws; 0 after kSectorDraws
  // tries is how the caller learns no sector was free.
  for (int draw = 0; draw < kSectorDraws; ++draw) {
    const int sector = DrawSector(run);
    if (!busy[static_cast<size_t>(sector)] && ReadSectorFighters(*run.files.twdata, sector) == 0) {
      return sector;
    }
  }
  return 0;
}

// For example, 40959 is stored as 32767 and -65529 as -32768.
int16_t ClampToInt16(int64_t value) {
  return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

int16_t DrawFighters(GeneratorRun& run) {
  // With B = 100 and r = 0.9999 this is 100 + 2999 + 1 = 3100.
  return ClampToInt16(run.parameters.baseGenerationValue + Draw(run.platform.random, 3000, 1));
}

int16_t DrawDoubledBase(GeneratorRun& run) {
  // With B = 16384 and r near 1 the draw reaches 32768, which is stored as 32767.
  return ClampToInt16(Draw(run.platform.random, 2.0 * run.parameters.baseGenerationValue, 1));
}

// Reads what the block holds now, then looks for an active mission of the same subtype aimed at
// it; kinds with no block return before any file is read.
int KindBlockTaken(GeneratorRun& run, const MissionRecord& mission) {
  const HostBlock block = KindOf(mission).block;
  const uint8_t subtype = mission.missionSubType;
  std::string held_name;
  int held_sector = -1;
  if (block == HostBlock::kFerrengi) {
    held_name = ReadFerrengiName(*run.files.ferrengi);
  } else if (block == HostBlock::kAlien) {
    held_name = ReadAlienName(*run.files.aliens);
  } else if (block == HostBlock::kPlanet) {
    held_sector = ReadPlanetSector(*run.files.twdata);
  } else {
    return 0;
  }
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    const MissionRecord other = ReadMissionRecord(*run.files.missions, slot);
    if (other.missionType == kInactive || other.missionSubType != subtype) continue;
    // Planets match by sector and ships by pilot name, since that is what each block records.
    if (block == HostBlock::kPlanet ? TargetSector(other) == held_sector
                                    : TargetName(other) == held_name) {
      return slot;
    }
  }
  return 0;
}

std::string LengthLine(const MissionRecord& mission, bool full_stop) {
  return "~EYou have" + NumberText(mission.missionLength) +
         " days to complete your mission" + (full_stop ? "." : "");
}

void SendBriefing(GeneratorRun& run, const MissionRecord& mission,
                  const std::vector<std::string>& lines) {
  // Only the first line is flagged; an empty list sends nothing.
  int flag = 1;
  for (const std::string& line : lines) {
    SendMessage(run, line, mission.recipient, flag);
    flag = 0;
  }
}

void Deliver(GeneratorRun& run, const MissionRecord& mission, const std::string& date_text,
             const std::vector<std::string>& briefing,
             const std::vector<std::string>& announcement) {
  // A mission is either briefed or announced, never both.
  if (mission.recipient != 0) {
    SendBriefing(run, mission, briefing);
    return;
  }
  // The header and the announcement go in one append, so the date line always directly precedes
  // its text.
  std::vector<std::string> lines = {
      "~CThe Federation ~5sent this universal subspace message on ~2" + date_text + "~5 :"};
  lines.insert(lines.end(), announcement.begin(), announcement.end());
  AppendAnnouncement(run.platform.files, lines);
}

namespace {

// Seconds since midnight with their fraction, read afresh.
void ReseedFromClock(GeneratorRun& run) {
  // One reading supplies both the time and its seconds, so the seed matches the moment it was
  // read.
  const LocalTime now = run.platform.clock.Now();
  SeedRandom(run, now, now.seconds_since_midnight);
}

}  // namespace

Creation CreateMission(GeneratorRun& run, int slot, const MissionRecord& free_slot) {
  Random& random = run.platform.random;
  Console& console = run.platform.console;
  MissionRecord mission = free_slot;

  // The kill lines already announced are older than this mission.
  SetCreationMarker(mission, AnnouncementFileLength(run.platform.files));
  // Length 1 to 25; r = 0.5 gives 13.
  mission.missionLength = static_cast<uint8_t>(Draw(random, 25, 1));

  // The header line of an announcement carries the date as a counted text:
  // its length byte 8, then mm/dd/yy.
  const std::string date_text = '\x08' + MessageDateText(run.platform.clock.Now());

  console.MoveTo(7, 1);
  console.SetColor(kLightBlue + kBlink);
  console.PrintLine("Creating New Mission...");
  // Printing after the line goes on in plain light blue, not blinking.
  console.SetColor(kLightBlue);

  mission.startDay = Today(run);

  ReseedFromClock(run);
  // Each of "everyone" and the N active players is equally likely.
  const int n = static_cast<int>(run.activePlayers.size());
  // k runs from 0 to N; with N = 2 and r = 0.75, floor(3.25) - 1 = 2 picks the second active
  // player, and k = 0 means everyone.
  const int k = static_cast<int>(std::floor((n + 1) * random.Next() + 1)) - 1;
  if (k == 0) {
    mission.recipient = 0;
  } else if (const int player = ActivePlayerAt(run, k); player != 0) {
    mission.recipient = static_cast<uint8_t>(player);
  }
  // Player 1 never gets a mission.
  if (mission.recipient == 1) mission.recipient = 0;

  // The type is drawn after a fresh seed, not from the sequence that drew the recipient.
  ReseedFromClock(run);
  Creation creation;
  // r below 0.5 gives Search and Destroy.
  if (Draw(random, 2, 1) == 1) {
    mission.missionType = kSearchAndDestroy;
    creation = CreateSearchAndDestroy(run, mission, date_text);
  } else {
    mission.missionType = kRescue;
    creation = CreateRescue(run, mission);
  }
  // The block is recorded only when a block held creation back, so CreationBlockedReason can name
  // it.
  if (creation.blockingSlot != 0) creation.block = KindOf(mission).block;
  // Nothing was written, so the slot stays free for a later run.
  if (!creation.created) return creation;
  // The record is written before it is logged, so a failing write leaves no log entry.
  WriteMissionRecord(*run.files.missions, slot, mission);
  LogCreated(run, slot, mission);
  return creation;
}

std::string CreationBlockedReason(const Creation& creation) {
  // A missing sector is reported ahead of a held block; when neither applies, the result is "".
  if (creation.noFreeSector) {
    return "no free sector after " + std::to_string(kSectorDraws) + " draws";
  }
  if (creation.blockingSlot == 0) return "";
  const char* block = HostBlockName(creation.block);
  return std::string("the ") + block + " mission in slot " +
         std::to_string(creation.blockingSlot) + " still has its target in the one " + block +
         " block";
}

}  // namespace corvane
