// The console services that the editor's three screens share: a line of
// limited length with the refusal beep, single command keys, typed numbers,
// the two number forms, and the labels of menu items and record fields.
#ifndef CORVANE_EDITOR_INPUT_H_
#define CORVANE_EDITOR_INPUT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/tone.h"
#include "editor/editor.h"

namespace corvane {

// Thrown by ReadKey and ReadLine when the keyboard's input has ended; the run
// catches it and ends as if the sysop had quit.
struct InputEnded {};

// The editor's only sound: 14000 Hz and 2000 Hz for one clock tick each, the
// pair twice.
void RefusalBeep(Tone& tone);

// One typed line being entered, fed one key at a time.
struct LineEntry {
  explicit LineEntry(int max_length) : maxLength(max_length) {}
  int maxLength;  // at least 1
  std::string text;
};

enum class LineState { kEditing, kAccepted, kCancelled };

// Takes one key of a line: Enter accepts the line and ends the screen line;
// Esc cancels it and ends the screen line; Backspace takes the last
// character back off the text and the screen; any other key is echoed in
// colour 14 and kept, or, with the line full, refused with the beep. Returns
// whether the line is accepted or cancelled.
LineState FeedLineKey(LineEntry& entry, uint8_t key, Console& console, Tone& tone);

// Reads a line of at most max_length characters, as typed (letters keep their
// case), without the Enter; nothing when the sysop pressed Esc, so that the
// value asked for stays as it was. Throws InputEnded when the input ends
// first.
std::optional<std::string> ReadLine(EditorPlatform& platform, int max_length);

// Reads a line as ReadLine does and takes it as a number of a field with the
// range lo to hi (Int16Entry, Int32Entry; Enter alone is 0): nothing after
// Esc, and nothing with the refusal beep for a number the field does not
// take.
std::optional<int16_t> ReadInt16(EditorPlatform& platform, int max_length, int16_t lo, int16_t hi);
std::optional<int32_t> ReadInt32(EditorPlatform& platform, int max_length, int32_t lo, int32_t hi);

// Waits for one key and returns it, a to z turned into A to Z; prints nothing.
// Throws InputEnded when the input has ended.
uint8_t ReadKey(EditorPlatform& platform);

// The number a typed text begins with: leading blanks skipped, an optional
// sign ("+" or "-"), at least one digit, and an optional decimal point with
// its fraction ("5." is 5; ".5" begins with no number). Anything after the
// number is ignored ("12abc" is 12, "1e3" is 1). The value is rounded to the
// nearest integer, a half to the even neighbour (2.5 gives 2, 3.5 gives 4).
// A text that begins with no number gives 0. Numbers of 19 digits and more
// come out as the largest or smallest 64-bit number, which no field takes.
int64_t NumberOfText(std::string_view text);

// A typed text as the value of a numeric field with the range lo to hi: its
// number, or nothing when the number lies outside the range (also when it is
// too large for the field's integer type, which holds the range).
std::optional<int16_t> Int16Entry(std::string_view text, int16_t lo, int16_t hi);
std::optional<int32_t> Int32Entry(std::string_view text, int32_t lo, int32_t hi);

// Passes the entry on; an entry refused (nothing) sounds the refusal beep
// first, so that a value the editor does not take never passes silently.
template <typename T>
std::optional<T> BeepIfRefused(Tone& tone, std::optional<T> entry) {
  if (!entry) RefusalBeep(tone);
  return entry;
}

// Plain form: the digits, "-" in front of a negative number ("5", "-20").
std::string PlainNumber(int64_t value);

// Print form: a blank or "-", the digits, a blank (" 25 ", "-3 ").
std::string PrintNumber(int64_t value);

// Prints a text with line end, broken between words into lines that leave
// the screen's last column free (79 characters of 80, 59 of 60): a line that
// filled it would leave a blank row behind. A line end in the text starts a
// new line.
void PrintWrapped(Console& console, std::string_view text);

// A line of the editor's own, a prompt's or a help text: light green,
// through PrintWrapped.
void Say(Console& console, std::string_view text);

// One line of a menu: colour 9 " <", colour 14 the key, colour 9 "] ",
// colour 11 the text, with line end.
void DrawMenuItem(Console& console, std::string_view key, std::string_view text);

// The start of a record line: colour 9 "─<", colour 14 the key, colour 9 "] ",
// colour 11 the label, colour 1 " : ", then colour 14 for the value that the
// caller prints.
void DrawFieldLabel(Console& console, std::string_view key, std::string_view label);

// The end of every screen: colour 7 "  - ", colour 15 the prompt, then colour
// 14 and one key read with ReadKey, which it returns.
uint8_t SelectionPrompt(EditorPlatform& platform, std::string_view prompt);

}  // namespace corvane

#endif  // CORVANE_EDITOR_INPUT_H_
