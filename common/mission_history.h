// The history of the missions, Missions.Hst beside the mission file: one
// line for each mission created, completed, ended, failed or terminated,
// appended by the generator in the same commit as the run's other changes,
// and never rewritten. It is CSV (RFC 4180: a header line naming the
// columns, fields quoted where they must be, CR LF line ends) in UTF-8, so
// that a sysop's spreadsheet or script reads it as it stands.
#ifndef CORVANE_COMMON_MISSION_HISTORY_H_
#define CORVANE_COMMON_MISSION_HISTORY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace corvane {

// The name a missing history is created under.
inline constexpr char kHistoryFileName[] = "Missions.Hst";

// The first line of a history, naming its columns in order.
inline constexpr char kHistoryHeader[] =
    "time,slot,event,kind,sector,pilot,recipient,recipient_name,player,player_name,"
    "experience,alignment,credits,days,reward_experience,reward_alignment,reward_credits,"
    "detail";

enum class HistoryEvent : uint8_t { kCreated, kCompleted, kEnded, kFailed, kTerminated };

// "created", "completed", "ended", "failed", "terminated".
const char* HistoryEventName(HistoryEvent event);

// Whether `text` has the shape of `shape`, where each 'd' stands for a
// digit and any other character for itself: "dddd-dd-dd" for a date.
bool HasDigitShape(std::string_view text, std::string_view shape);

// One line of the history. Texts are code page 437, as the game's files
// hold them; in the file they are UTF-8, without the game's colour codes,
// and a control byte stands there as "?".
struct HistoryRecord {
  std::string time;  // local, as DateTimeText writes it: "2026-12-12 04:10:00"
  int slot = 0;
  HistoryEvent event = HistoryEvent::kCreated;
  std::string kind;           // the log's name of the kind: "Ferrengi", "Port rescue"
  std::optional<int> sector;  // the target sector, for the kinds that have one
  std::string pilot;          // the target pilot's name, for the others
  int recipient = 0;          // 0: everyone
  std::string recipientName;
  // The player whose record the event changed: paid for a completion,
  // penalised for a failure; none for nobody. The amounts are what was
  // actually added to that record (negative for a loss), limits included.
  std::optional<int> player;
  std::string playerName;
  int experience = 0;
  int alignment = 0;
  int64_t credits = 0;
  // The mission as its record held it: its length in days and its rewards.
  int days = 0;
  int rewardExperience = 0;
  int rewardAlignment = 0;
  int64_t rewardCredits = 0;
  // "destroyed by player 2 Zyra", "limit reached", a termination's reason.
  std::string detail;

  bool operator==(const HistoryRecord&) const = default;
};

// The line of a record, without its line end.
std::string EncodeHistoryLine(const HistoryRecord& record);

// The record of a line (without its line end); nothing when the line is
// not one (the header line is not).
std::optional<HistoryRecord> DecodeHistoryLine(std::string_view line);

// Whether a line (without its line end) is the header line.
bool IsHistoryHeader(std::string_view line);

// Appends the records' lines to the history in `files`, creating it when
// it is missing, the header line first when the file is empty. Reads
// nothing of the file but its length, and reads past its end, so that a
// copy-on-write view keeps the length it saw. Where the file's last line
// has no line end (it was cut short), the journal's commit puts one before
// the new lines: readers skip the line cut short. Does nothing for no
// records. Throws Error when the file cannot be opened (a symbolic link,
// not a regular file) or written.
void AppendHistory(FileSystem& files, const std::vector<HistoryRecord>& records);

}  // namespace corvane

#endif  // CORVANE_COMMON_MISSION_HISTORY_H_
