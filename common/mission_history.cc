// The history's lines: their fields, their quoting, and the one append a
// run makes.
#include "common/mission_history.h"

#include <array>
#include <charconv>
#include <limits>

#include "common/subspace.h"
#include "platform/cp437.h"

namespace corvane {
namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr size_t kColumns = 18;

constexpr std::array<const char*, 5> kEventNames = {"created", "completed", "ended", "failed",
                                                    "terminated"};

// A spreadsheet takes a cell that begins with one of these for a formula: a
// text beginning so gets an apostrophe before it, which spreadsheets hide
// and the readers of the history remove.
bool NeedsGuard(std::string_view text) {
  return !text.empty() && std::string_view("=+-@'").find(text.front()) != std::string_view::npos;
}

// A field as RFC 4180 writes it: quoted when it holds a comma, a quote or a
// line end, or begins or ends with a blank, its quotes doubled.
std::string Quoted(std::string_view field) {
  const bool quote = field.find_first_of(",\"\r\n") != std::string_view::npos ||
                     (!field.empty() && (field.front() == ' ' || field.back() == ' '));
  if (!quote) return std::string(field);
  std::string out = "\"";
  for (char c : field) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// A game's text as the file holds it: without colour codes, a control byte
// as "?", UTF-8.
std::string TextField(std::string_view cp437) {
  std::string plain = StripColorCodes(cp437);
  for (char& c : plain) {
    if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) c = '?';
  }
  const std::string utf8 = Cp437ToUtf8(plain);
  return Quoted(NeedsGuard(utf8) ? "'" + utf8 : utf8);
}

std::string FromTextField(std::string_view utf8) {
  if (utf8.size() > 1 && utf8.front() == '\'' && NeedsGuard(utf8.substr(1))) utf8.remove_prefix(1);
  return Utf8ToCp437(utf8);
}

// The fields of a line; nothing when its quotes are not RFC 4180's.
std::optional<std::vector<std::string>> SplitFields(std::string_view line) {
  std::vector<std::string> fields;
  size_t i = 0;
  for (;;) {
    std::string field;
    if (i < line.size() && line[i] == '"') {
      for (++i;; ++i) {
        if (i >= line.size()) return std::nullopt;
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            ++i;
          } else {
            break;
          }
        }
        field += line[i];
      }
      ++i;  // the closing quote
      if (i < line.size() && line[i] != ',') return std::nullopt;
    } else {
      const size_t end = std::min(line.find(',', i), line.size());
      field = line.substr(i, end - i);
      if (field.find('"') != std::string::npos) return std::nullopt;
      i = end;
    }
    fields.push_back(std::move(field));
    if (fields.size() > kColumns) return std::nullopt;
    if (i >= line.size()) return fields;
    ++i;  // the comma
  }
}

std::optional<int64_t> Number(std::string_view text, int64_t lowest, int64_t highest) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < lowest ||
      value > highest) {
    return std::nullopt;
  }
  return value;
}

// "2026-12-12 04:10:00": the digits and the marks between them.
bool IsTime(std::string_view text) { return HasDigitShape(text, "dddd-dd-dd dd:dd:dd"); }

}  // namespace

bool HasDigitShape(std::string_view text, std::string_view shape) {
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (shape[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != shape[i]) return false;
  }
  return true;
}

const char* HistoryEventName(HistoryEvent event) {
  return kEventNames[static_cast<size_t>(event)];
}

std::string EncodeHistoryLine(const HistoryRecord& r) {
  const auto number = [](int64_t n) { return std::to_string(n); };
  const std::string fields[] = {
      r.time,
      number(r.slot),
      HistoryEventName(r.event),
      TextField(r.kind),
      r.sector ? number(*r.sector) : "",
      TextField(r.pilot),
      number(r.recipient),
      TextField(r.recipientName),
      r.player ? number(*r.player) : "",
      TextField(r.playerName),
      r.player ? number(r.experience) : "",
      r.player ? number(r.alignment) : "",
      r.player ? number(r.credits) : "",
      number(r.days),
      number(r.rewardExperience),
      number(r.rewardAlignment),
      number(r.rewardCredits),
      TextField(r.detail),
  };
  static_assert(std::size(fields) == kColumns);
  std::string line = fields[0];
  for (size_t i = 1; i < kColumns; ++i) line += "," + fields[i];
  return line;
}

std::optional<HistoryRecord> DecodeHistoryLine(std::string_view line) {
  const std::optional<std::vector<std::string>> split = SplitFields(line);
  if (!split || split->size() != kColumns) return std::nullopt;
  const std::vector<std::string>& f = *split;
  constexpr int64_t kInt16 = std::numeric_limits<int16_t>::max();
  constexpr int64_t kInt32 = std::numeric_limits<int32_t>::max();
  constexpr int64_t kCredits = int64_t{1} << 53;  // whole numbers a double holds exactly
  HistoryRecord r;
  if (!IsTime(f[0])) return std::nullopt;
  r.time = f[0];
  bool ok = true;
  // A number of the line, within its range; an empty field only where
  // `optional`.
  const auto take = [&ok, &f](size_t i, int64_t lowest, int64_t highest) -> std::optional<int64_t> {
    std::optional<int64_t> n = Number(f[i], lowest, highest);
    if (!n) ok = false;
    return n;
  };
  const auto optional = [&](size_t i, int64_t lowest, int64_t highest) -> std::optional<int64_t> {
    return f[i].empty() ? std::nullopt : take(i, lowest, highest);
  };
  r.slot = static_cast<int>(take(1, 0, 255).value_or(0));
  bool known = false;
  for (size_t e = 0; e < kEventNames.size(); ++e) {
    if (f[2] == kEventNames[e]) {
      r.event = static_cast<HistoryEvent>(e);
      known = true;
    }
  }
  r.kind = FromTextField(f[3]);
  if (auto s = optional(4, 0, 255)) r.sector = static_cast<int>(*s);
  r.pilot = FromTextField(f[5]);
  r.recipient = static_cast<int>(take(6, 0, 255).value_or(0));
  r.recipientName = FromTextField(f[7]);
  if (auto p = optional(8, 0, 255)) r.player = static_cast<int>(*p);
  r.playerName = FromTextField(f[9]);
  if (r.player) {
    r.experience = static_cast<int>(take(10, -kInt16 - 1, kInt16).value_or(0));
    r.alignment = static_cast<int>(take(11, -kInt16 - 1, kInt16).value_or(0));
    r.credits = take(12, -kCredits, kCredits).value_or(0);
  } else if (!f[10].empty() || !f[11].empty() || !f[12].empty()) {
    return std::nullopt;  // amounts paid to nobody
  }
  r.days = static_cast<int>(take(13, 0, 255).value_or(0));
  r.rewardExperience = static_cast<int>(take(14, -kInt16 - 1, kInt16).value_or(0));
  r.rewardAlignment = static_cast<int>(take(15, -kInt16 - 1, kInt16).value_or(0));
  r.rewardCredits = take(16, -kInt32 - 1, kInt32).value_or(0);
  r.detail = FromTextField(f[17]);
  if (!ok || !known) return std::nullopt;
  return r;
}

bool IsHistoryHeader(std::string_view line) { return line == kHistoryHeader; }

void AppendHistory(FileSystem& files, const std::vector<HistoryRecord>& records) {
  if (records.empty()) return;
  const std::unique_ptr<File> file = files.OpenOrCreate(kHistoryFileName);
  // A byte past the end is asked for: a run's view then keeps the length it
  // saw, and a history changed meanwhile makes the run again.
  std::array<uint8_t, 1> past{};
  const uint64_t size = file->Size();
  file->Read(size, past);
  std::string out = size == 0 ? std::string(kHistoryHeader) + kLineEnd : "";
  for (const HistoryRecord& record : records) out += EncodeHistoryLine(record) + kLineEnd;
  file->Append(std::span(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
}

}  // namespace corvane
