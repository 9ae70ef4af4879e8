// A text file's lines read from its end towards its start, in blocks, each
// byte once: the last lines of the announcement file, the mission history
// newest first. Memory stays bounded by one block and the longest line
// given, whatever the file's size or its lines' length.
#ifndef CORVANE_COMMON_BACKWARD_LINES_H_
#define CORVANE_COMMON_BACKWARD_LINES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace corvane {

class BackwardLines {
 public:
  // Reads `file`, which must outlive the reader, from the length it has now.
  BackwardLines(File& file, size_t block_size, size_t longest_line);

  // The line before the one given last, the file's last line first, without
  // its line end (CR LF, a lone LF or a lone CR). A last line without a line
  // end counts too; a line end that closes the file starts no empty line. A
  // line longer than `longest_line` bytes is given as its last
  // `longest_line` bytes, with `cut` set; the next call passes over the rest
  // of it. Nothing at the start of the file, nor once the file was found
  // shorter than the reader had it (the game shortened it meanwhile): the
  // line being read then is given as far as it was read.
  std::optional<std::string> Previous(bool& cut);

 private:
  // The next byte towards the start, or nothing at the start.
  std::optional<char> Back();

  File& file_;
  size_t longest_;
  std::vector<char> block_;
  uint64_t offset_;      // the bytes before this offset are still to be read
  size_t in_block_ = 0;  // the bytes of the block still to be given
  bool in_line_ = false;  // a line has begun: its line end or a byte was given
  bool after_lf_ = false;  // the byte after the one given last is a line's LF
  bool skipping_ = false;  // the rest of a line cut short is passed over
};

}  // namespace corvane

#endif  // CORVANE_COMMON_BACKWARD_LINES_H_
