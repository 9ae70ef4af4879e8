// The wording of the generator's event lines.
#include "generator/run_log.h"

#include "common/host_files.h"
#include "common/mission_kinds.h"
#include "generator/rewards.h"

namespace corvane {
namespace {

// A slot above 0 prefixes "slot N: ", any other slot "run: "; slot 3 with "created ..." gives
// "slot 3: created ...". The event goes, with its kind and slot, to whichever sink the run's
// platform holds.
void Log(GeneratorRun& run, RunEventKind kind, int slot, std::string_view text) {
  const std::string where = slot > 0 ? "slot " + std::to_string(slot) : "run";
  run.platform.events.Add({kind, slot, where + ": " + std::string(text)});
}

// "player 5 Zed", or "player 5" when the game's file has no name for them.
std::string PlayerText(int p, const std::string& name) {
  return "player " + std::to_string(p) + (name.empty() ? "" : " " + name);
}

// Recipient 0 marks a public mission, worded as "everyone".
std::string RecipientText(const HistoryRecord& r) {
  return r.recipient == 0 ? "everyone" : PlayerText(r.recipient, r.recipientName);
}

// 64-bit amounts print in full, so a credit reward on a balance beyond 32 bits shows whole.
// Negative amounts keep their sign.
std::string RewardText(int64_t experience, int64_t alignment, int64_t credits) {
  return std::to_string(experience) + " exp, " + std::to_string(alignment) + " align, " +
         std::to_string(credits) + " cr";
}

// The name the game's file holds for player `p`, for a player it counts.
std::string NameOf(GeneratorRun& run, int p) {
  // A player outside the counted range gets an empty name, so PlayerText writes "player 200" and
  // reads no record that is not counted.
  if (p < kFirstPlayer || p > kLastCountedPlayer) return "";
  return ReadPlayerName(*run.files.twdata, p);
}

// Whether a limit held back part of what the event's player was to get or
// lose: the amounts against the mission's reward.
bool LimitReached(const HistoryRecord& r) {
  // An event without a player never reports a limit.
  if (!r.player) return false;
  // A failure stores the loss as negative experience, so it is negated here. A 250 reward with a
  // loss of 125 is no limit, while a loss held to 100 by the floor is.
  if (r.event == HistoryEvent::kFailed) return -r.experience != FailureLoss(r.rewardExperience);
  // A completion reports a limit when any paid amount differs from its reward: 100 exp paid
  // against 250 does. A balance change of 219.5 against 220 does not, because the paid credits
  // passed in still equal the reward.
  return r.event == HistoryEvent::kCompleted &&
         (r.experience != r.rewardExperience || r.alignment != r.rewardAlignment ||
          r.credits != r.rewardCredits);
}

// The mission's part of an event: the record as the slot held it.
HistoryRecord Facts(GeneratorRun& run, int slot, HistoryEvent event, const MissionRecord& mission) {
  HistoryRecord r;
  // The time comes from the run's clock, so a fixed clock gives fixed history lines.
  r.time = DateTimeText(run.platform.clock.Now());
  r.slot = slot;
  r.event = event;
  r.kind = LogKindName(mission);
  // Pilot missions keep the pilot's name, all others their sector. EventText tells them apart by
  // whether a sector is present.
  if (KindOf(mission).target == TargetForm::kPilot) {
    r.pilot = TargetName(mission);
  } else {
    r.sector = TargetSector(mission);
  }
  r.recipient = mission.recipient;
  // A terminated event keeps only the recipient's number.
  if (event != HistoryEvent::kTerminated) r.recipientName = NameOf(run, mission.recipient);
  r.days = mission.missionLength;
  r.rewardExperience = mission.experienceReward;
  r.rewardAlignment = mission.alignmentReward;
  r.rewardCredits = mission.creditReward;
  return r;
}

void SetPlayer(GeneratorRun& run, HistoryRecord& r, int p, int experience, int alignment,
               int64_t credits) {
  r.player = p;
  r.playerName = NameOf(run, p);
  r.experience = experience;
  r.alignment = alignment;
  r.credits = credits;
  // Runs after the amounts are stored, because LimitReached reads them from the record.
  if (LimitReached(r)) r.detail = "limit reached";
}

// The log's words for an event, all of them from its record.
std::string EventText(const HistoryRecord& r) {
  switch (r.event) {
    case HistoryEvent::kCreated:
      return "created " + r.kind + " for " + RecipientText(r) + ", " +
             (r.sector ? "sector " + std::to_string(*r.sector) : "pilot " + r.pilot) + ", " +
             std::to_string(r.days) + " days, " +
             RewardText(r.rewardExperience, r.rewardAlignment, r.rewardCredits);
    case HistoryEvent::kCompleted: {
      if (!r.player) return "completed " + r.kind + ", nobody paid";
      std::string text = "completed " + r.kind + ", paid " + PlayerText(*r.player, r.playerName) +
                         " " + RewardText(r.experience, r.alignment, r.credits);
      if (LimitReached(r)) {
        text += " (limit reached; the reward was " +
                RewardText(r.rewardExperience, r.rewardAlignment, r.rewardCredits) + ")";
      }
      return text;
    }
    case HistoryEvent::kEnded:
      return "ended " + r.kind + " for " + RecipientText(r) + ", " + r.detail;
    case HistoryEvent::kFailed: {
      if (!r.player) return "failed " + r.kind + ", for everyone, nobody loses";
      std::string text = "failed " + r.kind + ", " + PlayerText(*r.player, r.playerName) +
                         " loses " + std::to_string(-r.experience) + " exp";
      if (LimitReached(r)) {
        text += " (limit reached; the loss was " +
                std::to_string(FailureLoss(r.rewardExperience)) + " exp)";
      }
      return text;
    }
    case HistoryEvent::kTerminated:
      return "terminated, " + r.detail;
  }
  // Reached only for an event value outside the enumeration.
  return "";
}

RunEventKind EventKind(HistoryEvent event) {
  switch (event) {
    case HistoryEvent::kCreated:
      return RunEventKind::kCreated;
    case HistoryEvent::kCompleted:
      return RunEventKind::kCompleted;
    case HistoryEvent::kEnded:
      return RunEventKind::kEnded;
    case HistoryEvent::kFailed:
      return RunEventKind::kFailed;
    case HistoryEvent::kTerminated:
      return RunEventKind::kTerminated;
  }
  // Same fallback as EventText: an unknown event is logged as a line of the run.
  return RunEventKind::kRun;
}

// One event of a slot: its line in the history, and its line in the log,
// both from one record.
void Record(GeneratorRun& run, const HistoryRecord& r) {
  // The history line goes first, then the log line, both made from the same record.
  run.history.push_back(r);
  Log(run, EventKind(r.event), r.slot, EventText(r));
}

}  // namespace

std::string StartLine(const LocalTime& now, std::string_view directory, bool force, bool dry_run) {
  // For example "run: started <time> in <directory>; FORCE: no; dry run: yes".
  return "run: started " + DateTimeText(now) + " in " + std::string(directory) +
         "; FORCE: " + (force ? "yes" : "no") + "; dry run: " + (dry_run ? "yes" : "no");
}

void OutcomeCount::Add(const RunEvent& event) {
  // Only mission events are counted; run lines and skipped creations pass through uncounted.
  switch (event.kind) {
    case RunEventKind::kCreated:
      ++outcomes_.created;
      break;
    case RunEventKind::kCompleted:
      ++outcomes_.completed;
      break;
    case RunEventKind::kEnded:
      ++outcomes_.ended;
      break;
    case RunEventKind::kFailed:
      ++outcomes_.failed;
      break;
    case RunEventKind::kTerminated:
      ++outcomes_.terminated;
      break;
    case RunEventKind::kRun:
    case RunEventKind::kCreationSkipped:
      break;
  }
  // Every event's line goes on to the next sink after counting, whatever its kind.
  next_.Event(event.line);
}

std::vector<JournalEvent> ToJournalEvents(const HeldEvents& held) {
  std::vector<JournalEvent> events;
  for (const RunEvent& event : held.events()) {
    // The kind is stored as its underlying byte, and the slot is narrowed to 16 bits.
    events.push_back({static_cast<uint8_t>(event.kind), static_cast<int16_t>(event.slot),
                      event.line});
  }
  return events;
}

RunEvent FromJournalEvent(const JournalEvent& event) {
  // A kind this release does not know is logged as a line of the run.
  const auto kind = event.kind <= static_cast<uint8_t>(RunEventKind::kCreationSkipped)
                        ? static_cast<RunEventKind>(event.kind)
                        : RunEventKind::kRun;
  return {kind, event.slot, event.line};
}

std::string EndLine(const LocalTime& now, const RunOutcomes& outcomes, bool dry_run,
                    int exit_status) {
  // For example "run: ended <time>; created 1, completed 0, ended 0, failed 0, terminated 0; exit
  // status 0", with "; nothing written" before the exit status on a dry run.
  return "run: ended " + DateTimeText(now) + "; created " + std::to_string(outcomes.created) +
         ", completed " + std::to_string(outcomes.completed) + ", ended " +
         std::to_string(outcomes.ended) + ", failed " +
         std::to_string(outcomes.failed) + ", terminated " + std::to_string(outcomes.terminated) +
         (dry_run ? "; nothing written" : "") + "; exit status " + std::to_string(exit_status);
}

std::string GamesLine(const LocalTime& now, size_t games, const std::vector<std::string>& failed,
                      int exit_status) {
  std::string line = "run: all games ended " + DateTimeText(now) + "; " + std::to_string(games) +
                     " games, " + std::to_string(failed.size()) + " failed";
  // Failed directories are joined by ", " inside parentheses: "a" and "b" give "2 failed (a, b)".
  // With none, no parentheses are written.
  for (size_t i = 0; i < failed.size(); ++i) line += (i == 0 ? " (" : ", ") + failed[i];
  return line + (failed.empty() ? "" : ")") + "; exit status " + std::to_string(exit_status);
}

void LogCreated(GeneratorRun& run, int slot, const MissionRecord& mission) {
  Record(run, Facts(run, slot, HistoryEvent::kCreated, mission));
}

void LogCompleted(GeneratorRun& run, int slot, const MissionRecord& mission, int payee,
                  const Paid& paid) {
  HistoryRecord r = Facts(run, slot, HistoryEvent::kCompleted, mission);
  // With payee 0 the record has no player, and the line reads "nobody paid".
  if (payee != 0) SetPlayer(run, r, payee, paid.experience, paid.alignment, paid.credits);
  Record(run, r);
}

void LogEnded(GeneratorRun& run, int slot, const MissionRecord& mission, int destroyer) {
  HistoryRecord r = Facts(run, slot, HistoryEvent::kEnded, mission);
  // Destroyer 0 is worded as "someone else"; any other destroyer is named through NameOf.
  r.detail = "destroyed by " +
             (destroyer == 0 ? "someone else" : PlayerText(destroyer, NameOf(run, destroyer)));
  Record(run, r);
}

void LogFailed(GeneratorRun& run, int slot, const MissionRecord& mission, int lost) {
  HistoryRecord r = Facts(run, slot, HistoryEvent::kFailed, mission);
  // A public mission gets no player, so the line reads "nobody loses". Otherwise the loss is
  // stored as negative experience with no alignment or credits.
  if (mission.recipient != 0) SetPlayer(run, r, mission.recipient, -lost, 0, 0);
  Record(run, r);
}

void LogTerminated(GeneratorRun& run, int slot, const MissionRecord& mission,
                   std::string_view why) {
  HistoryRecord r = Facts(run, slot, HistoryEvent::kTerminated, mission);
  // The why is followed by the type, subtype and recipient numbers, so that a mission which could
  // not be evaluated can be found in the log.
  r.detail = std::string(why) + " (type " + std::to_string(mission.missionType) + ", subtype " +
             std::to_string(mission.missionSubType) + ", recipient " +
             std::to_string(mission.recipient) + ")";
  Record(run, r);
}

void LogCreationSkipped(GeneratorRun& run, int slot, std::string_view why) {
  // Logged only: nothing enters run.history, and OutcomeCount leaves this kind out of its counts.
  Log(run, RunEventKind::kCreationSkipped, slot, "creation skipped, " + std::string(why));
}

}  // namespace corvane
