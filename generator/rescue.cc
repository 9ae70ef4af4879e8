// Rescue missions: a port or a planet under attack from a convoy of fighters
// placed in its sector of TWDATA.DAT; the recipient is to destroy the fighter
// cover. A rescue always goes to one player and is never announced.
#include <cmath>
#include <string>
#include <vector>

#include "common/host_files.h"
#include "common/subspace.h"
#include "generator/creation_parts.h"

namespace corvane {
namespace {

constexpr const char* kPlanetNames[10] = {
    "The Ganymede Colony",     "Voor I",
    "Aidas Colony VII",        "Spiros ]I[",
    "The Python Commune",      "New Veskara Colony",
    "The Fairfax Settlements", "Starburst Colony IV",
    "The Mandarin States",     "Altair I",
};
constexpr const char kPlanetOwner[] = "Federal Bureau of Expansion";

// Lines 3 to 6 of both briefings.
std::vector<std::string> BriefingEnd(const MissionRecord& mission) {
  return {
      "~Esupplying themselves from the fighter convoy in that sector. You are",
      "~Einstructed to destroy the fighter cover, so that our covert ops",
      "~Edivision can infiltrate safely.",
      LengthLine(mission, true),
  };
}

void SendRescueBriefing(GeneratorRun& run, const MissionRecord& mission,
                        const std::string& place, int sector,
                        const std::string& second_line) {
  std::vector<std::string> lines = {
      "~EWe just received a distress call from the " + place + " in sector" +
          NumberText(sector) + "...",
      second_line,
  };
  const std::vector<std::string> end = BriefingEnd(mission);
  lines.insert(lines.end(), end.begin(), end.end());
  SendBriefing(run, mission, lines);
}

// Each returns false, having written nothing, when no sector is free.
bool CreatePort(GeneratorRun& run, MissionRecord& mission) {
  File& twdata = *run.files.twdata;
  Random& random = run.platform.random;

  const int port_value = Draw(random, 296, 5);
  const int sector = DrawFreeSector(run);
  if (sector == 0) return false;
  mission.target = SectorTarget(static_cast<uint8_t>(sector));
  WriteSectorPortValue(twdata, sector, static_cast<int16_t>(port_value));
  WriteSectorFighterCode(twdata, sector, kMercenaryFighterCode);
  const int16_t fighters = DrawFighters(run);
  WriteSectorFighters(twdata, sector, fighters);

  mission.creditReward = kCreditsPerFighter * fighters;
  mission.experienceReward = static_cast<int16_t>(std::floor(fighters * random.Next() / 10 + 100));
  mission.alignmentReward = static_cast<int16_t>(std::floor(fighters * random.Next() / 10 + 1));

  SendRescueBriefing(run, mission, "port", sector,
                     "~EThey are under invasion by a hostile terrorist faction, which are");
  return true;
}

// The planet's fields are written as they are drawn, from the sector on: the
// name and type code drawn before it are written once it is settled.
bool CreatePlanet(GeneratorRun& run, MissionRecord& mission) {
  using namespace planet_field;
  File& twdata = *run.files.twdata;
  Random& random = run.platform.random;

  const char* const name = kPlanetNames[Draw(random, 10, 1) - 1];
  const int type_code = Draw(random, 6, 0);
  const int sector = DrawFreeSector(run);
  if (sector == 0) return false;
  WritePlanetNames(twdata, name, kPlanetOwner);
  WritePlanetWord(twdata, kTypeCode, static_cast<int16_t>(type_code));

  mission.target = SectorTarget(static_cast<uint8_t>(sector));
  WritePlanetWord(twdata, kSector, static_cast<int16_t>(sector));

  const int16_t fighters = DrawFighters(run);
  WriteSectorFighters(twdata, sector, fighters);
  WriteSectorFighterCode(twdata, sector, kMercenaryFighterCode);

  WritePlanetWord(twdata, kPlayer, mission.recipient);

  const int level = Draw(random, 2, 1);
  WritePlanetWord(twdata, kLevel, static_cast<int16_t>(level));

  mission.creditReward = kCreditsPerFighter * fighters;

  // Amounts 4 to 7, then 1 to 3, each a fresh draw scaled by the level.
  const struct {
    int amount;
    int scale;
  } amounts[] = {{4, 1500}, {5, 900}, {6, 400}, {7, 200}, {1, 150}, {2, 150}, {3, 150}};
  for (const auto& a : amounts) {
    const uint64_t field = a.amount == 7 ? kAmount7 : kAmount1 + 2 * uint64_t(a.amount - 1);
    WritePlanetWord(twdata, field, static_cast<int16_t>(Draw(random, a.scale * level, 1)));
  }
  WritePlanetWord(twdata, kZeroWord, 0);

  mission.experienceReward = DrawDoubledBase(run);
  // So that the completion line does not promise an alignment gain of 0.
  mission.alignmentReward = DrawDoubledBase(run);

  SendRescueBriefing(run, mission, "planet", sector,
                     "~EThey are under attack by a hostile terrorist faction, which are");
  return true;
}

}  // namespace

Creation CreateRescue(GeneratorRun& run, MissionRecord& mission) {
  // Drawn again: a rescue always goes to one player.
  DrawPersonalRecipient(run, mission);

  mission.missionSubType = static_cast<uint8_t>(Draw(run.platform.random, 2, 4));
  if (const int slot = KindBlockTaken(run, mission); slot != 0) {
    return {.blockingSlot = slot};
  }
  const bool placed =
      mission.missionSubType == kPort ? CreatePort(run, mission) : CreatePlanet(run, mission);
  return {.created = placed, .noFreeSector = !placed};
}

}  // namespace corvane
