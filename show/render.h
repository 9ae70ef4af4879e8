// The report as a sysop reads it, as a bulletin for the players, and as
// JSON for scripts.
#ifndef CORVANE_SHOW_RENDER_H_
#define CORVANE_SHOW_RENDER_H_

#include <string>
#include <string_view>
#include <vector>

#include "show/report.h"

namespace corvane {

struct TextStyle {
  bool colors = false;  // ANSI colours, the game's colour codes among them
  bool cp437 = false;   // code page 437 bytes instead of UTF-8
};

// The report as lines ended by LF. Without colours the game's colour codes
// are removed. In code page 437 a byte below 0x20 (or 0x7F) taken from the
// game's files is sent as 0xFE, so that none acts as a control. The players are
// listed when `players` is set.
std::string RenderText(const Report& report, const TextStyle& style, bool players);

// The bulletin for the players: code page 437 with ANSI colours and CR LF
// line ends. The open public missions with their targets, rewards and days
// left, how many personal missions are under way, the last completions with
// who was paid, and the hall of fame under a dated heading. It names no
// personal mission's recipient.
std::string RenderBulletin(const Report& report);

// The bulletin's plain twin, for callers without ANSI: the same lines in
// code page 437 without an escape sequence, the game's colour codes removed;
// nothing but printable characters and CR LF.
std::string RenderPlainBulletin(const Report& report);

// Lines of a section of another file, as RenderText sends its own.
std::string RenderLines(const std::vector<StyledLine>& lines, const TextStyle& style);

// The whole report as JSON, indented by two and ended by LF; texts in UTF-8:
// each game text once as it stands ("coded") and once without colour codes
// ("text").
std::string ReportJson(const Report& report);

// The reports of several games as one JSON array of ReportJson's objects.
std::string ReportsJson(const std::vector<Report>& reports);

// A text (UTF-8, a byte that is not replaced) as a JSON string, quoted.
std::string JsonString(std::string_view text);

}  // namespace corvane

#endif  // CORVANE_SHOW_RENDER_H_
