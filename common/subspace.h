// The game's subspace message file TWSMF.DAT: one 186-byte record per line of
// text for one player, appended at the end of the file. The game shows each
// player the lines addressed to them.
#ifndef CORVANE_COMMON_SUBSPACE_H_
#define CORVANE_COMMON_SUBSPACE_H_

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/file_system.h"

namespace corvane {

namespace message_field {
constexpr size_t kTextCapacity = 160;
constexpr size_t kText = 0;  // counted string of 160, zero bytes after the text
constexpr size_t kRecipient = 161;
constexpr size_t kFirstLineFlag = 163;
constexpr size_t kTime = 165;  // counted string of 11
constexpr size_t kTimeLength = 11;
constexpr size_t kDate = 177;  // counted string of 8
constexpr size_t kDateLength = 8;
constexpr size_t kSize = 186;
static_assert(kText + 1 + kTextCapacity == kRecipient);
static_assert(kTime + 1 + kTimeLength == kDate && kDate + 1 + kDateLength == kSize);
}  // namespace message_field

using MessageBytes = std::array<uint8_t, message_field::kSize>;

// The time stamp: 12-hour "hh:mm:ss" with " AM" or " PM"; hour 0 is 12 AM.
std::string MessageTimeText(const LocalTime& time);

// The date stamp "mm/dd/yy", the year being the calendar year plus 12. The
// header line of a public announcement carries the same text.
std::string MessageDateText(const LocalTime& time);

// A number as the game's texts place it: one blank before a number of zero
// or more, "-" before a negative one.
std::string NumberText(int64_t value);

// The record of one line. Error (kInvalid) for a text over 160 characters.
MessageBytes EncodeSubspaceMessage(std::string_view text, int16_t recipient,
                                   int16_t first_line_flag, const LocalTime& time);

// Appends the record of one line at the end of the file, stamped with one
// reading of the clock. A text over 160 characters is an error (kInvalid),
// and so is a file that is not whole records (kCorrupt, as PartialMessage
// says), before anything is written.
void SendSubspaceMessage(File& messages, Clock& clock, std::string_view text,
                         int16_t recipient, int16_t first_line_flag);

// "" when the file is whole records; otherwise a line naming the file, its
// length and the bytes of the last record it lacks. The partial record is
// left as it is: it may be one the game is still writing, and only the
// sysop can tell what else it is.
std::string PartialMessage(File& messages);

// One record as it stands in the file, for reading the messages back.
struct SubspaceMessage {
  std::string text;  // code page 437, colour codes as written
  int16_t recipient = 0;
  int16_t firstLineFlag = 0;
  std::string time;  // as stamped, "hh:mm:ss AM"
  std::string date;  // as stamped, "mm/dd/yy"
};

// Decodes a record; a length byte beyond its field reads the whole field.
SubspaceMessage DecodeSubspaceMessage(const MessageBytes& bytes);

// The colour codes of the game's texts: "~" followed by one hexadecimal digit
// sets the colour (0 to 15) of the text after it. Calls `run` for each piece
// of text between codes, in order, with the colour in force (-1 before the
// first code); a "~" not followed by a hexadecimal digit is text.
void ForEachColorRun(std::string_view text,
                     const std::function<void(int color, std::string_view run)>& run);

// The text with its colour codes removed.
std::string StripColorCodes(std::string_view text);

}  // namespace corvane

#endif  // CORVANE_COMMON_SUBSPACE_H_
