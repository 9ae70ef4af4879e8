// The event seam: one line for each thing a run did that a sysop may want to
// look up later (a mission created, paid, failed, ...). The lines are code
// page 437 text, like the screen's; where they go is the implementation's
// business.
#ifndef CORVANE_PLATFORM_EVENT_SINK_H_
#define CORVANE_PLATFORM_EVENT_SINK_H_

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class EventSink {
 public:
  virtual ~EventSink() = default;
  // Takes one line, given without its line end.
  virtual void Event(std::string_view line) = 0;
};

// A sink that drops every line.
EventSink& DroppedEvents();

// Keeps the lines until they are sent on: the lines of a run whose changes
// are not made yet.
class HeldEvents : public EventSink {
 public:
  void Event(std::string_view line) override { lines_.emplace_back(line); }
  void SendTo(EventSink& sink) const {
    for (const std::string& line : lines_) sink.Event(line);
  }

 private:
  std::vector<std::string> lines_;
};

}  // namespace corvane

#endif  // CORVANE_PLATFORM_EVENT_SINK_H_
