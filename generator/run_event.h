// The events of a generator run: one for each thing the run did that the
// sysop's log tells, typed by what it was, so that the run's end line counts
// them by kind and a reader can pick them out without reading their text.
#ifndef CORVANE_GENERATOR_RUN_EVENT_H_
#define CORVANE_GENERATOR_RUN_EVENT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "common/journal.h"

namespace corvane {

enum class RunEventKind : uint8_t {
  kRun,              // of the run as a whole: its start and end lines
  kCreated,          // a mission created
  kCompleted,        // a mission completed and paid
  kEnded,            // a mission ended without payment or loss: another
                     // destroyed its target
  kFailed,           // a mission failed
  kTerminated,       // a mission terminated as not evaluable
  kCreationSkipped,  // no mission created, and why
};

struct RunEvent {
  RunEventKind kind = RunEventKind::kRun;
  int slot = 0;      // the mission slot, 0 for the run as a whole
  std::string line;  // the log's line: "slot 3: created ...", "run: ..."
};

// Where a run's events go.
class RunEventSink {
 public:
  virtual ~RunEventSink() = default;
  virtual void Add(const RunEvent& event) = 0;
};

// A sink that drops every event: for runs whose log nobody reads.
inline RunEventSink& DroppedRunEvents() {
  static class : public RunEventSink {
    void Add(const RunEvent&) override {}
  } dropped;
  return dropped;
}

// Keeps the events until they are sent on: those of a run whose changes are
// not made yet.
class HeldEvents : public RunEventSink {
 public:
  void Add(const RunEvent& event) override { events_.push_back(event); }
  void SendTo(RunEventSink& sink) const {
    for (const RunEvent& event : events_) sink.Add(event);
  }
  const std::vector<RunEvent>& events() const { return events_; }

 private:
  std::vector<RunEvent> events_;
};

// The events as the journal keeps them, so that a start that finishes a
// stopped run logs them and counts them by their kinds; and back.
std::vector<JournalEvent> ToJournalEvents(const HeldEvents& held);
RunEvent FromJournalEvent(const JournalEvent& event);

}  // namespace corvane

#endif  // CORVANE_GENERATOR_RUN_EVENT_H_
