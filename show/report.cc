// Building the report from the game's files, each opened for reading only.
#include "show/report.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/error.h"
#include "common/announcements.h"
#include "common/host_files.h"
#include "common/mission_kinds.h"
#include "common/startup.h"
#include "common/subspace.h"

namespace corvane {
namespace {

// The end of the last field of TWDATA.DAT the programs use: the port table
// entry of sector 255.
const uint64_t kTwDataFieldsEnd = PortTableOffset(255) + 2;

// The lines with which a run pays a completed mission, and the thank-you
// lines before them.
constexpr std::string_view kExperienceLine = "~5For completing this mission, you receive~2";
constexpr std::string_view kAlignmentLine = "~5and your alignment went up by~2";
constexpr std::string_view kCreditsLine = "~5You receive~2";
constexpr std::string_view kThanks = "~EThank you for ";

std::unique_ptr<File> OpenIfPresent(FileSystem& files, std::string_view name,
                                    std::string_view shown, Report& report) {
  if (files.Find(name).empty()) {
    report.notes.push_back(std::string(shown) + " is missing.");
    return nullptr;
  }
  return files.OpenForReading(name);
}

// The number after `prefix` at the start of `text`, if it starts so.
std::optional<int> NumberAfter(std::string_view text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return std::nullopt;
  const std::string rest(text.substr(prefix.size()));
  return static_cast<int>(std::strtol(rest.c_str(), nullptr, 10));
}

std::string PlayerNameOrEmpty(File* twdata, int p) {
  if (twdata == nullptr || p < kFirstPlayer || p > kLastCountedPlayer || !IsActivePlayer(*twdata, p)) {
    return "";
  }
  return ReadPlayerName(*twdata, p);
}

// A name in code page 437 with its letters folded to capitals, so that names
// compare in any letter case, accented letters included.
std::string FoldedName(std::string_view cp437) {
  // Small and capital letters of code page 437 beyond ASCII.
  static constexpr std::pair<uint8_t, uint8_t> kPairs[] = {
      {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F}, {0x87, 0x80},
      {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}};
  std::string folded(cp437);
  for (char& c : folded) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte >= 'a' && byte <= 'z') c = static_cast<char>(byte - 'a' + 'A');
    for (const auto& [small, capital] : kPairs) {
      if (byte == small) c = static_cast<char>(capital);
    }
  }
  return folded;
}

}  // namespace

int ResolvePlayer(File* twdata, const std::string& player) {
  auto active = [twdata](long p) {
    return twdata != nullptr && p >= kFirstPlayer && p <= kLastCountedPlayer &&
           IsActivePlayer(*twdata, static_cast<int>(p));
  };
  if (!player.empty() && std::all_of(player.begin(), player.end(),
                                     [](char c) { return c >= '0' && c <= '9'; })) {
    const long p = player.size() > 4 ? 0 : std::strtol(player.c_str(), nullptr, 10);
    if (!active(p)) {
      throw Error(ErrorKind::kInvalid, "--player: " + player + " is no active player's number");
    }
    return static_cast<int>(p);
  }
  const std::string wanted = FoldedName(Utf8ToCp437(player));
  std::vector<int> whole, holding;
  for (int p = kFirstPlayer; p <= kLastCountedPlayer; ++p) {
    if (!active(p)) continue;
    const std::string name = FoldedName(ReadPlayerName(*twdata, p));
    if (name == wanted) whole.push_back(p);
    if (name.find(wanted) != std::string::npos) holding.push_back(p);
  }
  const std::vector<int>& found = whole.empty() ? holding : whole;
  if (found.size() == 1) return found.front();
  if (found.empty()) {
    throw Error(ErrorKind::kInvalid,
                "--player: no active player's name holds \"" + player + "\"");
  }
  std::string list;
  for (int p : found) {
    list += "\n  #" + std::to_string(p) + " " + Cp437ToUtf8(ReadPlayerName(*twdata, p));
  }
  throw Error(ErrorKind::kInvalid, "--player: \"" + player + "\" fits " +
                                       std::to_string(found.size()) +
                                       " players; give one's number:" + list);
}

namespace {

void ReadMissions(FileSystem& files, File* twdata, Report& report) {
  std::unique_ptr<File> missions = OpenIfPresent(files, kMissionsFileName, "MISSIONS.DAT", report);
  if (!missions) return;
  const uint64_t size = missions->Size();
  if (size != kMissionFileSize) {
    report.notes.push_back("MISSIONS.DAT is " + std::to_string(size) +
                           " bytes long, not 3060: the next run makes it anew, without missions.");
    return;
  }
  report.parameters = ReadParameterRecord(*missions);
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    const MissionRecord record = ReadMissionRecord(*missions, slot);
    if (record.missionType == kInactive) continue;
    MissionEntry entry;
    entry.slot = slot;
    entry.record = record;
    entry.kind = ReportKindName(record);
    entry.recipientName = PlayerNameOrEmpty(twdata, record.recipient);
    const int s = TargetSector(record);
    std::optional<int> fighters;  // the sector's, read once
    if (KindOf(record).target == TargetForm::kPilot) {
      entry.target = TargetName(record);
    } else {
      entry.sector = s;
      if (twdata != nullptr) {
        fighters = ReadSectorFighters(*twdata, s);
        entry.target =
            *fighters == 0 ? "no fighters left" : std::to_string(*fighters) + " fighters";
        if (KindOf(record).block == HostBlock::kPlanet &&
            ReadPlanetSector(*twdata) == s) {
          entry.target += ", the planet " + ReadPlanetName(*twdata);
        }
      }
    }
    if (record.startDay != 0) {
      const int64_t last = int64_t{record.startDay} + record.missionLength;
      entry.startDate = DateOfDayNumber(record.startDay);
      entry.lastDate = DateOfDayNumber(static_cast<int32_t>(std::clamp<int64_t>(last, INT32_MIN, INT32_MAX)));
      entry.daysLeft = static_cast<int32_t>(std::clamp<int64_t>(last - report.today, INT32_MIN, INT32_MAX));
    }
    entry.expired = MissionExpired(record, report.today);
    const bool active = twdata != nullptr && IsActivePlayer(*twdata, record.recipient);
    entry.verdict = CheckMissionRecord(record, entry.expired, active);
    entry.paysNobody = !CompletionPaysAPlayer(record);
    entry.fightersGone = twdata != nullptr && !entry.expired &&
                         KindOf(record).completion == Completion::kFightersGone &&
                         (entry.verdict == RecordVerdict::kSound ||
                          entry.verdict == RecordVerdict::kNoFailureTexts) &&
                         fighters == 0;
    report.missions.push_back(entry);
  }
}

// How many messages one read takes from TWSMF.DAT: 512 records, 93 KiB.
constexpr uint64_t kMessagesPerRead = 512;

// The completions found reading TWSMF.DAT from its end, as the reward lines
// a run sends tell them: the thank-you line, then the experience line, then
// the alignment and credits lines to the same recipient, one after another.
// Each record is taken newest first; a completion is complete once the
// thank-you line that belongs to it is found further back.
class CompletionsFromTheEnd {
 public:
  explicit CompletionsFromTheEnd(size_t wanted) : wanted_(wanted) {}

  // Takes the message before (older than) the last one read.
  void Read(const SubspaceMessage& message) {
    const int r = message.recipient;
    const bool thanks = message.text.starts_with(kThanks);
    const std::optional<int> experience = NumberAfter(message.text, kExperienceLine);
    for (Pending& p : pending_) {
      // The last thank-you line to anyone before a completion; and the last
      // to its recipient since that recipient's completion before it.
      if (thanks && !p.anyone) p.anyone = message.text;
      if (!p.ownClosed && r == found_[p.index].recipient) {
        if (thanks) p.own = message.text;
        if (thanks || experience) p.ownClosed = true;
      }
    }
    std::erase_if(pending_, [this](const Pending& p) { return Settle(p, false); });

    CompletionEntry ended;
    if (ReadDestroyedFirstLine(message.text, ended.destroyer, ended.pilot)) {
      ended.date = message.date;
      ended.time = message.time;
      ended.recipient = r;
      ended.what = message.text;
      ended.ended = true;
      Add(std::move(ended));
      rewards_.reset();
    } else if (experience) {
      CompletionEntry paid{message.date, message.time, r, "", "", *experience, 0, 0, false, "", ""};
      if (rewards_ && rewards_->recipient == r) {
        paid.alignment = rewards_->alignment.value_or(0);
        paid.credits = rewards_->credits.value_or(0);
      }
      rewards_.reset();
      if (Add(std::move(paid))) pending_.push_back({found_.size() - 1});
    } else if (const std::optional<int> alignment = NumberAfter(message.text, kAlignmentLine),
               credits = NumberAfter(message.text, kCreditsLine);
               alignment || credits) {
      if (!rewards_ || rewards_->recipient != r) rewards_ = Rewards{r};
      // Of two, the later one counts, and that one was taken first.
      if (!rewards_->alignment) rewards_->alignment = alignment;
      if (!rewards_->credits) rewards_->credits = credits;
    } else {
      rewards_.reset();
    }
  }

  // True when no record further back can change what was found.
  bool Done() const { return found_.size() >= wanted_ && pending_.empty(); }

  // The completions found, oldest first; those still waiting for their
  // thank-you line get the one found so far.
  std::vector<CompletionEntry> Found() {
    for (const Pending& p : pending_) Settle(p, true);
    pending_.clear();
    return std::vector<CompletionEntry>(found_.rbegin(), found_.rend());
  }

 private:
  // A completion whose thank-you line is still looked for.
  struct Pending {
    size_t index;                            // into found_
    std::optional<std::string> own = {};     // the last to its recipient, as far as read
    bool ownClosed = false;                  // no earlier one can be its own
    std::optional<std::string> anyone = {};  // the last to anyone, as far as read
  };
  // The alignment and credits lines after an experience line.
  struct Rewards {
    int recipient;
    std::optional<int> alignment = {};
    std::optional<int> credits = {};
  };

  bool Add(CompletionEntry entry) {
    if (found_.size() >= wanted_) return false;
    found_.push_back(std::move(entry));
    return true;
  }

  // Gives a completion its thank-you line once it is known, or at the end
  // (`last`) the best found; true when it was given.
  bool Settle(const Pending& p, bool last) {
    const std::optional<std::string>& line = p.own ? p.own : p.anyone;
    if (!last && !p.own && !(p.ownClosed && p.anyone)) return false;
    found_[p.index].what = line.value_or("");
    return true;
  }

  size_t wanted_;
  std::vector<CompletionEntry> found_;  // newest first
  std::vector<Pending> pending_;
  std::optional<Rewards> rewards_;  // of the records taken just before
};

// The last messages and completions, read from the end of TWSMF.DAT in
// blocks, as the game appends whole records: the report costs what its
// messages cost, whatever the file's size. The messages are looked for back
// to the start of the file (a player's may lie far back), the completions
// among the last kCompletionSearch messages.
void ReadMessages(FileSystem& files, File* twdata, const ShowOptions& options, Report& report) {
  std::unique_ptr<File> messages = OpenIfPresent(files, kMessagesFileName, "TWSMF.DAT", report);
  if (!messages) return;
  const uint64_t size = messages->Size();
  const uint64_t count = size / message_field::kSize;
  if (size % message_field::kSize != 0) {
    report.notes.push_back("TWSMF.DAT ends in a part of a message, " +
                           std::to_string(size % message_field::kSize) + " bytes, not shown.");
  }
  const size_t wanted = static_cast<size_t>(std::max(options.messages, 0));
  std::deque<MessageEntry> last;  // oldest first
  CompletionsFromTheEnd completions(static_cast<size_t>(std::max(options.completions, 0)));
  std::vector<uint8_t> block;
  uint64_t read = 0;  // messages read, from the end
  bool cut = false;
  while (!cut && read < count &&
         (last.size() < wanted || (!completions.Done() && read < kCompletionSearch))) {
    uint64_t n = std::min(kMessagesPerRead, count - read);
    const uint64_t first = count - read - n;
    block.resize(n * message_field::kSize);
    const size_t got = messages->Read(first * message_field::kSize, block);
    if (got < block.size()) {
      // The game shortened the file: what it still holds of the block is
      // shown, and nothing before it.
      cut = true;
      n = got / message_field::kSize;
    }
    for (uint64_t i = n; i-- > 0;) {
      MessageBytes bytes;
      std::copy_n(block.begin() + static_cast<long>(i * message_field::kSize), bytes.size(),
                  bytes.begin());
      const SubspaceMessage message = DecodeSubspaceMessage(bytes);
      if (read + (n - i) <= kCompletionSearch) completions.Read(message);
      if (last.size() < wanted &&
          (report.playerFilter < 0 || message.recipient == report.playerFilter)) {
        last.push_front({message.text, message.recipient, "", message.date, message.time});
      }
    }
    read += n;
  }
  if (cut) {
    report.notes.push_back("TWSMF.DAT became shorter while it was read: " + std::to_string(read) +
                           " messages read, the rest not shown.");
  }
  for (MessageEntry& m : last) m.recipientName = PlayerNameOrEmpty(twdata, m.recipient);
  report.messages.assign(last.begin(), last.end());
  report.completions = completions.Found();
  for (CompletionEntry& c : report.completions) {
    c.recipientName = PlayerNameOrEmpty(twdata, c.recipient);
  }
}

}  // namespace

std::string VerdictText(RecordVerdict verdict) {
  switch (verdict) {
    case RecordVerdict::kSound:
      return "";
    case RecordVerdict::kInvalidData:
      return "invalid data: the next run terminates it";
    case RecordVerdict::kChosenPlayerMissing:
      return "the recipient is not an active player: the next run terminates it";
    case RecordVerdict::kNeverCompletes:
      return "can never be completed; fails when its time is up";
    case RecordVerdict::kNoFailureTexts:
      return "terminated as invalid data when its time is up";
    case RecordVerdict::kNeverCompletesNoFailureTexts:
      return "can never be completed; terminated as invalid data when its time is up";
  }
  return "";
}

std::optional<CalendarDate> StampedDate(std::string_view stamp, int this_year) {
  auto digits = [stamp](size_t at) {
    const char a = stamp[at], b = stamp[at + 1];
    return (a >= '0' && a <= '9' && b >= '0' && b <= '9') ? (a - '0') * 10 + (b - '0') : -1;
  };
  if (stamp.size() != 8 || stamp[2] != '/' || stamp[5] != '/') return std::nullopt;
  const int month = digits(0), day = digits(3), stamped_year = digits(6);
  if (month < 1 || month > 12 || day < 1 || day > 31 || stamped_year < 0) return std::nullopt;
  // The calendar year ends in the stamped digits less 12.
  const int latest = this_year + 1;
  const int ending = ((stamped_year - 12) % 100 + 100) % 100;
  const int year = latest - ((latest % 100 - ending) % 100 + 100) % 100;
  return CalendarDate{year, month, day};
}

Report BuildReport(FileSystem& files, Clock& clock, const ShowOptions& options) {
  Report report;
  report.now = clock.Now();
  report.today = DayNumber(DateText(report.now));
  std::unique_ptr<File> twdata = OpenIfPresent(files, kTwDataFileName, "TWDATA.DAT", report);
  if (twdata && twdata->Size() < kTwDataFieldsEnd) {
    report.notes.push_back("TWDATA.DAT is " + std::to_string(twdata->Size()) +
                           " bytes long, shorter than the game's fields: what is missing reads as 0.");
  }
  if (options.player) report.playerFilter = ResolvePlayer(twdata.get(), *options.player);

  ReadMissions(files, twdata.get(), report);
  ReadMessages(files, twdata.get(), options, report);
  if (files.Find(kAnnouncementFileName).empty()) {
    report.notes.push_back("TWOPENG.DAT is missing.");
  } else {
    bool cut = false;
    report.announcements = LastAnnouncementLines(files, static_cast<size_t>(options.announcements),
                                                 1 << 16, kLongestShownAnnouncement, &cut);
    if (cut) {
      report.notes.push_back("TWOPENG.DAT has a line longer than " +
                             std::to_string(kLongestShownAnnouncement) +
                             " bytes: only its end is shown, and no line before it.");
    }
  }
  report.hallOfFame = BuildHallOfFame(files, options.since, report.notes);
  for (int p = kFirstPlayer; twdata && p <= kLastCountedPlayer; ++p) {
    if (!IsActivePlayer(*twdata, p)) continue;
    report.players.push_back({p, ReadPlayerName(*twdata, p), ReadPlayerExperience(*twdata, p),
                              ReadPlayerAlignment(*twdata, p),
                              DecodeReal48(ReadPlayerCredits(*twdata, p))});
  }
  return report;
}

}  // namespace corvane
