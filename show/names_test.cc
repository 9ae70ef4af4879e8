// The journal's callback and the report's record have names of their own: a
// file that includes both headers compiles (this one), and each name means
// what its header says.
#include <functional>
#include <string>
#include <type_traits>

#include "common/journal.h"
#include "show/report.h"

namespace corvane {
namespace {

static_assert(std::is_same_v<NoteSink, std::function<void(const std::string&)>>);
static_assert(std::is_class_v<Report> && !std::is_invocable_v<Report, const std::string&>);

}  // namespace
}  // namespace corvane
