// Mission evaluation. What happened to a mission's target is learned from the
// game's files only: a sector's fighter count, the planet block, and the lines
// the game writes into its announcement file when a player destroys a ship or
// a port.
#include "generator/evaluation.h"

#include <cstdint>
#include <string>
#include <vector>

#include "common/announcements.h"
#include "common/host_files.h"
#include "common/mission_check.h"
#include "common/subspace.h"
#include "generator/rewards.h"

namespace corvane {
namespace {

// Taunt lists, one per kind; text 1 is drawn for both 1 and 6.
enum TauntList { kListA, kListB, kListC, kListD, kListE, kListF };
constexpr int kTauntsPerList = 5;
constexpr char kDepressed[] = "~EYour lack of effort and skill really depresses the Federation.";
constexpr char kHelpNextTime[] = "~EJust see if we give you any help next time you need it!";
constexpr char kMistake[] = "~EI see we made a mistake in counting on you to do the job.";
constexpr char kThisBad[] = "~EAre all the freelance traders this bad?";

const char* const kTaunts[][kTauntsPerList] = {
    {"~EThe gods only know what havoc he'll wreak free and unbidden.", kDepressed,
     "~EIt's people like you who give traders a bad name!", kHelpNextTime,
     "~EWe would've been better off asking the Ferrengi for help!"},
    {"~EThe gods only know how many traders will have to deal with them now.", kDepressed,
     "~EMaybe you should take up knitting instead!", kHelpNextTime,
     "~EI hear they've got some babysitting classes in need of a teacher on Orion..."},
    {"~ENow we're going to have to fight for days to get them out of there!", kDepressed, kMistake,
     kHelpNextTime, "~ELet us know when you develop any skill at all, okay?"},
    {"~EI shudder to think of how many traders will suffer at their hands!", kDepressed,
     "~EIt wasn't *that* hard of a job, was it?",
     "~EYou know, it's never too late in life for a career change...", kThisBad},
    {"~EYou're going to have to live with the blood of all those innocents!", kDepressed, kMistake,
     kHelpNextTime, "~EI see rescue missions aren't your specialty, eh?"},
    {"~EYour failure has cost the lives of countless millions!", kDepressed,
     "~EJust think if that had been *your* home planet...",
     "~EGet out of my jurisdiction before I change my mind about you!", kThisBad},
};

// A notice on the console, at the cursor that the slot counter left, and the
// slot cleared.
void TerminateMission(GeneratorRun& run, int slot, const char* notice) {
  Console& console = run.platform.console;
  console.SetColor(kLightRed);
  console.PrintLine(notice + NumberText(slot) + " ");
  ClearSlot(run, slot);
}

void TerminateInvalid(GeneratorRun& run, int slot) {
  TerminateMission(run, slot, "Invalid Mission Data--Terminating Mission");
}

// The place the planet lives, as the failure texts name it: the name the
// game's planet block holds while the block is still the one of this sector,
// otherwise the sector.
std::string PlanetDesignation(GeneratorRun& run) {
  File& twdata = *run.files.twdata;
  const int s = TargetSector(run.working);
  if (ReadPlanetSector(twdata) == s) {
    std::string name = ReadPlanetName(twdata);
    if (!name.empty()) return name;
  }
  return "sector" + NumberText(s);
}

// Sends the failure lines, announces a failed rescue, taunts and takes the
// loss. Records without failure texts get the invalid-data notice instead;
// type 2 gets nothing.
void FailMission(GeneratorRun& run, int slot) {
  const MissionRecord& mission = run.working;
  const int r = mission.recipient;
  const int s = TargetSector(mission);
  std::vector<std::string> lines;
  std::vector<std::string> announcement;
  TauntList taunts = kListA;
  if (mission.missionType == kSearchAndDestroy && mission.missionSubType >= kFerrengi &&
      mission.missionSubType <= kPlanet) {
    switch (mission.missionSubType) {
      case kFerrengi:
      case kAlien:
        lines = {"~EIntelligence reports that you have failed to destroy " + TargetName(mission) +
                 "!"};
        taunts = kListA;
        break;
      case kFighters:
        lines = {"~EIntelligence reports that you have failed to destroy the fighters in sector" +
                 NumberText(s) + "!"};
        taunts = kListB;
        break;
      case kPort:
        lines = {"~EIntelligence reports that you have failed to destroy the enemy StarPort",
                 "~Ein sector " + std::to_string(s) + "!"};
        taunts = kListC;
        break;
      default:  // kPlanet
        lines = {"~EWe're receiving reports of mercenary activity near the planet",
                 "~E" + PlanetDesignation(run) + ". It appears you failed to destroy it in time!"};
        taunts = kListD;
        break;
    }
  } else if (mission.missionType == kRescue && mission.missionSubType == kPort) {
    lines = {"~EIntelligence reports that the Star Port in sector" + NumberText(s) + " has",
             "~Ebeen completely taken over by the terrorists!"};
    announcement = {"~5The Star Port in sector~1 " + NumberText(s) + " ~5was captured",
                    "~5by a ~Bterrorist group~5!"};
    taunts = kListE;
  } else if (mission.missionType == kRescue && mission.missionSubType == kPlanet) {
    const std::string planet = PlanetDesignation(run);
    lines = {"~EIntelligence reports are flooding in from the " + planet + " area...",
             "~EWe've just received word that the pirate attack has succeeded!"};
    announcement = {"~5The planet ~1" + planet + "~5 was ~6DESTROYED~5 by ~2Star Pirates~5!"};
    taunts = kListF;
  } else {
    if (mission.missionType != kSilentType) TerminateInvalid(run, slot);
    return;
  }

  for (size_t i = 0; i < lines.size(); ++i) SendMessage(run, lines[i], r, i == 0 ? 1 : 0);
  if (!announcement.empty()) {
    AppendAnnouncement(run.platform.files, announcement, kRescueReportFileName);
  }
  SeedFromClock(run);
  const int d = Draw(run.platform.random, 6, 1);
  SendMessage(run, kTaunts[taunts][d == 6 ? 0 : d - 1], r, 0);
  ApplyFailurePenalty(run);
}

// The lines of the game that complete a public Ferrengi or Alien mission and
// an occupied Star Port mission.
std::string PublicKillText(const MissionRecord& mission) {
  return "DESTROYED ~1" + TargetName(mission);
}
std::string PortKillText(File& twdata, const MissionRecord& mission) {
  return ReadPlayerName(twdata, mission.recipient) + "~6 DESTROYED ~5the Star Port in sector ~2" +
         std::to_string(TargetSector(mission));
}

// Whether the game announced `text` since the mission was created.
bool Announced(GeneratorRun& run, const std::string& text) {
  return run.announcementPass.Contains(run.platform.files, text, CreationMarker(run.working));
}

// Ferrengi and Alien: the game's announcement of the pilot's destruction.
bool CheckShipDestroyed(GeneratorRun& run, int slot) {
  const MissionRecord& mission = run.working;
  File& twdata = *run.files.twdata;
  const int r = mission.recipient;
  const std::string target_name = TargetName(mission);
  const std::string thanks = "~EThank you for destroying " + target_name + "!";
  if (r == 0) {
    // The search text names no player, so one search answers for every
    // player; each active player is thanked all the same, in player order.
    std::vector<int> active;
    for (int p = kFirstPlayer; p <= kLastCountedPlayer; ++p) {
      if (IsActivePlayer(twdata, p)) active.push_back(p);
    }
    if (active.empty() || !Announced(run, PublicKillText(mission))) {
      return false;
    }
    for (int p : active) {
      SendMessage(run, thanks, p, 1);
      SendMessage(run,
                  "~5For completing this mission, you receive ~2" +
                      NumberText(mission.experienceReward) + "~5 experience points,",
                  p, 0);
      SendMessage(
          run, "~5and your alignment went up by ~2" + NumberText(mission.alignmentReward) + "~5.",
          p, 0);
    }
    return true;
  }
  if (r == kFirstPlayer || r > kLastCountedPlayer) {
    TerminateInvalid(run, slot);
    return false;
  }
  if (!IsActivePlayer(twdata, r)) {
    TerminateMission(run, slot, "  Chosen player nonexistent--Terminating Mission");
    return false;
  }
  if (!Announced(run, DestroyedShipText(ReadPlayerName(twdata, r), target_name))) {
    return false;
  }
  SendMessage(run, thanks, r, 1);
  return true;
}

// Whether the mission's target is gone. A record that cannot be evaluated is
// reported and its slot cleared.
bool CheckCompletion(GeneratorRun& run, int slot) {
  const MissionRecord& mission = run.working;
  File& twdata = *run.files.twdata;
  const int r = mission.recipient;
  const int s = TargetSector(mission);
  const bool fighter_sector = s >= kFirstFighterSector && s <= kLastFighterSector;
  const bool occupied_sector = s >= kFirstOccupiedSector && s <= kLastOccupiedSector;

  if (mission.missionType == kSearchAndDestroy) {
    switch (mission.missionSubType) {
      case kFerrengi:
      case kAlien:
        return CheckShipDestroyed(run, slot);
      case kFighters:
        if (!fighter_sector) {
          TerminateInvalid(run, slot);
          return false;
        }
        if (ReadSectorFighters(twdata, s) != 0) return false;
        SendMessage(run, "~EThank you for destroying the fighters in sector" + NumberText(s) + "!",
                    r, 1);
        return true;
      case kPort:
        if (!occupied_sector || !Announced(run, PortKillText(twdata, mission))) {
          return false;
        }
        SendMessage(run, "~EThank you for destroying the occupied Star Port!", r, 1);
        return true;
      case kPlanet:
        if (!occupied_sector || ReadPlanetSector(twdata) == s) return false;
        SendMessage(run, "~EThank you for destroying the occupied Planet!", r, 1);
        return true;
      default:
        return false;  // runs until its time is up
    }
  }
  if (mission.missionType == kSilentType) return false;  // runs until its time is up
  if (mission.missionType == kRescue) {
    if (!fighter_sector) {
      TerminateInvalid(run, slot);
      return false;
    }
    if (ReadSectorFighters(twdata, s) != 0) return false;
    // The rescued thank their rescuer by name, on a line that is not a first
    // line.
    SendMessage(run, "~EThank you for rescuing us, " + ReadPlayerName(twdata, r) + "!", r, 0);
    return true;
  }
  TerminateInvalid(run, slot);
  return false;
}

}  // namespace

void PrepareAnnouncementSearches(GeneratorRun& run) {
  File& twdata = *run.files.twdata;
  AnnouncementPass& pass = run.announcementPass;
  const int32_t today = Today(run);
  std::vector<std::string> everyone;  // the active players' names, once read
  bool everyone_read = false;
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    const MissionRecord mission = ReadMissionRecord(*run.files.missions, slot);
    if (mission.missionType != kSearchAndDestroy || MissionExpired(mission, today)) continue;
    const int r = mission.recipient;
    const int s = TargetSector(mission);
    switch (mission.missionSubType) {
      case kFerrengi:
      case kAlien:
        if (r == 0) {
          if (!everyone_read) everyone = PublicDestroyerSearch(run, mission).names;
          everyone_read = true;
          if (everyone.empty()) break;
          pass.Add(PublicKillText(mission), {""});
          pass.Add(DestroyedShipText("", TargetName(mission)), everyone);
        } else if (r > kFirstPlayer && r <= kLastCountedPlayer) {
          pass.Add(DestroyedShipText(ReadPlayerName(twdata, r), TargetName(mission)), {""});
        }
        break;
      case kPort:
        if (s >= kFirstOccupiedSector && s <= kLastOccupiedSector) {
          pass.Add(PortKillText(twdata, mission), {""});
        }
        break;
      default:
        break;
    }
  }
}

void EvaluateMission(GeneratorRun& run, int slot) {
  const int32_t today = Today(run);
  if (MissionExpired(run.working, today)) {
    FailMission(run, slot);
    ClearSlot(run, slot);
    return;
  }
  const bool completed = CheckCompletion(run, slot);
  // A record cleared by the check is written blank.
  WriteWorkingRecord(run, slot);
  if (completed) {
    PayCompletionReward(run);
    ClearSlot(run, slot);
  }
}

}  // namespace corvane
