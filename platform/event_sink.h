// The event seam: one line for each thing a run did that a sysop may want to
// look up later (a mission created, paid, failed, ...). The lines are code
// page 437 text, like the screen's; where they go is the implementation's
// business.
#ifndef CORVANE_PLATFORM_EVENT_SINK_H_
#define CORVANE_PLATFORM_EVENT_SINK_H_

#include <string_view>

namespace corvane {

class EventSink {
 public:
  virtual ~EventSink() = default;
  // Takes one line, given without its line end.
  virtual void Event(std::string_view line) = 0;
};

}  // namespace corvane

#endif  // CORVANE_PLATFORM_EVENT_SINK_H_
