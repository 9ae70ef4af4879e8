// The generator's event lines for the sysop's log: one line for each thing a
// run does to a slot, short and greppable. A line starts with "slot N:", or
// with "run:" when it concerns the run as a whole, and goes as a RunEvent of
// its kind to the platform's event sink. What happens to a mission is first
// a record of the mission history, kept in the run for its history file;
// the log's line is worded from that record, so the two always agree.
#ifndef CORVANE_GENERATOR_RUN_LOG_H_
#define CORVANE_GENERATOR_RUN_LOG_H_

#include <string>
#include <string_view>
#include <vector>

#include "common/mission_file.h"
#include "generator/generator.h"
#include "generator/rewards.h"
#include "generator/run_event.h"
#include "platform/event_sink.h"
#include "platform/clock.h"

namespace corvane {

// The line that opens a run's log, before anything is checked: when, in
// which directory, and whether FORCE and a dry run were asked for.
std::string StartLine(const LocalTime& now, std::string_view directory, bool force, bool dry_run);

// What a run did, counted from the events that were sent.
struct RunOutcomes {
  int created = 0;
  int completed = 0;
  int ended = 0;
  int failed = 0;
  int terminated = 0;
};

// Passes the events' lines on to `next` (the log) and counts in `outcomes`
// the missions created, completed, ended, failed or terminated, by the events'
// kinds. Only what reaches it is counted: a run's events reach the log once
// its changes are made.
class OutcomeCount : public RunEventSink {
 public:
  OutcomeCount(EventSink& next, RunOutcomes& outcomes) : next_(next), outcomes_(outcomes) {}
  void Add(const RunEvent& event) override;

 private:
  EventSink& next_;
  RunOutcomes& outcomes_;
};

// The line that closes every run's log, also one that ended in an error:
// when, what the run did, "nothing written" for a dry run, and the exit
// status.
std::string EndLine(const LocalTime& now, const RunOutcomes& outcomes, bool dry_run,
                    int exit_status);

// The line after the runs of several games: when the last ended, how many
// games there were, the directories of those that ended with an error, and
// the worst exit status of them all.
std::string GamesLine(const LocalTime& now, size_t games, const std::vector<std::string>& failed,
                      int exit_status);

// Each of the following records an event of a mission in run.history and
// logs it.

// A mission just created in `slot`.
void LogCreated(GeneratorRun& run, int slot, const MissionRecord& mission);

// The mission of `slot` completed; `payee` is the player paid, 0 for nobody,
// and `paid` what the reward added to their record: where a limit held part
// of it back, the line says so and gives the reward beside it.
void LogCompleted(GeneratorRun& run, int slot, const MissionRecord& mission, int payee,
                  const Paid& paid);

// The mission of `slot` ended because `destroyer` (0: someone who is no
// active player), not its recipient, destroyed its pilot.
void LogEnded(GeneratorRun& run, int slot, const MissionRecord& mission, int destroyer);

// The mission of `slot` failed: its recipient lost `lost` experience points
// (nobody for a public mission); where the floor of 0 held part of the loss
// back, the line says so and gives the loss beside it.
void LogFailed(GeneratorRun& run, int slot, const MissionRecord& mission, int lost);

// The mission of `slot` terminated, and why.
void LogTerminated(GeneratorRun& run, int slot, const MissionRecord& mission,
                   std::string_view why);

// No mission created in `slot` (0: in this run), and why: logged only, for
// it is no mission's event.
void LogCreationSkipped(GeneratorRun& run, int slot, std::string_view why);

}  // namespace corvane

#endif  // CORVANE_GENERATOR_RUN_LOG_H_
