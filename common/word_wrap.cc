// Greedy word wrap: each line takes as many words as fit.
#include "common/word_wrap.h"

namespace corvane {

std::vector<std::string> WrapWords(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  size_t start = 0;
  do {
    const size_t end = std::min(text.find('\n', start), text.size());
    std::string_view paragraph = text.substr(start, end - start);
    std::string line;
    while (!paragraph.empty()) {
      const size_t word_start = paragraph.find_first_not_of(' ');
      if (word_start == std::string_view::npos) break;
      paragraph.remove_prefix(word_start);
      std::string_view word = paragraph.substr(0, std::min(paragraph.find(' '), paragraph.size()));
      paragraph.remove_prefix(word.size());
      if (!line.empty() && line.size() + 1 + word.size() > width) {
        lines.push_back(line);
        line.clear();
      }
      if (!line.empty()) line += ' ';
      // A word longer than a line fills lines of its own.
      while (line.size() + word.size() > width) {
        const size_t room = width - line.size();
        line += word.substr(0, room);
        word.remove_prefix(room);
        lines.push_back(line);
        line.clear();
      }
      line += word;
    }
    lines.push_back(line);
    start = end + 1;
  } while (start <= text.size());
  return lines;
}

}  // namespace corvane
