// What corvane-show tells a sysop about a game directory: the parameters and
// the active missions, the last subspace messages and announcement lines,
// the active players, the last completed missions and the hall of fame of
// the mission history. Everything is read with files opened for reading
// only; a file that is missing or short is noted in the report, never
// created or changed.
#ifndef CORVANE_SHOW_REPORT_H_
#define CORVANE_SHOW_REPORT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "common/day_number.h"
#include "common/mission_check.h"
#include "common/mission_file.h"
#include "show/history.h"

namespace corvane {

// How far back from the end of TWSMF.DAT the last completions are looked
// for: this many messages (12 MiB), whatever the file's size.
inline constexpr uint64_t kCompletionSearch = 65536;

struct ShowOptions {
  int messages = 20;       // the last N subspace messages
  int announcements = 20;  // the last N announcement lines
  // A player's number, or a part of a name in any letter case: only the
  // messages to that player.
  std::optional<std::string> player;
  int completions = 10;    // the last N completed missions (bulletin, JSON)
  std::string since{};     // "2026-11-01": the history from that day on; "": all
};

// Texts taken from the game's files are code page 437 bytes as they stand,
// colour codes included.
struct MissionEntry {
  int slot = 0;
  MissionRecord record;
  std::string kind;           // "Ferrengi", "Rescue: Port", ...
  std::string recipientName;  // empty for everyone or an unknown player
  std::optional<int> sector;  // the target sector, for the kinds that have one
  std::string target;         // the pilot's name, or what the sector holds: "300 fighters"
  std::optional<CalendarDate> startDate;  // none when the start day is 0
  std::optional<CalendarDate> lastDate;   // the last day it can complete
  int32_t daysLeft = 0;                   // days after today up to the last day
  bool expired = false;                   // the next run fails it
  RecordVerdict verdict = RecordVerdict::kSound;
  bool paysNobody = false;  // for everyone, but its completion can pay no player
  bool fightersGone = false;  // its sector holds no fighters: the next run completes it
};

struct MessageEntry {
  std::string text;
  int recipient = 0;
  std::string recipientName;
  std::string date;  // as stamped: "mm/dd/yy", the year 12 ahead of the calendar's
  std::string time;
};

struct PlayerEntry {
  int number = 0;
  std::string name;
  int experience = 0;
  int alignment = 0;
  double credits = 0;
};

// A completed mission as its reward lines tell it, or a personal mission
// ended, unpaid, by the line that tells its recipient another destroyed the
// pilot first.
struct CompletionEntry {
  std::string date;
  std::string time;
  int recipient = 0;  // 0: a public mission, paid to its destroyer
  std::string recipientName;
  std::string what;  // the thank-you line (or the line of the end), colour codes included
  int experience = 0;
  int alignment = 0;
  int credits = 0;
  bool ended = false;     // another destroyed the pilot: nothing paid, nothing lost
  std::string pilot;      // ended: the pilot
  std::string destroyer;  // ended: the destroyer's name; empty for someone else
};

struct Report {
  std::string directory;  // the game's directory, UTF-8, as the program names it
  LocalTime now;
  int32_t today = 0;
  std::vector<std::string> notes;  // missing and short files, in plain words
  std::optional<ParameterRecord> parameters;
  std::vector<MissionEntry> missions;
  int playerFilter = -1;  // the player whose messages alone are shown
  std::vector<MessageEntry> messages;
  std::vector<std::string> announcements;  // as the file holds them
  std::vector<PlayerEntry> players;
  std::vector<CompletionEntry> completions;
  HallOfFame hallOfFame;
};

// Reads the directory. Error (kInvalid) when options.player is not the
// number of an active player and the name of no active player holds it, or
// when the names of several hold it (the message lists them; a whole name
// wins over the names that only hold it); other Errors when a file cannot be
// read.
Report BuildReport(FileSystem& files, Clock& clock, const ShowOptions& options);

// The player a --player option names, by the active players of TWDATA.DAT
// (`twdata` nullptr when it is missing): Error (kInvalid) as BuildReport
// says.
int ResolvePlayer(File* twdata, const std::string& player);

// The calendar date of a date stamp "mm/dd/yy", whose year runs 12 ahead of
// the calendar's: the latest such date in a year up to `this_year` + 1.
// Nothing when the text is no such stamp.
std::optional<CalendarDate> StampedDate(std::string_view stamp, int this_year);

// The game's marker of a stamped date, the length byte 8 that stands before
// the date in the header line of an announcement.
constexpr char kDateMarker = '\x08';


// A plain sentence on a verdict; empty for kSound.
std::string VerdictText(RecordVerdict verdict);

}  // namespace corvane

#endif  // CORVANE_SHOW_REPORT_H_
