// The editor's line input and numeric entry over any keys: each line is what
// its keys make of it (Enter ends it, Esc cancels it, Backspace takes a
// character back, keys beyond the length are refused), the cursor stays on
// the screen, and a number taken by a field lies in the field's range.
#include <cstdlib>
#include <string>

#include "editor/input.h"
#include "fuzz/cases.h"
#include "testing/memory_file_system.h"
#include "platform/virtual_screen.h"

namespace {

// True for " -123": blanks, a sign, 1 to 18 digits and nothing else.
bool IsPlainWholeNumber(const std::string& text, long long& value) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return false;
  if (text[i] == '+' || text[i] == '-') ++i;
  const size_t digits = text.size() - i;
  if (digits == 0 || digits > 18) return false;
  for (size_t k = i; k < text.size(); ++k) {
    if (text[k] < '0' || text[k] > '9') return false;
  }
  value = std::stoll(text);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvane;
  using fuzz::Check;
  fuzz::FuzzReader reader(data, size);
  const auto c = fuzz::ReadCase<fuzz::LineInputCase>(reader);
  MemoryFileSystem files;
  VirtualScreen screen;
  fuzz::KeyStream keyboard(c.keys);
  fuzz::SilentTone tone;
  fuzz::StandingClock clock(LocalTime{});
  EditorPlatform platform{files, screen, keyboard, tone, clock};

  size_t next = 0;  // the key the expected line starts at
  for (;;) {
    // The line the keys make, one at a time.
    std::string expected;
    bool ended = true;
    bool cancelled = false;
    for (; next < c.keys.size(); ++next) {
      const uint8_t key = c.keys[next];
      if (key == kKeyEnter || key == kKeyEscape) {
        ++next;
        ended = false;
        cancelled = key == kKeyEscape;
        break;
      }
      if (key == kKeyBackspace) {
        if (!expected.empty()) expected.pop_back();
      } else if (expected.size() < static_cast<size_t>(c.maxLength)) {
        expected += static_cast<char>(key);
      }
    }
    std::optional<std::string> read;
    try {
      read = ReadLine(platform, c.maxLength);
    } catch (const InputEnded&) {
      Check(ended);
      return 0;
    }
    Check(!ended && read.has_value() == !cancelled);
    Check(screen.row() >= 1 && screen.row() <= screen.rows());
    Check(screen.column() >= 1 && screen.column() <= screen.columns());
    if (!read) continue;
    const std::string& line = *read;
    Check(line == expected);

    const int64_t number = NumberOfText(line);
    long long whole;
    if (IsPlainWholeNumber(line, whole)) Check(number == whole);
    if (const auto v = Int16Entry(line, c.lo16, c.hi16)) {
      Check(*v >= c.lo16 && *v <= c.hi16 && *v == number);
    } else {
      Check(number < c.lo16 || number > c.hi16);
    }
    if (const auto v = Int32Entry(line, c.lo32, c.hi32)) {
      Check(*v >= c.lo32 && *v <= c.hi32 && *v == number);
    } else {
      Check(number < c.lo32 || number > c.hi32);
    }
  }
}
