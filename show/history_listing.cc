// The listing of the mission history.
#include "show/history_listing.h"

#include <string>
#include <vector>

#include "platform/console.h"

namespace corvane {
namespace {

// Gathers what is written and hands it on in pieces of about this size.
constexpr size_t kPiece = 64 << 10;

}  // namespace

// Text goes into `pending` and reaches `out` only once it holds at least kPiece bytes (64 KiB), so
// `out` sees a few large pieces rather than one call per record; the call after both branches
// hands on whatever is left.
void WriteHistoryListing(FileSystem& files, const HistoryFilter& filter, bool json,
                         const TextStyle& style,
                         const std::function<void(std::string_view)>& out) {
  std::string pending;
  // One text larger than kPiece is not split: it goes out whole with what was pending before it.
  const auto write = [&](const std::string& text) {
    pending += text;
    if (pending.size() >= kPiece) {
      out(pending);
      pending.clear();
    }
  };
  size_t listed = 0;
  std::vector<std::string> notes;
  if (json) {
    write("{\n  \"history\": [");
    notes = ReadHistory(files, filter, [&](const HistoryRecord& r) {
      // The first record opens on a new line after "[" and each later one starts with ",", so no
      // comma trails the last record; `listed` also tells the closing step below whether any
      // record came.
      write((listed++ == 0 ? "\n    " : ",\n    ") + HistoryRecordJson(r));
    });
    // With no record the array closes on the same line, as "[]"; the notes always follow as a JSON
    // array, which is empty when there are none.
    write((listed == 0 ? "]" : "\n  ]") + std::string(",\n  \"notes\": ") +
          nlohmann::json(notes).dump() + "\n}\n");
  } else {
    std::string heading = "Mission history, newest first";
    if (filter.player >= 0) heading += ", of #" + std::to_string(filter.player);
    if (!filter.since.empty()) heading += ", from " + filter.since;
    write(RenderLines({{{kYellow, heading}}}, style));
    notes = ReadHistory(files, filter, [&](const HistoryRecord& r) {
      ++listed;
      write(RenderLines({HistoryLine(r)}, style));
    });
    std::vector<StyledLine> end;
    // "none" appears only when no record passed the filter, and the notes are listed after it
    // either way.
    if (listed == 0) end.push_back({{kLightGrey, "  none"}});
    for (const std::string& note : notes) end.push_back({{kLightRed, "Note: " + note}});
    write(RenderLines(end, style));
  }
  // This final call is always made, and its piece can be empty when the last write had just handed
  // everything on.
  out(pending);
}

}  // namespace corvane
