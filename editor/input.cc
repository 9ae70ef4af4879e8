// Keyboard input and screen labels of the editor.
#include "editor/input.h"

#include <limits>

#include "common/word_wrap.h"

namespace corvane {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One column to the left of the cursor; from the first column, the last
// column of the line above, where a line of typed text wrapped.
void CursorLeft(Console& console) {
  // From the first row's first column there is nothing to the left, so the cursor stays where it
  // is.
  if (console.column() > 1) {
    console.MoveTo(console.row(), console.column() - 1);
  } else if (console.row() > 1) {
    console.MoveTo(console.row() - 1, console.columns());
  }
}

}  // namespace

// Two rounds of a high tone followed by a low tone, each played for the same short length.
void RefusalBeep(Tone& tone) {
  for (int i = 0; i < 2; ++i) {
    tone.Play(14000, 1);
    tone.Play(2000, 1);
  }
}

// Handles one key for the line being typed. Enter and Escape both end the line and move to a new
// screen line, but only Enter accepts the text. Other keys leave the line open for more input.
LineState FeedLineKey(LineEntry& entry, uint8_t key, Console& console, Tone& tone) {
  if (key == kKeyEnter || key == kKeyEscape) {
    console.PrintLine("");
    return key == kKeyEnter ? LineState::kAccepted : LineState::kCancelled;
  }
  // Backspace steps back, prints a space and steps back again, because printing the space moves
  // the cursor right. On an empty line it changes nothing and does not beep.
  if (key == kKeyBackspace) {
    if (!entry.text.empty()) {
      CursorLeft(console);
      console.Print(" ");
      CursorLeft(console);
      entry.text.pop_back();
    }
    return LineState::kEditing;
  }
  // Once the text holds maxLength characters, every other key is refused with the beep and is not
  // stored. Enter, Escape and Backspace are handled above, so they still work on a full line.
  if (entry.text.size() >= static_cast<size_t>(entry.maxLength)) {
    RefusalBeep(tone);
    return LineState::kEditing;
  }
  const char c = static_cast<char>(key);
  console.SetColor(kYellow);
  console.Print(std::string_view(&c, 1));
  entry.text += c;
  return LineState::kEditing;
}

// Keys are fed in one at a time until the line is accepted or cancelled. When keyboard input runs
// out, InputEnded is thrown, so the caller never mistakes it for a cancel.
std::optional<std::string> ReadLine(EditorPlatform& platform, int max_length) {
  LineEntry entry(max_length);
  for (;;) {
    const std::optional<uint8_t> key = platform.keyboard.ReadKey();
    if (!key) throw InputEnded{};
    switch (FeedLineKey(entry, *key, platform.console, platform.tone)) {
      case LineState::kAccepted:
        return entry.text;
      case LineState::kCancelled:
        return std::nullopt;
      case LineState::kEditing:
        break;
    }
  }
}

std::optional<int16_t> ReadInt16(EditorPlatform& platform, int max_length, int16_t lo, int16_t hi) {
  const std::optional<std::string> answer = ReadLine(platform, max_length);
  if (!answer) return std::nullopt;
  // Text that holds no number reads as 0, so it is accepted whenever 0 lies between lo and hi.
  return BeepIfRefused(platform.tone, Int16Entry(*answer, lo, hi));
}

std::optional<int32_t> ReadInt32(EditorPlatform& platform, int max_length, int32_t lo, int32_t hi) {
  const std::optional<std::string> answer = ReadLine(platform, max_length);
  if (!answer) return std::nullopt;
  return BeepIfRefused(platform.tone, Int32Entry(*answer, lo, hi));
}

uint8_t ReadKey(EditorPlatform& platform) {
  const std::optional<uint8_t> key = platform.keyboard.ReadKey();
  if (!key) throw InputEnded{};
  // Lower-case letters come back as upper case, so 'q' and 'Q' compare alike.
  if (*key >= 'a' && *key <= 'z') return static_cast<uint8_t>(*key - 'a' + 'A');
  return *key;
}

// Leading spaces and one sign are skipped. Text with no digit after them reads as 0, and anything
// after the number is ignored.
int64_t NumberOfText(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || !IsDigit(text[i])) return 0;

  // Far beyond every field: such numbers are kept as the extreme values.
  constexpr uint64_t kHuge = 1'000'000'000'000'000'000;
  uint64_t magnitude = 0;
  bool huge = false;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    // After the limit is reached, further digits are still passed over so the scan stops at the
    // right place for the fraction.
    if (huge) continue;
    magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - '0');
    huge = magnitude >= kHuge;
  }
  // The fraction decides the rounding exactly, digit by digit: above a half
  // rounds up, below it down, an exact half to the even neighbour.
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (i < text.size() && IsDigit(text[i])) {
      const int first = text[i++] - '0';
      bool beyond_half = false;
      for (; i < text.size() && IsDigit(text[i]); ++i) beyond_half = beyond_half || text[i] != '0';
      // "2.5" stays 2 because 2 is even, while "3.5" becomes 4. "2.51" becomes 3, and "-2.7"
      // becomes -3 because the sign is applied afterwards.
      if (first > 5 || (first == 5 && (beyond_half || magnitude % 2 == 1))) ++magnitude;
    }
  }
  // A huge magnitude skips the rounding result and becomes the extreme value of its sign.
  if (huge) {
    return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  }
  const int64_t value = static_cast<int64_t>(magnitude);
  return negative ? -value : value;
}

std::optional<int16_t> Int16Entry(std::string_view text, int16_t lo, int16_t hi) {
  const int64_t value = NumberOfText(text);
  // The range check is done on the 64-bit value, so with hi 1000 the text "70000" is refused
  // rather than cut down by the cast.
  if (value < lo || value > hi) return std::nullopt;
  return static_cast<int16_t>(value);
}

std::optional<int32_t> Int32Entry(std::string_view text, int32_t lo, int32_t hi) {
  const int64_t value = NumberOfText(text);
  if (value < lo || value > hi) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::string PlainNumber(int64_t value) { return std::to_string(value); }

// A non-negative value gets a leading space where a minus sign would stand, so 5 gives " 5 " and
// -5 gives "-5 ".
std::string PrintNumber(int64_t value) {
  return (value < 0 ? "" : " ") + std::to_string(value) + " ";
}

void PrintWrapped(Console& console, std::string_view text) {
  // Lines are wrapped one column short of the console width, so with 80 columns each printed line
  // holds at most 79 characters.
  for (const std::string& line : WrapWords(text, static_cast<size_t>(console.columns() - 1))) {
    console.PrintLine(line);
  }
}

void Say(Console& console, std::string_view text) {
  console.SetColor(kLightGreen);
  PrintWrapped(console, text);
}

void DrawMenuItem(Console& console, std::string_view key, std::string_view text) {
  console.SetColor(kLightBlue);
  console.Print(" <");
  console.SetColor(kYellow);
  console.Print(key);
  console.SetColor(kLightBlue);
  console.Print("] ");
  console.SetColor(kLightCyan);
  console.PrintLine(text);
}

// Unlike a menu item, the label ends the line open and leaves yellow set, so the value printed
// next follows it in yellow.
void DrawFieldLabel(Console& console, std::string_view key, std::string_view label) {
  console.SetColor(kLightBlue);
  console.Print("\xC4<");
  console.SetColor(kYellow);
  console.Print(key);
  console.SetColor(kLightBlue);
  console.Print("] ");
  console.SetColor(kLightCyan);
  console.Print(label);
  console.SetColor(kBlue);
  console.Print(" : ");
  console.SetColor(kYellow);
}

// The key is read without being echoed and comes back upper-cased. The colour is left yellow.
uint8_t SelectionPrompt(EditorPlatform& platform, std::string_view prompt) {
  Console& console = platform.console;
  console.SetColor(kLightGrey);
  console.Print("  - ");
  console.SetColor(kWhite);
  console.Print(prompt);
  console.SetColor(kYellow);
  return ReadKey(platform);
}

}  // namespace corvane
