// Breaking a text into lines between words, for help texts shown on a screen
// or printed by --help.
#ifndef CORVANE_COMMON_WORD_WRAP_H_
#define CORVANE_COMMON_WORD_WRAP_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The lines of `text`, each of at most `width` characters (bytes), broken
// at blanks; the blanks at a break are dropped. A word longer than a line is
// split. A line end in the text ends a line; an empty text gives one empty
// line. `width` is at least 1.
std::vector<std::string> WrapWords(std::string_view text, size_t width);

}  // namespace corvane

#endif  // CORVANE_COMMON_WORD_WRAP_H_
