// Reading the mission history, the hall of fame, and their lines.
#include "show/history.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

#include "common/backward_lines.h"
#include "platform/console.h"
#include "platform/cp437.h"

namespace corvane {
namespace {

// The size of each block BackwardLines reads, 64 KiB.
constexpr size_t kBlockSize = 64 << 10;

// Colours of the history's lines.
constexpr int kLabel = kLightCyan;
constexpr int kName = kYellow;
constexpr int kFigure = kLightGrey;

// A record passes when the filter's player is either its recipient or its payee.
bool Passes(const HistoryFilter& filter, const HistoryRecord& r) {
  if (filter.player >= 0 && r.recipient != filter.player && r.player != filter.player) {
    return false;
  }
  // Only the first since.size() characters of the time are compared. A time of "2026-11-01 08:00"
  // equals "2026-11-01" and passes. The fixed-width digits make text order match date order.
  return filter.since.empty() || r.time.compare(0, filter.since.size(), filter.since) >= 0;
}

// Only exactly 1 takes the singular: "1 credit", "0 credits".
std::string Plural(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "Zyra (#2)".
std::string PlayerName(int number, const std::string& name) {
  // With an empty name this gives "(#2)".
  return name + (name.empty() ? "" : " ") + "(#" + std::to_string(number) + ")";
}

// "#2 Zyra", "everyone".
std::string Recipient(int number, const std::string& name) {
  if (number == 0) return "everyone";
  return "#" + std::to_string(number) + (name.empty() ? "" : " " + name);
}

std::string Amounts(int64_t experience, int64_t alignment, int64_t credits) {
  return std::to_string(experience) + " experience, " + std::to_string(alignment) +
         " alignment, " + std::to_string(credits) + " credits";
}

// "Ferrengi Vuji Faevvus", "Fighters in sector 42".
std::string Mission(const HistoryRecord& r) {
  // A sector takes precedence over the pilot.
  if (r.sector) return r.kind + " in sector " + std::to_string(*r.sector);
  return r.kind + (r.pilot.empty() ? "" : " " + r.pilot);
}

// What orders the players of a list: more of `first`, then more of
// `second`, then as HallOfFame says (an earlier latest win lies further from
// the file's end).
auto RankKey(const FamePlayer& p, int64_t first, int64_t second) {
  // Tuples compare ascending, so negating the first two figures puts larger ones first. The
  // bitwise ~ reverses the unsigned latestWin, so a larger distance from the end ranks first.
  // std::cref makes make_tuple hold a reference to the name instead of a copy.
  return std::make_tuple(-first, -second, ~p.latestWin, p.number, std::cref(p.name));
}

// Counts the hall of fame from the history's records, the newest first.
class FameCount {
 public:
  explicit FameCount(std::string since) { fame_.since = std::move(since); }

  void Add(const HistoryRecord& r) {
    // Every record read is numbered, wins or not, counting from the newest, so a larger order
    // means further from the file's end.
    const uint64_t order = order_++;
    if (r.event != HistoryEvent::kCompleted || !r.player) return;
    // Records arrive newest first, so the first five wins are the latest winners.
    if (fame_.latestWinners.size() < kHallOfFameSize) fame_.latestWinners.push_back(r);
    largest_.push_back({r, order});
    // Of equal credits the earlier, further from the end, first.
    std::stable_sort(largest_.begin(), largest_.end(), [](const auto& a, const auto& b) {
      return std::make_pair(-a.first.credits, ~a.second) < std::make_pair(-b.first.credits, ~b.second);
    });
    // The smallest reward falls out, keeping kHallOfFameSize entries.
    if (largest_.size() > kHallOfFameSize) largest_.pop_back();

    // The number and the name together form the key, so a renamed player counts separately.
    const auto key = std::make_pair(*r.player, r.playerName);
    auto it = players_.find(key);
    if (it == players_.end()) {
      // Once kMostFamePlayers players are counted, a new player is skipped, but those already
      // counted keep adding wins. Because reading goes newest first, the counted players are those
      // who won last.
      if (players_.size() == kMostFamePlayers) {
        capped_ = true;
        return;
      }
      // A player is first seen at their newest win, so latestWin is set here once.
      it = players_.emplace(key, FamePlayer{*r.player, r.playerName, 0, 0, order}).first;
    }
    ++it->second.completed;
    it->second.credits += r.credits;
  }

  bool capped() const { return capped_; }

  HallOfFame Result() {
    std::vector<FamePlayer> all;
    for (auto& [key, player] : players_) all.push_back(player);
    fame_.mostCompleted = Top(all, [](const FamePlayer& a, const FamePlayer& b) {
      return RankKey(a, a.completed, a.credits) < RankKey(b, b.completed, b.credits);
    });
    fame_.mostCredits = Top(all, [](const FamePlayer& a, const FamePlayer& b) {
      return RankKey(a, a.credits, a.completed) < RankKey(b, b.credits, b.completed);
    });
    for (const auto& [record, order] : largest_) fame_.largestRewards.push_back(record);
    return fame_;
  }

 private:
  template <class Before>
  static std::vector<FamePlayer> Top(std::vector<FamePlayer> all, Before before) {
    // n is at most kHallOfFameSize, and partial_sort orders only those first n entries.
    const size_t n = std::min(all.size(), kHallOfFameSize);
    std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n), all.end(), before);
    all.resize(n);
    return all;
  }

  HallOfFame fame_;
  uint64_t order_ = 0;  // lines taken so far
  std::map<std::pair<int, std::string>, FamePlayer> players_;
  std::vector<std::pair<HistoryRecord, uint64_t>> largest_;
  bool capped_ = false;
};

StyledLine Heading(const std::string& text) { return {{kLabel, "  " + text}}; }

// The players of a list, ranked, their names in one column.
std::vector<StyledLine> PlayerLines(const std::vector<FamePlayer>& players, bool by_credits) {
  std::vector<StyledLine> lines;
  size_t width = 0;
  // The width is that of the longest "Name (#n)", so the figures after the names line up.
  for (const FamePlayer& p : players) width = std::max(width, PlayerName(p.number, p.name).size());
  int rank = 0;
  for (const FamePlayer& p : players) {
    std::string name = PlayerName(p.number, p.name);
    name.resize(width, ' ');
    const std::string figures =
        by_credits ? Plural(p.credits, "credit", "credits") + " from " +
                         Plural(p.completed, "mission", "missions")
                   : Plural(p.completed, "mission", "missions") + ", " +
                         Plural(p.credits, "credit", "credits");
    lines.push_back({{kFigure, "    " + std::to_string(++rank) + ". "},
                     {kName, name},
                     {kFigure, "  " + figures}});
  }
  return lines;
}

}  // namespace

bool IsHistoryDate(std::string_view text) {
  if (!HasDigitShape(text, "dddd-dd-dd")) return false;
  // Only the ranges are checked: month 1 to 12 and day 1 to 31. So "2026-13-01" and "2026-11-00"
  // fail.
  const int month = (text[5] - '0') * 10 + (text[6] - '0');
  const int day = (text[8] - '0') * 10 + (text[9] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

std::vector<std::string> ReadHistory(FileSystem& files, const HistoryFilter& filter,
                                     const std::function<void(const HistoryRecord&)>& take) {
  // A missing file is a note for the sysop, not an error.
  if (files.Find(kHistoryFileName).empty()) {
    return {"MISSIONS.HST is missing: no run has recorded a mission yet."};
  }
  const std::unique_ptr<File> file = files.OpenForReading(kHistoryFileName);
  BackwardLines reader(*file, kBlockSize, kLongestHistoryLine);
  uint64_t skipped = 0;
  bool cut = false;
  while (std::optional<std::string> line = reader.Previous(cut)) {
    // A line that BackwardLines cut for exceeding kLongestHistoryLine is counted as unreadable and
    // is not decoded.
    if (cut) {
      ++skipped;
      continue;
    }
    // Empty lines and the header are passed over without being counted.
    if (line->empty() || IsHistoryHeader(*line)) continue;
    const std::optional<HistoryRecord> record = DecodeHistoryLine(*line);
    if (!record) {
      ++skipped;
    } else if (Passes(filter, *record)) {
      take(*record);
    }
  }
  file->Close();
  // No note is given when every line was read.
  if (skipped == 0) return {};
  // Three bad lines give "MISSIONS.HST has 3 lines that could not be read; they were skipped."
  return {"MISSIONS.HST has " + Plural(static_cast<int64_t>(skipped), "line", "lines") +
          " that could not be read; " + (skipped == 1 ? "it was" : "they were") + " skipped."};
}

HallOfFame BuildHallOfFame(FileSystem& files, const std::string& since,
                           std::vector<std::string>& notes) {
  FameCount count(since);
  // Only since is set, so the player filter stays at -1 and every player counts.
  for (std::string& note :
       ReadHistory(files, {.since = since}, [&count](const HistoryRecord& r) { count.Add(r); })) {
    notes.push_back(std::move(note));
  }
  if (count.capped()) {
    notes.push_back("MISSIONS.HST names more than " + std::to_string(kMostFamePlayers) +
                    " winners: the hall of fame counts the " + std::to_string(kMostFamePlayers) +
                    " who won last.");
  }
  return count.Result();
}

std::string HallOfFameTitle(const HallOfFame& fame, const LocalTime& now) {
  // The first ten characters of DateTimeText are used as the day.
  const std::string today = DateTimeText(now).substr(0, 10);
  if (fame.since.empty()) return "Hall of fame on " + today;
  return "Hall of fame from " + fame.since + " to " + today;
}

std::vector<StyledLine> HallOfFameLines(const HallOfFame& fame) {
  std::vector<StyledLine> lines;
  const auto section = [&lines](const std::string& heading, std::vector<StyledLine> body) {
    lines.push_back(Heading(heading));
    // A list with no entries shows "none yet" under its heading.
    if (body.empty()) body.push_back({{kFigure, "    none yet"}});
    lines.insert(lines.end(), body.begin(), body.end());
  };
  section("Most missions completed", PlayerLines(fame.mostCompleted, false));
  section("Most credits won from missions", PlayerLines(fame.mostCredits, true));
  // "2026-12-11  Zyra (#2)  55000 credits for Fighters in sector 42".
  const auto reward = [](std::string lead, const HistoryRecord& r) -> StyledLine {
    // Dereferencing r.player holds because only wins with a payee enter these lists, through
    // FameCount::Add.
    return {{kFigure, "    " + lead + r.time.substr(0, 10) + "  "},
            {kName, PlayerName(*r.player, r.playerName)},
            {kFigure, "  " + Plural(r.credits, "credit", "credits") + " for " + Mission(r)}};
  };
  std::vector<StyledLine> rewards;
  for (const HistoryRecord& r : fame.largestRewards) {
    // Entries are numbered from 1, by how many rewards are already listed.
    rewards.push_back(reward(std::to_string(rewards.size() + 1) + ". ", r));
  }
  section("Largest single rewards", std::move(rewards));
  std::vector<StyledLine> winners;
  for (const HistoryRecord& r : fame.latestWinners) winners.push_back(reward("", r));
  section("Latest winners", std::move(winners));
  return lines;
}

StyledLine HistoryLine(const HistoryRecord& r) {
  // The line is built from three pieces: time and slot as a label, the event name, then the
  // mission and its recipient.
  StyledLine line = {{kLabel, "  " + r.time + "  slot " + std::to_string(r.slot) + "  "},
                     {kName, std::string(HistoryEventName(r.event))},
                     {kFigure, " " + Mission(r) + " for " + Recipient(r.recipient, r.recipientName) +
                                   ": "}};
  std::string what;
  const std::string player = r.player ? Recipient(*r.player, r.playerName) : "";
  switch (r.event) {
    case HistoryEvent::kCreated:
      what = Plural(r.days, "day", "days") + ", " +
             Amounts(r.rewardExperience, r.rewardAlignment, r.rewardCredits);
      break;
    case HistoryEvent::kCompleted:
      what = r.player ? "paid " + player + " " + Amounts(r.experience, r.alignment, r.credits)
                      : "nobody paid";
      break;
    case HistoryEvent::kFailed:
      // The experience is printed negated, so a stored -500 reads "lost 500 experience".
      what = r.player ? player + " lost " + std::to_string(-r.experience) + " experience"
                      : "nobody loses";
      break;
    // Ended and terminated events carry only their detail.
    case HistoryEvent::kEnded:
    case HistoryEvent::kTerminated:
      break;
  }
  // The detail stands alone when there is no other text; otherwise it follows in brackets, as in
  // "nobody paid (detail)".
  if (!r.detail.empty()) what += (what.empty() ? "" : " (") + r.detail + (what.empty() ? "" : ")");
  line.push_back({kFigure, what});
  return line;
}

std::string HistoryRecordJson(const HistoryRecord& r) {
  // Written by hand, as a listing may write a hundred thousand: the listing
  // of 100,000 lines took 0.63 s of processor time through the JSON
  // library's objects, 0.23 s so.
  std::string out = "{";
  const auto key = [&out](const char* name) {
    // While out holds only "{", the key gets no comma before it; every later key does.
    out += out.size() == 1 ? "\"" : ",\"";
    out += name;
    out += "\":";
  };
  const auto text = [&](const char* name, const std::string& cp437, bool null_when_empty) {
    key(name);
    if (null_when_empty && cp437.empty()) {
      out += "null";
      return;
    }
    out += '"';
    // The CP437 text is converted to UTF-8 first, so the bytes of multibyte characters are at
    // least 0x80 and pass through unchanged.
    for (const char c : Cp437ToUtf8(cp437)) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
      } else if (static_cast<uint8_t>(c) < 0x20) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
        out += escaped;
      } else {
        out += c;
      }
    }
    out += '"';
  };
  const auto number = [&](const char* name, std::optional<int64_t> n) {
    key(name);
    out += n ? std::to_string(*n) : "null";
  };
  // Without a payee the paid amounts are written as null.
  const auto paid = [&r](int64_t amount) { return r.player ? std::optional(amount) : std::nullopt; };
  text("time", r.time, false);
  number("slot", r.slot);
  text("event", HistoryEventName(r.event), false);
  text("kind", r.kind, false);
  number("sector", r.sector);
  text("pilot", r.pilot, true);
  number("recipient", r.recipient);
  text("recipientName", r.recipientName, true);
  number("player", r.player);
  text("playerName", r.playerName, true);
  number("experience", paid(r.experience));
  number("alignment", paid(r.alignment));
  number("credits", paid(r.credits));
  number("days", r.days);
  number("rewardExperience", r.rewardExperience);
  number("rewardAlignment", r.rewardAlignment);
  number("rewardCredits", r.rewardCredits);
  text("detail", r.detail, true);
  return out + "}";
}

nlohmann::json HallOfFameJson(const HallOfFame& fame) {
  using nlohmann::json;
  const auto players = [](const std::vector<FamePlayer>& list) {
    json out = json::array();
    for (const FamePlayer& p : list) {
      out.push_back({{"player", p.number},
                     {"name", Cp437ToUtf8(p.name)},
                     {"completed", p.completed},
                     {"credits", p.credits}});
    }
    return out;
  };
  const auto records = [](const std::vector<HistoryRecord>& list) {
    json out = json::array();
    // The hall of fame reparses the hand-written objects, so its records have the same shape as
    // the listing's.
    for (const HistoryRecord& r : list) out.push_back(json::parse(HistoryRecordJson(r)));
    return out;
  };
  // since is null for the whole history.
  return {{"since", fame.since.empty() ? json(nullptr) : json(fame.since)},
          {"mostCompleted", players(fame.mostCompleted)},
          {"mostCredits", players(fame.mostCredits)},
          {"largestRewards", records(fame.largestRewards)},
          {"latestWinners", records(fame.latestWinners)}};
}

}  // namespace corvane
