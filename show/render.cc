// Rendering the report. Everything is put together as code page 437 bytes
// (the game's texts are, and ours are converted once), then sent as UTF-8 or
// as the bytes themselves.
#include "show/render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ansi_console.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "common/mission_kinds.h"
#include "common/subspace.h"

namespace corvane {
namespace {

constexpr uint8_t kControlStandIn = 0xFE;  // a small square

// Every line fits within this many columns, so that no terminal of 80
// columns wraps one by itself (a BBS terminal would, in the last column).
constexpr size_t kWidth = 79;

// Colours of the report.
constexpr int kHeading = kYellow;
constexpr int kSlot = kLightCyan;
constexpr int kWarning = kLightRed;
constexpr int kText = kLightGrey;

// The warning on a public mission that no completion can pay: the game's
// files never tell who cleared a sector's fighters.
constexpr char kPaysNobody[] = "for everyone, but nobody can be paid when it is completed";
// A mission made by hand in a sector without fighters, or whose fighters
// someone cleared since the last run.
constexpr char kFightersGone[] = "no fighters left: the next run counts it completed";

// Puts lines together as code page 437 bytes with a colour for each byte,
// then sends each one folded at blanks into lines of at most kWidth columns
// (a word longer than a line is split), the later ones indented two more
// than the first.
class Writer {
 public:
  Writer(const TextStyle& style, std::string line_end, bool classic)
      : style_(style), line_end_(std::move(line_end)), classic_(classic) {}

  Writer& Color(int color) {
    color_ = color;
    return *this;
  }

  // Our own text, written in UTF-8.
  Writer& Own(std::string_view utf8) { return Data(Utf8ToCp437(utf8)); }

  // Code page 437 bytes from the game's files, or made from them.
  Writer& Data(std::string_view cp437) {
    line_ += cp437;
    colors_.insert(colors_.end(), cp437.size(), color_);
    return *this;
  }

  // A game text: its colour codes shown as colours, or removed; the text
  // before the first code in `base`.
  Writer& Game(std::string_view cp437, int base = kText) {
    Color(base);
    ForEachColorRun(cp437, [this](int color, std::string_view run) {
      if (color >= 0) Color(color);
      Data(run);
    });
    return *this;
  }

  // Pads the text to `width` characters, each byte being one.
  Writer& Padded(std::string_view cp437, size_t width) {
    Data(cp437);
    if (cp437.size() < width) Data(std::string(width - cp437.size(), ' '));
    return *this;
  }

  Writer& End() {
    const size_t indent = std::min(line_.find_first_not_of(' '), size_t{20});
    size_t at = 0;
    bool first = true;
    do {
      const size_t margin = first ? 0 : indent + 2;
      const size_t room = kWidth - margin;
      size_t stop = line_.size();
      size_t next = stop;
      if (line_.size() - at > room) {
        // The last blank that leaves the words before it within the line.
        const size_t blank = line_.rfind(' ', at + room);
        if (blank != std::string::npos && blank > at &&
            line_.find_first_not_of(' ', at) < blank) {
          stop = line_.find_last_not_of(' ', blank) + 1;
          next = blank;
        } else {
          stop = next = at + room;
        }
        next = std::min(line_.find_first_not_of(' ', next), line_.size());
      }
      SendLine(margin, at, stop);
      at = next;
      first = false;
    } while (at < line_.size());
    line_.clear();
    colors_.clear();
    return *this;
  }

  std::string Take() { return std::move(out_); }

 private:
  void SendLine(size_t margin, size_t from, size_t to) {
    out_.append(margin, ' ');
    int sent = -1;
    for (size_t i = from; i < to; ++i) {
      if (style_.colors && colors_[i] != sent) {
        sent = colors_[i];
        out_ += AnsiColorSequence(sent, classic_);
      }
      const char c = line_[i];
      if (!style_.cp437) {
        out_ += Cp437ToUtf8(std::string_view(&c, 1));
      } else {
        const bool control = static_cast<uint8_t>(c) < 0x20 || c == 0x7F;
        out_ += control ? static_cast<char>(kControlStandIn) : c;
      }
    }
    if (style_.colors) out_ += "\x1b[0m";
    out_ += line_end_;
  }

  TextStyle style_;
  std::string line_end_;
  bool classic_;
  int color_ = kText;
  std::string line_;        // the line being put together
  std::vector<int> colors_;  // the colour of each of its bytes
  std::string out_;
};

std::string Iso(const CalendarDate& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

// A date stamp of the game as the calendar's date, or as it stands when it is
// no date stamp.
std::string RealDate(const std::string& stamp, const Report& report) {
  const std::optional<CalendarDate> date = StampedDate(stamp, report.now.year);
  return date ? Iso(*date) : stamp;
}

// A line of the announcement file as the game shows it: the marker byte and
// the date stamp after it as the calendar's date.
std::string ShownAnnouncement(const std::string& line, const Report& report) {
  std::string shown;
  size_t at = 0;
  for (size_t marker; (marker = line.find(kDateMarker, at)) != std::string::npos;) {
    const std::string stamp = line.substr(marker + 1, 8);
    const std::optional<CalendarDate> date = StampedDate(stamp, report.now.year);
    if (!date) {
      shown += line.substr(at, marker + 1 - at);
      at = marker + 1;
      continue;
    }
    shown += line.substr(at, marker - at) + Iso(*date);
    at = marker + 1 + stamp.size();
  }
  return shown + line.substr(at);
}

std::string Rewards(const MissionRecord& r) {
  return std::to_string(r.experienceReward) + " experience, " +
         std::to_string(r.alignmentReward) + " alignment, " + std::to_string(r.creditReward) +
         " credits";
}

// The recipient as a sysop reads it, in code page 437.
std::string Recipient(int r, const std::string& name) {
  if (r == 0) return "everyone";
  return "#" + std::to_string(r) + " " + (name.empty() ? Utf8ToCp437("(not an active player)") : name);
}

// " in sector 42" for a kind that has a sector, so that two missions of one
// sector show side by side.
std::string SectorText(const MissionEntry& m) {
  return m.sector ? " in sector " + std::to_string(*m.sector) : "";
}

std::string DaysText(const MissionEntry& m) {
  if (!m.startDate) return "never expires";
  const std::string dates = "started " + Iso(*m.startDate) + ", last day " + Iso(*m.lastDate);
  if (m.expired) return dates + ", time is up: the next run fails it";
  if (m.daysLeft == 1) return dates + ", 1 day left";
  return dates + ", " + std::to_string(m.daysLeft) + " days left";
}

void Heading(Writer& w, const std::string& text) {
  w.End().Color(kHeading).Own(text).End();
}

// Lines another file's section put together.
void Put(Writer& w, const std::vector<StyledLine>& lines) {
  for (const StyledLine& line : lines) {
    for (const StyledPiece& piece : line) w.Color(piece.color).Data(piece.text);
    w.End();
  }
}

// Credits as the game keeps them, a real number: a whole one as an integer.
nlohmann::json CreditsJson(double credits) {
  if (credits == std::floor(credits) && std::fabs(credits) < 9007199254740992.0) {
    return static_cast<int64_t>(credits);
  }
  return credits;
}

}  // namespace

std::string RenderText(const Report& report, const TextStyle& style, bool players) {
  Writer w(style, "\n", style.cp437);
  char today[64];
  std::snprintf(today, sizeof today, "Today: %04d-%02d-%02d, day %d", report.now.year,
                report.now.month, report.now.day, report.today);
  w.Color(kHeading).Own(today).End();
  for (const std::string& note : report.notes) w.Color(kWarning).Own("Note: " + note).End();

  if (report.parameters) {
    Heading(w, "Parameters");
    w.Color(kText)
        .Own("  creation percentage " + std::to_string(report.parameters->creationPercentage) +
             ", base generation value " + std::to_string(report.parameters->baseGenerationValue))
        .End();
  }

  Heading(w, "Missions (" + std::to_string(report.missions.size()) + " active)");
  if (report.missions.empty()) w.Color(kText).Own("  none").End();
  for (const MissionEntry& m : report.missions) {
    w.Color(kSlot).Own("  slot " + std::to_string(m.slot) + ": " + m.kind + SectorText(m) +
                       " for ")
        .Data(Recipient(m.record.recipient, m.recipientName));
    if (!m.target.empty()) w.Own(m.sector ? ": " : ", target ").Data(m.target);
    w.End();
    w.Color(kText).Own("    reward " + Rewards(m.record) + "; " +
                       std::to_string(m.record.missionLength) + " days").End();
    w.Own("    " + DaysText(m)).End();
    const std::string verdict = VerdictText(m.verdict);
    if (!verdict.empty()) w.Color(kWarning).Own("    warning: " + verdict).End();
    if (m.fightersGone) w.Color(kWarning).Own("    warning: " + std::string(kFightersGone)).End();
    if (m.paysNobody) w.Color(kWarning).Own("    warning: " + std::string(kPaysNobody)).End();
  }

  std::string messages = "Subspace messages (the last " + std::to_string(report.messages.size());
  if (report.playerFilter >= 0) messages += " to #" + std::to_string(report.playerFilter);
  Heading(w, messages + ")");
  if (report.messages.empty()) w.Color(kText).Own("  none").End();
  for (const MessageEntry& m : report.messages) {
    w.Color(kSlot).Own("  ").Data(RealDate(m.date, report) + " " + m.time).Own("  to ")
        .Data(Recipient(m.recipient, m.recipientName))
        .Own(": ")
        .Game(m.text)
        .End();
  }

  const size_t lines = report.announcements.size();
  Heading(w, lines == 1 ? "Announcements (the last line)"
                        : "Announcements (the last " + std::to_string(lines) + " lines)");
  if (report.announcements.empty()) w.Color(kText).Own("  none").End();
  for (const std::string& line : report.announcements) {
    w.Own("  ").Game(ShownAnnouncement(line, report)).End();
  }

  Heading(w, "Missions lately completed or ended (the last " +
                 std::to_string(report.completions.size()) + ")");
  if (report.completions.empty()) w.Color(kText).Own("  none").End();
  for (const CompletionEntry& c : report.completions) {
    w.Color(kSlot).Own("  ").Data(RealDate(c.date, report) + " " + c.time);
    if (c.ended) {
      w.Own("  ended for ").Data(Recipient(c.recipient, c.recipientName)).Own(": ")
          .Data(c.pilot).Own(" destroyed by ");
      if (c.destroyer.empty()) {
        w.Own("someone else");
      } else {
        w.Data(c.destroyer);
      }
      w.End();
      w.Color(kText).Own("    nothing paid, nothing lost").End();
      continue;
    }
    w.Own("  paid ");
    if (c.recipient == 0) {
      w.Own("a public mission's destroyer");
    } else {
      w.Data(Recipient(c.recipient, c.recipientName));
    }
    w.Own(": ").Game(c.what).End();
    w.Color(kText).Own("    " + std::to_string(c.experience) + " experience, " +
                       std::to_string(c.alignment) + " alignment, " +
                       std::to_string(c.credits) + " credits").End();
  }

  Heading(w, HallOfFameTitle(report.hallOfFame, report.now));
  Put(w, HallOfFameLines(report.hallOfFame));

  if (players) {
    Heading(w, "Players (" + std::to_string(report.players.size()) + " active)");
    w.Color(kText).Own("   # " + std::string(41, ' ').replace(0, 4, "name") +
                       " experience alignment     credits").End();
    for (const PlayerEntry& p : report.players) {
      char number[16], values[80];
      std::snprintf(number, sizeof number, " %3d ", p.number);
      std::snprintf(values, sizeof values, " %10d %9d %11.0f", p.experience, p.alignment, p.credits);
      w.Color(kText).Own(number).Padded(p.name, 41).Own(values).End();
    }
  }
  return w.Take();
}

namespace {

// The bulletin, one function per section, each under its heading, a blank
// line between them: the ANSI file and its plain twin are written from the
// same lines.
void BulletinHeading(Writer& w, const std::string& title) {
  const std::string rule(60, '\xCD');  // ═
  w.Color(kLightBlue).Data(rule).End();
  w.Color(kWhite).Own("  " + title).End();
  w.Color(kLightBlue).Data(rule).End();
}

void OpenMissionsSection(Writer& w, const Report& report) {
  BulletinHeading(w, "Missions open to every trader");
  int open = 0, personal = 0;
  for (const MissionEntry& m : report.missions) {
    if (m.record.recipient != 0) {
      ++personal;
      continue;
    }
    if (m.expired || m.verdict == RecordVerdict::kInvalidData) continue;
    ++open;
    const bool ship = KindOf(m.record).target == TargetForm::kPilot;
    w.Color(kLightCyan).Own("  " + m.kind + ": ").Color(kYellow);
    if (ship) {
      w.Own("destroy ").Data(m.target);
    } else {
      w.Own("sector " + std::to_string(TargetSector(m.record)));
    }
    w.End();
    w.Color(kLightGrey)
        .Own(m.paysNobody ? "    no reward, " : "    reward " + Rewards(m.record) + ", ");
    w.Own(!m.startDate ? "no time limit"
          : m.daysLeft == 1 ? "1 day left"
                            : std::to_string(m.daysLeft) + " days left").End();
  }
  if (open == 0) w.Color(kLightGrey).Own("  none at the moment").End();
  if (personal > 0) {
    w.Color(kLightGrey).Own("  and " + std::to_string(personal) + " personal mission" +
                            (personal == 1 ? "" : "s") + " under way").End();
  }
}

void CompletedSection(Writer& w, const Report& report) {
  BulletinHeading(w, "Missions lately completed");
  // A mission ended unpaid is no completion.
  if (std::none_of(report.completions.begin(), report.completions.end(),
                   [](const CompletionEntry& c) { return !c.ended; })) {
    w.Color(kLightGrey).Own("  none yet").End();
  }
  for (const CompletionEntry& c : report.completions) {
    if (c.ended) continue;
    w.Color(kLightCyan).Own("  ").Data(RealDate(c.date, report)).Own("  ").Color(kYellow);
    if (c.recipient == 0) {
      w.Own("a public mission, paid to its destroyer");
    } else if (c.recipientName.empty()) {
      w.Own("#" + std::to_string(c.recipient));
    } else {
      w.Data(c.recipientName);
    }
    w.End();
    if (!c.what.empty()) w.Own("    ").Game(ShownAnnouncement(c.what, report)).End();
    w.Color(kLightGrey).Own("    paid " + std::to_string(c.experience) + " experience, " +
                            std::to_string(c.alignment) + " alignment, " +
                            std::to_string(c.credits) + " credits").End();
  }
}

void HallOfFameSection(Writer& w, const Report& report) {
  BulletinHeading(w, HallOfFameTitle(report.hallOfFame, report.now));
  Put(w, HallOfFameLines(report.hallOfFame));
}

std::string Bulletin(const Report& report, bool colors) {
  Writer w({.colors = colors, .cp437 = true}, "\r\n", true);
  OpenMissionsSection(w, report);
  w.End();
  CompletedSection(w, report);
  w.End();
  HallOfFameSection(w, report);
  return w.Take();
}

}  // namespace

std::string RenderBulletin(const Report& report) { return Bulletin(report, true); }

std::string RenderPlainBulletin(const Report& report) { return Bulletin(report, false); }

namespace {

nlohmann::json ReportObject(const Report& report) {
  using nlohmann::json;
  auto utf8 = [](const std::string& cp437) { return Cp437ToUtf8(cp437); };
  auto game = [&](const std::string& cp437) {
    return json{{"text", utf8(StripColorCodes(ShownAnnouncement(cp437, report)))},
                {"coded", utf8(cp437)}};
  };
  auto calendar = [&](const std::string& stamp) {
    const std::optional<CalendarDate> d = StampedDate(stamp, report.now.year);
    return d ? json(Iso(*d)) : json(nullptr);
  };
  auto date = [](const std::optional<CalendarDate>& d) { return d ? json(Iso(*d)) : json(nullptr); };
  json out;
  out["directory"] = report.directory;
  out["today"] = Iso({report.now.year, report.now.month, report.now.day});
  out["day"] = report.today;
  out["notes"] = report.notes;
  out["parameters"] = report.parameters
                          ? json{{"creationPercentage", report.parameters->creationPercentage},
                                 {"baseGenerationValue", report.parameters->baseGenerationValue}}
                          : json(nullptr);
  out["missions"] = json::array();
  for (const MissionEntry& m : report.missions) {
    const MissionRecord& r = m.record;
    out["missions"].push_back({
        {"slot", m.slot},
        {"type", r.missionType},
        {"subType", r.missionSubType},
        {"kind", m.kind},
        {"recipient", r.recipient},
        {"recipientName", r.recipient == 0 || m.recipientName.empty() ? json(nullptr)
                                                                      : json(utf8(m.recipientName))},
        {"sector", m.sector ? json(*m.sector) : json(nullptr)},
        {"target", utf8(m.target)},
        {"length", r.missionLength},
        {"experienceReward", r.experienceReward},
        {"alignmentReward", r.alignmentReward},
        {"creditReward", r.creditReward},
        {"startDay", r.startDay},
        {"startDate", date(m.startDate)},
        {"lastDate", date(m.lastDate)},
        {"daysLeft", m.startDate ? json(m.daysLeft) : json(nullptr)},
        {"expired", m.expired},
        {"warning", VerdictText(m.verdict).empty() ? json(nullptr) : json(VerdictText(m.verdict))},
        {"paysNobody", m.paysNobody},
        {"fightersGone", m.fightersGone},
    });
  }
  // A line sent to a player, as the game stamped it.
  auto sent = [&](const std::string& text, int recipient, const std::string& name,
                  const std::string& date_text, const std::string& time_text) {
    json entry = game(text);
    entry["recipient"] = recipient;
    entry["recipientName"] = name.empty() ? json(nullptr) : json(utf8(name));
    entry["date"] = date_text;
    entry["time"] = time_text;
    entry["calendarDate"] = calendar(date_text);
    return entry;
  };
  out["messages"] = json::array();
  for (const MessageEntry& m : report.messages) {
    out["messages"].push_back(sent(m.text, m.recipient, m.recipientName, m.date, m.time));
  }
  out["announcements"] = json::array();
  for (const std::string& line : report.announcements) out["announcements"].push_back(game(line));
  out["players"] = json::array();
  for (const PlayerEntry& p : report.players) {
    out["players"].push_back({{"number", p.number}, {"name", utf8(p.name)},
                              {"experience", p.experience}, {"alignment", p.alignment},
                              {"credits", CreditsJson(p.credits)}});
  }
  out["completions"] = json::array();
  for (const CompletionEntry& c : report.completions) {
    json entry = sent(c.what, c.recipient, c.recipientName, c.date, c.time);
    entry["ended"] = c.ended;
    entry["destroyedBy"] = c.ended && !c.destroyer.empty() ? json(utf8(c.destroyer)) : json(nullptr);
    entry["experience"] = c.experience;
    entry["alignment"] = c.alignment;
    entry["credits"] = c.credits;
    out["completions"].push_back(entry);
  }
  out["hallOfFame"] = HallOfFameJson(report.hallOfFame);
  return out;
}

// A directory's name need not be UTF-8: a byte that is not is replaced.
std::string Dumped(const nlohmann::json& json) {
  return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string ReportJson(const Report& report) { return Dumped(ReportObject(report)); }

std::string ReportsJson(const std::vector<Report>& reports) {
  nlohmann::json out = nlohmann::json::array();
  for (const Report& report : reports) out.push_back(ReportObject(report));
  return Dumped(out);
}

std::string JsonString(std::string_view text) {
  return nlohmann::json(std::string(text)).dump(-1, ' ', false,
                                                nlohmann::json::error_handler_t::replace);
}

std::string RenderLines(const std::vector<StyledLine>& lines, const TextStyle& style) {
  Writer w(style, "\n", style.cp437);
  Put(w, lines);
  return w.Take();
}

}  // namespace corvane
