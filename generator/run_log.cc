// The wording of the generator's event lines.
#include "generator/run_log.h"

#include <cstdio>

#include "common/host_files.h"
#include "common/mission_kinds.h"
#include "generator/rewards.h"

namespace corvane {
namespace {

// The words an event line of a slot opens with, for what a run did to it.
constexpr char kCreated[] = "created ";
constexpr char kCompleted[] = "completed ";
constexpr char kEnded[] = "ended ";
constexpr char kFailed[] = "failed ";
constexpr char kTerminated[] = "terminated, ";

// "2026-12-12 04:10:00".
std::string Stamp(const LocalTime& now) {
  char when[32];
  std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day,
                now.hour, now.minute, now.second);
  return when;
}

void Log(GeneratorRun& run, RunEventKind kind, int slot, std::string_view text) {
  const std::string where = slot > 0 ? "slot " + std::to_string(slot) : "run";
  run.platform.events.Add({kind, slot, where + ": " + std::string(text)});
}

// "player 5 Zed", or "player 5" when the game's file has no name for them.
std::string PlayerText(GeneratorRun& run, int p) {
  std::string name = ReadPlayerName(*run.files.twdata, p);
  return "player " + std::to_string(p) + (name.empty() ? "" : " " + name);
}

std::string RecipientText(GeneratorRun& run, int recipient) {
  return recipient == 0 ? "everyone" : PlayerText(run, recipient);
}

std::string RewardText(int64_t experience, int64_t alignment, int64_t credits) {
  return std::to_string(experience) + " exp, " + std::to_string(alignment) + " align, " +
         std::to_string(credits) + " cr";
}

std::string RewardText(const MissionRecord& mission) {
  return RewardText(mission.experienceReward, mission.alignmentReward, mission.creditReward);
}

std::string TargetText(const MissionRecord& mission) {
  if (KindOf(mission).target == TargetForm::kPilot) return "pilot " + TargetName(mission);
  return "sector " + std::to_string(TargetSector(mission));
}

}  // namespace

std::string StartLine(const LocalTime& now, std::string_view directory, bool force, bool dry_run) {
  return "run: started " + Stamp(now) + " in " + std::string(directory) +
         "; FORCE: " + (force ? "yes" : "no") + "; dry run: " + (dry_run ? "yes" : "no");
}

void OutcomeCount::Add(const RunEvent& event) {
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
  next_.Event(event.line);
}

std::string EndLine(const LocalTime& now, const RunOutcomes& outcomes, bool dry_run,
                    int exit_status) {
  return "run: ended " + Stamp(now) + "; created " + std::to_string(outcomes.created) +
         ", completed " + std::to_string(outcomes.completed) + ", ended " +
         std::to_string(outcomes.ended) + ", failed " +
         std::to_string(outcomes.failed) + ", terminated " + std::to_string(outcomes.terminated) +
         (dry_run ? "; nothing written" : "") + "; exit status " + std::to_string(exit_status);
}

std::string GamesLine(const LocalTime& now, size_t games, const std::vector<std::string>& failed,
                      int exit_status) {
  std::string line = "run: all games ended " + Stamp(now) + "; " + std::to_string(games) +
                     " games, " + std::to_string(failed.size()) + " failed";
  for (size_t i = 0; i < failed.size(); ++i) line += (i == 0 ? " (" : ", ") + failed[i];
  return line + (failed.empty() ? "" : ")") + "; exit status " + std::to_string(exit_status);
}

void LogCreated(GeneratorRun& run, int slot, const MissionRecord& mission) {
  Log(run, RunEventKind::kCreated, slot,
      kCreated + LogKindName(mission) + " for " + RecipientText(run, mission.recipient) + ", " +
          TargetText(mission) + ", " + std::to_string(mission.missionLength) + " days, " +
          RewardText(mission));
}

void LogCompleted(GeneratorRun& run, int slot, const MissionRecord& mission, int payee,
                  const Paid& paid) {
  std::string what = "nobody paid";
  if (payee != 0) {
    what = "paid " + PlayerText(run, payee) + " " +
           RewardText(paid.experience, paid.alignment, paid.credits);
    if (paid.limited) what += " (limit reached; the reward was " + RewardText(mission) + ")";
  }
  Log(run, RunEventKind::kCompleted, slot, kCompleted + LogKindName(mission) + ", " + what);
}

void LogEnded(GeneratorRun& run, int slot, const MissionRecord& mission, int destroyer) {
  Log(run, RunEventKind::kEnded, slot,
      kEnded + LogKindName(mission) + " for " + RecipientText(run, mission.recipient) +
          ", destroyed by " + (destroyer == 0 ? "someone else" : PlayerText(run, destroyer)));
}

void LogFailed(GeneratorRun& run, int slot, const MissionRecord& mission, int loss) {
  Log(run, RunEventKind::kFailed, slot,
      kFailed + LogKindName(mission) + ", " +
          (mission.recipient == 0
               ? std::string("for everyone, nobody loses")
               : PlayerText(run, mission.recipient) + " loses " + std::to_string(loss) + " exp"));
}

void LogTerminated(GeneratorRun& run, int slot, const MissionRecord& mission,
                   std::string_view why) {
  Log(run, RunEventKind::kTerminated, slot,
      kTerminated + std::string(why) + " (type " + std::to_string(mission.missionType) +
          ", subtype " + std::to_string(mission.missionSubType) + ", recipient " +
          std::to_string(mission.recipient) + ")");
}

void LogCreationSkipped(GeneratorRun& run, int slot, std::string_view why) {
  Log(run, RunEventKind::kCreationSkipped, slot, "creation skipped, " + std::string(why));
}

}  // namespace corvane
