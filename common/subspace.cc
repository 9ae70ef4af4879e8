// Subspace message records.
#include "common/subspace.h"

#include <algorithm>
#include <cstdio>

#include "common/coding.h"
#include "common/counted_string.h"
#include "platform/error.h"

namespace corvane {
namespace {

void PutCountedString(MessageBytes& bytes, size_t offset, std::string_view text,
                      size_t capacity) {
  // The counted field is copied in at `offset`. The bytes around it keep what the caller put
  // there, which is zero for a fresh MessageBytes.
  const std::vector<uint8_t> field = WriteCountedString(text, capacity);
  std::copy(field.begin(), field.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace

std::string MessageTimeText(const LocalTime& time) {
  // Hour 0 becomes 12, hours 1 to 12 stay as they are, and 13 to 23 lose 12: 21 gives 9.
  const int hour = time.hour == 0 ? 12 : time.hour <= 12 ? time.hour : time.hour - 12;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d %s", hour, time.minute, time.second,
                time.hour <= 11 ? "AM" : "PM");
  return text;
}

std::string MessageDateText(const LocalTime& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", time.month, time.day,
                (time.year + 12) % 100);
  return text;
}

std::string NumberText(int64_t value) {
  // 42 gives " 42", 0 gives " 0" and -3 gives "-3".
  return value >= 0 ? " " + std::to_string(value) : std::to_string(value);
}

MessageBytes EncodeSubspaceMessage(std::string_view text, int16_t recipient,
                                   int16_t first_line_flag, const LocalTime& time) {
  using namespace message_field;
  // A text of exactly 160 characters is accepted. The check comes before anything is encoded.
  if (text.size() > kTextCapacity) {
    throw Error(ErrorKind::kInvalid, "a subspace message line of " +
                                         std::to_string(text.size()) +
                                         " characters is longer than 160: " +
                                         std::string(text));
  }
  MessageBytes bytes{};
  PutCountedString(bytes, kText, text, kTextCapacity);
  // The value is written low byte first: -2 becomes 0xFE, 0xFF.
  PutInt16(&bytes[kRecipient], recipient);
  PutInt16(&bytes[kFirstLineFlag], first_line_flag);
  PutCountedString(bytes, kTime, MessageTimeText(time), kTimeLength);
  PutCountedString(bytes, kDate, MessageDateText(time), kDateLength);
  return bytes;
}

void SendSubspaceMessage(File& messages, Clock& clock, std::string_view text,
                         int16_t recipient, int16_t first_line_flag) {
  const MessageBytes bytes =
      EncodeSubspaceMessage(text, recipient, first_line_flag, clock.Now());
  // Both this check and the length check run before Append, so any error leaves the file as it
  // was.
  if (const std::string partial = PartialMessage(messages); !partial.empty()) {
    throw Error(ErrorKind::kCorrupt, partial);
  }
  messages.Append(bytes);
}

std::string PartialMessage(File& messages) {
  const uint64_t length = messages.Size();
  // For example, 189 % 186 = 3, so the last record lacks 186 − 3 = 183 bytes.
  const uint64_t over = length % message_field::kSize;
  if (over == 0) return "";
  return messages.name() + ": " + std::to_string(length) + " bytes long, not whole messages of " +
         std::to_string(message_field::kSize) + " bytes: the last one lacks " +
         std::to_string(message_field::kSize - over) +
         " bytes; no message is added until it is mended";
}

SubspaceMessage DecodeSubspaceMessage(const MessageBytes& bytes) {
  using namespace message_field;
  const std::span<const uint8_t> all(bytes);
  SubspaceMessage message;
  // Each span covers the length byte and the field's capacity, so a length byte above the capacity
  // cannot read into the next field.
  message.text = ReadCountedString(all.subspan(kText, kTextCapacity + 1));
  message.recipient = GetInt16(&bytes[kRecipient]);
  message.firstLineFlag = GetInt16(&bytes[kFirstLineFlag]);
  message.time = ReadCountedString(all.subspan(kTime, kTimeLength + 1));
  message.date = ReadCountedString(all.subspan(kDate, kDateLength + 1));
  return message;
}

namespace {

// A character that is not a hexadecimal digit gives -1, which makes the '~' before it plain text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

void ForEachColorRun(std::string_view text,
                     const std::function<void(int color, std::string_view run)>& run) {
  int color = -1;
  size_t start = 0;
  // The loop stops one character short of the end, so a '~' in the last position is never read as
  // a code and stays text.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    const int digit = text[i] == '~' ? HexDigit(text[i + 1]) : -1;
    if (digit < 0) continue;
    // Empty pieces are not reported: "~e~F" yields only the run after ~F.
    if (i > start) run(color, text.substr(start, i - start));
    color = digit;
    start = i + 2;
    // This skips the digit. In "a~~1b" the first '~' is text (the next character is '~'), and the
    // second '~' starts a code.
    ++i;
  }
  // A text ending in a code has no remainder, so "~C" yields no run at all.
  if (start < text.size()) run(color, text.substr(start));
}

std::string StripColorCodes(std::string_view text) {
  std::string plain;
  // The colours are ignored; the pieces are joined in order.
  ForEachColorRun(text, [&plain](int, std::string_view piece) { plain += piece; });
  return plain;
}

}  // namespace corvane
