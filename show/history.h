// The mission history as corvane-show reads it: its lines newest first, for
// the listing, and the hall of fame built from them for the report, the
// JSON and the bulletin. The file is read backwards in blocks, each byte
// once, and the memory used stays bounded whatever its size. A missing
// file, and a line that cannot be read (skipped and counted), are notes,
// never errors.
#ifndef CORVANE_SHOW_HISTORY_H_
#define CORVANE_SHOW_HISTORY_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/mission_history.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace corvane {

// A line of the history longer than this is none the generator writes.
inline constexpr size_t kLongestHistoryLine = 4096;

// Which lines a reading takes.
struct HistoryFilter {
  int player = -1;    // only those whose recipient or player it is; -1: all
  std::string since{};  // "2026-11-01": only those of that day or later; "": all
};

// Whether `text` is a date as --since takes it, "2026-11-01".
bool IsHistoryDate(std::string_view text);

// Gives `take` each record of the history in `files` that passes the
// filter, newest first (the file's last line first); the header line is
// passed over. Returns the notes for the sysop: the file missing, lines
// that could not be read. Error when the file cannot be opened or read.
std::vector<std::string> ReadHistory(FileSystem& files, const HistoryFilter& filter,
                                     const std::function<void(const HistoryRecord&)>& take);

// How many entries each list of the hall of fame holds, and how many
// players it counts at most (the ones with the latest wins).
inline constexpr size_t kHallOfFameSize = 5;
inline constexpr size_t kMostFamePlayers = 1000;

// A player of the hall of fame: a number and a name together, as the
// history gives them when the player was paid. A number the game gave a new
// player, or a name changed, makes another entry.
struct FamePlayer {
  int number = 0;
  std::string name;  // code page 437
  int completed = 0;     // missions completed and paid
  int64_t credits = 0;   // credits won from them
  uint64_t latestWin = 0;  // lines from the file's end to the latest of them
};

// Only missions completed and paid to a player count. Ties are broken in
// this order: the list's other figure (credits for the most completed,
// completions for the most credits), then whoever got there first (the
// earlier latest win), then the lower player number, then the name. Of
// equal rewards the earlier comes first; the latest winners go by their
// place in the file, the last line first.
struct HallOfFame {
  std::string since;  // the filter's, "" for the whole history
  std::vector<FamePlayer> mostCompleted;
  std::vector<FamePlayer> mostCredits;
  std::vector<HistoryRecord> largestRewards;  // by credits added
  std::vector<HistoryRecord> latestWinners;
};

// The hall of fame of the history in `files`, of the lines from `since`
// on ("" for all); its notes (a missing file, lines that could not be
// read, more players than it counts) go into `notes`.
HallOfFame BuildHallOfFame(FileSystem& files, const std::string& since,
                           std::vector<std::string>& notes);

// A line as the sections of this file put it together for the renderer:
// pieces of code page 437 text, each in a colour of the console's palette.
struct StyledPiece {
  int color;
  std::string text;
};
using StyledLine = std::vector<StyledPiece>;

// "Hall of fame on 2026-12-12", or "Hall of fame from 2026-11-01 to
// 2026-12-12".
std::string HallOfFameTitle(const HallOfFame& fame, const LocalTime& now);

// The hall of fame's four lists under their headings, within 80 columns.
std::vector<StyledLine> HallOfFameLines(const HallOfFame& fame);

// One line of the history's listing.
StyledLine HistoryLine(const HistoryRecord& record);

// As JSON, texts in UTF-8: a record as one object on one line, by the names
// of its columns in camel case, empty fields null; the hall of fame by its
// lists, their records so.
std::string HistoryRecordJson(const HistoryRecord& record);
nlohmann::json HallOfFameJson(const HallOfFame& fame);

}  // namespace corvane

#endif  // CORVANE_SHOW_HISTORY_H_
