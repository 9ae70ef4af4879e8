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
#include "common/mission_kinds.h"
#include "common/subspace.h"
#include "generator/rewards.h"
#include "generator/run_log.h"

namespace corvane {
namespace {

// A notice on the console, at the cursor that the slot counter left, the
// reason in the log, and the slot cleared.
void TerminateMission(GeneratorRun& run, int slot, const MissionRecord& mission,
                      const char* notice, const char* why) {
  Console& console = run.platform.console;
  console.SetColor(kLightRed);
  console.PrintLine(notice + NumberText(slot) + " ");
  LogTerminated(run, slot, mission, why);
  ClearSlot(run, slot);
}

// The place the planet lives, as the failure texts name it: the name the
// game's planet block holds while the block is still the one of this sector,
// otherwise the sector.
std::string PlanetDesignation(GeneratorRun& run, const MissionRecord& mission) {
  File& twdata = *run.files.twdata;
  const int s = TargetSector(mission);
  if (ReadPlanetSector(twdata) == s) {
    std::string name = ReadPlanetName(twdata);
    if (!name.empty()) return name;
  }
  return "sector" + NumberText(s);
}

bool Mentions(const char* text, std::string_view key) {
  return text != nullptr && std::string_view(text).find(key) != std::string_view::npos;
}

// What the texts of a mission fill in; the game's files are read only for
// what one of `texts` mentions.
template <size_t N>
TextValues ValuesFor(GeneratorRun& run, const MissionRecord& mission,
                     const std::array<const char*, N>& texts) {
  TextValues values;
  values.name = TargetName(mission);
  values.sector = NumberText(TargetSector(mission));
  for (const char* text : texts) {
    if (values.player.empty() && Mentions(text, "{player}")) {
      values.player = ReadPlayerName(*run.files.twdata, mission.recipient);
    }
    if (values.planet.empty() && Mentions(text, "{planet}")) {
      values.planet = PlanetDesignation(run, mission);
    }
  }
  return values;
}

// The failure lines to the recipient, the announcement of a failed rescue, a
// taunt and the loss.
void FailMission(GeneratorRun& run, int slot, const MissionRecord& mission) {
  const MissionKind& kind = KindOf(mission);
  const int r = mission.recipient;
  const std::array<const char*, 4> texts = {kind.failureLines[0], kind.failureLines[1],
                                            kind.announcement[0], kind.announcement[1]};
  const TextValues values = ValuesFor(run, mission, texts);
  int flag = 1;
  for (const char* line : kind.failureLines) {
    if (line == nullptr) break;
    SendMessage(run, FillIn(line, values), r, flag);
    flag = 0;
  }
  std::vector<std::string> announcement;
  for (const char* line : kind.announcement) {
    if (line != nullptr) announcement.push_back(FillIn(line, values));
  }
  if (!announcement.empty()) {
    AppendAnnouncement(run.platform.files, announcement, kRescueReportFileName);
  }
  SeedFromClock(run);
  // Six faces for five taunts: the first is drawn for both 1 and 6.
  static_assert(kTauntsPerList == 5);
  const int d = Draw(run.platform.random, 6, 1);
  SendMessage(run, (*kind.taunts)[static_cast<size_t>(d == 6 ? 0 : d - 1)], r, 0);
  ApplyFailurePenalty(run, slot, mission);
}

// The lines of the game that complete a public Ferrengi or Alien mission.
std::string PublicKillText(const MissionRecord& mission) {
  return "DESTROYED ~1" + TargetName(mission);
}

// Whether the game announced `text` since the mission was created.
bool Announced(GeneratorRun& run, const MissionRecord& mission, const std::string& text) {
  return run.announcementPass.Contains(run.platform.files, text, CreationMarker(mission));
}

// Whether the target of a mission its kind can evaluate is gone, and who
// destroyed it.
Verdict CheckCompletion(GeneratorRun& run, const MissionRecord& mission) {
  File& twdata = *run.files.twdata;
  const int r = mission.recipient;
  const int s = TargetSector(mission);
  const Verdict running = {Outcome::kRunning};
  const Verdict completed = {Outcome::kCompleted, r};
  switch (KindOf(mission).completion) {
    case Completion::kPilotKilled: {
      if (r == 0) {
        // The search text names no player, so one search answers for every
        // player.
        if (run.activePlayers.empty() || !Announced(run, mission, PublicKillText(mission))) {
          return running;
        }
        return {Outcome::kCompleted, FindDestroyer(run, mission).player};
      }
      // The recipient's own kill comes first: it completes the mission
      // whoever else's lines there are. Another's ends it, paying nobody:
      // the recipient can no longer destroy the pilot.
      const Destroyer destroyer = FindDestroyer(run, mission);
      if (!destroyer.found) return running;
      if (destroyer.player == r) return completed;
      return {.outcome = Outcome::kDestroyedByOther, .destroyer = destroyer.player};
    }
    case Completion::kFightersGone:
      return ReadSectorFighters(twdata, s) == 0 ? completed : running;
    case Completion::kPortKilled:
      // The recipient's own line only: a mission for everyone (a record
      // made by hand) has nobody whose line it could be.
      return r != 0 && FindDestroyer(run, mission).player == r ? completed : running;
    case Completion::kPlanetGone:
      return ReadPlanetSector(twdata) != s ? completed : running;
    case Completion::kNever:
      break;
  }
  return running;
}

// The line that thanks for a completed mission, to the player paid or, when
// nobody is, to the recipient; a public Ferrengi or Alien mission that pays
// nobody thanks nobody.
void SendThanks(GeneratorRun& run, const MissionRecord& mission, int payee) {
  if (IsPublicKill(mission) && payee == 0) return;
  const MissionKind& kind = KindOf(mission);
  const std::string thanks = FillIn(kind.thanks, ValuesFor(run, mission, std::array{kind.thanks}));
  SendMessage(run, thanks, payee != 0 ? payee : mission.recipient, kind.thanksFlag);
}

// Tells the recipient who destroyed the mission's pilot, `destroyer` (0:
// someone who is no active player), and that the mission is over.
void TellDestroyed(GeneratorRun& run, const MissionRecord& mission, int destroyer) {
  std::string name;
  for (const ActivePlayer& player : run.activePlayers) {
    if (player.number == destroyer) name = player.name;
  }
  SendMessage(run, DestroyedFirstLine(name, TargetName(mission)), mission.recipient, 1);
}

// Tells everyone who destroyed a public mission's pilot and won the reward,
// or, when no active player did, that the pilot was destroyed.
void AnnounceWinner(GeneratorRun& run, const MissionRecord& mission, int payee) {
  std::string line = "~1" + TargetName(mission) + "~5 was destroyed";
  for (const ActivePlayer& player : run.activePlayers) {
    if (player.number == payee) {
      line = "~2" + player.name + "~5 destroyed ~1" + TargetName(mission) +
             "~5 and won the Federation's reward";
    }
  }
  AppendAnnouncement(run.platform.files, {line + "!"});
}

// The search FindDestroyer makes for the mission, from its creation marker.
void AddDestroyerSearch(GeneratorRun& run, const MissionRecord& mission) {
  const DestroyerSearch search = MakeDestroyerSearch(run, mission);
  run.announcementPass.Add(search.text, search.names, CreationMarker(mission));
}

}  // namespace

void PrepareAnnouncementSearches(GeneratorRun& run) {
  AnnouncementPass& pass = run.announcementPass;
  const int32_t today = Today(run);
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    const MissionRecord mission = ReadMissionRecord(*run.files.missions, slot);
    if (mission.missionType == kInactive || MissionExpired(mission, today)) continue;
    const MissionKind& kind = KindOf(mission);
    const int r = mission.recipient;
    const int s = TargetSector(mission);
    // Only what the game wrote since the mission began counts.
    const uint64_t from = CreationMarker(mission);
    switch (kind.completion) {
      case Completion::kPilotKilled:
        if (r == 0) {
          if (run.activePlayers.empty()) break;
          pass.Add(PublicKillText(mission), {""}, from);
          AddDestroyerSearch(run, mission);
        } else if (r > kFirstPlayer && r <= kLastCountedPlayer) {
          AddDestroyerSearch(run, mission);
        }
        break;
      case Completion::kPortKilled:
        if (TakesSector(kind, s)) AddDestroyerSearch(run, mission);
        break;
      default:
        break;
    }
  }
}

Verdict JudgeMission(GeneratorRun& run, const MissionRecord& mission) {
  const bool expired = MissionExpired(mission, Today(run));
  const RecordVerdict check = CheckMissionRecord(mission, expired, IsActive(run, mission.recipient));
  switch (check) {
    case RecordVerdict::kInvalidData:
      return {Outcome::kInvalid};
    case RecordVerdict::kChosenPlayerMissing:
      return {Outcome::kRecipientMissing};
    default:
      break;
  }
  if (expired) {
    return {KindOf(mission).expiry == Expiry::kSilent ? Outcome::kEndedSilently
                                                      : Outcome::kFailed};
  }
  if (check == RecordVerdict::kNeverCompletes ||
      check == RecordVerdict::kNeverCompletesNoFailureTexts) {
    return {Outcome::kRunning};
  }
  return CheckCompletion(run, mission);
}

void SettleMission(GeneratorRun& run, int slot, const MissionRecord& mission,
                   const Verdict& verdict) {
  switch (verdict.outcome) {
    case Outcome::kRunning:
      WriteMissionRecord(*run.files.missions, slot, mission);
      return;
    case Outcome::kCompleted:
      SendThanks(run, mission, verdict.payee);
      WriteMissionRecord(*run.files.missions, slot, mission);
      PayCompletionReward(run, slot, mission, verdict.payee);
      if (IsPublicKill(mission)) AnnounceWinner(run, mission, verdict.payee);
      break;
    case Outcome::kFailed:
      FailMission(run, slot, mission);
      break;
    case Outcome::kEndedSilently:
      break;
    case Outcome::kDestroyedByOther:
      TellDestroyed(run, mission, verdict.destroyer);
      LogEnded(run, slot, mission, verdict.destroyer);
      ClearMissionTarget(run, mission);
      break;
    case Outcome::kInvalid:
      TerminateMission(run, slot, mission, "Invalid Mission Data--Terminating Mission",
                       "invalid mission data");
      return;
    case Outcome::kRecipientMissing:
      TerminateMission(run, slot, mission, "  Chosen player nonexistent--Terminating Mission",
                       "recipient not an active player");
      return;
  }
  ClearSlot(run, slot);
}

void EvaluateMission(GeneratorRun& run, int slot, const MissionRecord& mission) {
  SettleMission(run, slot, mission, JudgeMission(run, mission));
}

}  // namespace corvane
