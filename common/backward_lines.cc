// Reading a file's lines backwards.
#include "common/backward_lines.h"

#include <algorithm>
#include <span>

namespace corvane {

// The block holds at least one byte even for a block size of 0, so every read moves the offset
// back. The offset starts at the file's size at construction, so bytes appended later are never
// read.
BackwardLines::BackwardLines(File& file, size_t block_size, size_t longest_line)
    : file_(file), longest_(longest_line), block_(std::max<size_t>(block_size, 1)),
      offset_(file.Size()) {}

std::optional<char> BackwardLines::Back() {
  if (in_block_ == 0) {
    if (offset_ == 0) return std::nullopt;
    // The first reads take whole blocks from the end, and the last read takes what is left. With a
    // file of 20 bytes and blocks of 8, the reads cover bytes 12 to 19, then 4 to 11, then 0 to 3.
    const size_t size = static_cast<size_t>(std::min<uint64_t>(block_.size(), offset_));
    offset_ -= size;
    const std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(block_.data()), size);
    if (file_.Read(offset_, bytes) < size) {
      offset_ = 0;  // the game shortened it meanwhile: read no more
      return std::nullopt;
    }
    in_block_ = size;
  }
  // The count runs down, so each block's bytes are given from its end towards its start.
  return block_[--in_block_];
}

std::optional<std::string> BackwardLines::Previous(bool& cut) {
  cut = false;
  std::string reversed;  // the line's bytes, last first
  for (std::optional<char> c; (c = Back());) {
    // The LF was met first, so a CR right before it is swallowed and CR LF ends one line, not two.
    if (*c == '\r' && after_lf_) {  // the CR of a CR LF
      after_lf_ = false;
      continue;
    }
    after_lf_ = *c == '\n';
    if (*c == '\r' || *c == '\n') {
      // A line end closes a line only if bytes or an end were met after it and no cut line is
      // being passed over. For "abc\r\n\r\n" the first end closes nothing, the second gives "",
      // and then "abc" follows.
      const bool ends_one = in_line_ && !skipping_;
      skipping_ = false;
      in_line_ = true;  // the line before ends here
      if (ends_one) return std::string(reversed.rbegin(), reversed.rend());
      continue;
    }
    in_line_ = true;
    if (skipping_) continue;
    // With longest 3, "abcdefghij" pushes j, i and h. Meeting g then gives "hij", cut, and the
    // rest up to the next line end is dropped.
    if (reversed.size() == longest_) {
      cut = skipping_ = true;
      return std::string(reversed.rbegin(), reversed.rend());
    }
    reversed.push_back(*c);
  }
  // At the start, or once a read fell short, the line begun is given. Clearing in_line_ makes the
  // next call give nothing.
  if (!in_line_ || skipping_) return std::nullopt;
  in_line_ = false;
  return std::string(reversed.rbegin(), reversed.rend());
}

}  // namespace corvane
