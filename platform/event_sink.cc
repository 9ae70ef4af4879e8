// The sink for runs whose events nobody reads.
#include "platform/event_sink.h"

namespace corvane {
namespace {

class DropEvents : public EventSink {
 public:
  void Event(std::string_view) override {}
};

}  // namespace

EventSink& DroppedEvents() {
  static DropEvents sink;
  return sink;
}

}  // namespace corvane
