// Search and Destroy missions: a Ferrengi Dreadnought placed in FERRENGI.DAT,
// a Dyranen Battleship placed in ALIENS.DAT, or a cluster of mercenary
// fighters placed in a sector of TWDATA.DAT.
#include <string>
#include <vector>

#include "common/host_files.h"
#include "common/real48.h"
#include "common/subspace.h"
#include "generator/creation_parts.h"

namespace corvane {
namespace {

// Only the first name becomes the mission's target and the name in the briefing and announcement;
// the second name goes only into the ship's block.
struct Pilot {
  const char* name;
  const char* secondName;
};

// Each row: the pilot's name and a second name, both written into the ship's block.
constexpr Pilot kFerrengiPilots[5] = {
    {"Vujitoeff Cuexitev", "Vecetat Muachi"},
    {"Feccixu Vachiat", "Fexeldrav Jajjaku"},
    {"Xijivech Javvacti", "Levvijoef Nuachoav"},
    {"Malhaci Xetsuachev", "Jeijjoahf Vivamuz"},
    {"Jecceva Boefix", "Drexxafoj Xiaxufoef"},
};

constexpr Pilot kAlienPilots[5] = {
    {"Axia Najapi", "Dudoc Erowal"},
    {"Napi Tochiez", "Piesash Hitt"},
    {"Neleki Badora", "Kajita Toral"},
    {"Lisizat Casaxi", "Vesuto Malorich"},
    {"Vuji Faevvus", "Desitoch Norlod"},
};

// The pilot of row floor(5 r) + 1.
const Pilot& DrawPilot(GeneratorRun& run, const Pilot (&pilots)[5]) {
  // Draw yields a row from 1 to 5, so one is taken off for the index; with r = 0.3, floor(1.5) + 1
  // = 2 picks Feccixu Vachiat, as the whole-road test expects.
  return pilots[Draw(run.platform.random, 5, 1) - 1];
}

// Four lines handed to Deliver as the recipient's briefing; the last comes from LengthLine with
// false, where the Fighters briefing passes true.
std::vector<std::string> ShipBriefing(const MissionRecord& mission, const std::string& ship,
                                      const std::string& pilot) {
  return {
      "~EThere is a " + ship + " piloted by " + pilot + " now",
      "~Eroaming the galaxy. You have been chosen by the Federation to aid us in",
      "~Eeliminating this menace! You will be rewarded for your efforts, of course.",
      LengthLine(mission, false),
  };
}

// Names the ship and pilot but neither sector nor recipient.
std::vector<std::string> ShipAnnouncement(const std::string& ship, const std::string& pilot) {
  return {
      "~E  Attention all free traders and corporations! A " + ship + ",",
      "~Epiloted by " + pilot + ", has been sighted roaming the galaxy! All",
      "~Etraders with the appropriate armament are asked to assist in his",
      "~Edestruction! There will be a reward.",
  };
}

// The draws are taken in a fixed order (alignment, sector, fighters, experience, pilot), and the
// tests feed their random values in that order, so reordering them changes every reward. A draw of
// 0.5 gives alignment 100 + 250 + 1 = 351.
void CreateFerrengi(GeneratorRun& run, MissionRecord& mission, const std::string& date_text) {
  mission.alignmentReward =
      ClampToInt16(run.parameters.baseGenerationValue + Draw(run.platform.random, 500, 1));
  const int sector = DrawSector(run);
  const int16_t fighters = DrawFighters(run);
  mission.experienceReward = DrawDoubledBase(run);
  // With 1601 fighters the credit reward is 352220, so each fighter is worth 220 credits.
  mission.creditReward = kCreditsPerFighter * fighters;
  const Pilot& pilot = DrawPilot(run, kFerrengiPilots);
  mission.target = NameTarget(pilot.name);

  WriteFerrengiBlock(*run.files.ferrengi,
                     {pilot.name, pilot.secondName, static_cast<int16_t>(sector),
                      fighters, mission.recipient});

  Deliver(run, mission, date_text, ShipBriefing(mission, "Ferrengi Dreadnought", pilot.name),
          ShipAnnouncement("Ferrengi Dreadnought", pilot.name));
}

// Unlike CreateFerrengi, the sector is drawn first and the alignment uses DrawDoubledBase instead
// of the base plus a draw up to 500.
void CreateAlien(GeneratorRun& run, MissionRecord& mission, const std::string& date_text) {
  const int sector = DrawSector(run);
  mission.alignmentReward = DrawDoubledBase(run);
  const int16_t fighters = DrawFighters(run);
  mission.experienceReward = DrawDoubledBase(run);
  mission.creditReward = kCreditsPerFighter * fighters;
  const Pilot& pilot = DrawPilot(run, kAlienPilots);
  mission.target = NameTarget(pilot.name);

  // The block's credits are the mission's credit reward.
  WriteAlienBlock(*run.files.aliens,
                  {pilot.name, pilot.secondName, static_cast<int16_t>(sector),
                   fighters, EncodeReal48(mission.creditReward)});

  Deliver(run, mission, date_text, ShipBriefing(mission, "Dyranen Battleship", pilot.name),
          ShipAnnouncement("Dyranen Battleship", pilot.name));
}

// False, having written nothing, when no sector is free. Always for one
// player: the game's files never tell who cleared the fighters.
bool CreateFighters(GeneratorRun& run, MissionRecord& mission) {
  // The rewards are drawn before the sector is looked for, so a run with no free sector still uses
  // up these three draws and leaves the rewards set on the mission.
  const int16_t fighters = DrawFighters(run);
  mission.creditReward = kCreditsPerFighter * fighters;
  mission.experienceReward = DrawDoubledBase(run);
  mission.alignmentReward = DrawDoubledBase(run);
  const int sector = DrawFreeSector(run);
  if (sector == 0) return false;
  mission.target = SectorTarget(static_cast<uint8_t>(sector));

  // The count and the mercenary code both go into the sector's record in TWDATA.DAT; for a draw of
  // 0.5 the whole-road test reads 1601 back.
  WriteSectorFighters(*run.files.twdata, sector, fighters);
  WriteSectorFighterCode(*run.files.twdata, sector, kMercenaryFighterCode);

  SendBriefing(run, mission,
               {
                   "~EA cluster of mercenary fighters has been detected forming in sector" +
                       NumberText(sector) + ".",
                   "~EYou have been chosen by the Federation to aid us in eliminating this menace!",
                   LengthLine(mission, true),
               });
  return true;
}

}  // namespace

Creation CreateSearchAndDestroy(GeneratorRun& run, MissionRecord& mission,
                                const std::string& date_text) {
  // A draw of 0.1 gives subtype 1 (Ferrengi) and 0.9 gives floor(2.7) + 1 = 3 (Fighters).
  mission.missionSubType = static_cast<uint8_t>(Draw(run.platform.random, 3, 1));
  // When another slot already holds this kind's block, creation stops before any further draw and
  // reports that slot; the subtype stays set on the mission.
  if (const int slot = KindBlockTaken(run, mission); slot != 0) {
    return {.blockingSlot = slot};
  }
  switch (mission.missionSubType) {
    case kFerrengi:
      CreateFerrengi(run, mission, date_text);
      break;
    case kAlien:
      CreateAlien(run, mission, date_text);
      break;
    default:
      // A public Fighters mission gets a personal recipient drawn first, before the fighter draws.
      if (mission.recipient == 0) DrawPersonalRecipient(run, mission);
      // No free sector reports noFreeSector rather than blockingSlot, and nothing is delivered.
      if (!CreateFighters(run, mission)) return {.noFreeSector = true};
      break;
  }
  return {.created = true};
}

}  // namespace corvane
