// Lines read backwards: what the announcement file's tests leave to it, a
// reader that goes on past a line cut short.
#include "common/backward_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_support.h"

namespace corvane {
namespace {

// Every line to the start, each as "text" or "text (cut)".
std::vector<std::string> AllLines(File& file, size_t block, size_t longest) {
  BackwardLines reader(file, block, longest);
  std::vector<std::string> lines;
  bool cut = false;
  while (std::optional<std::string> line = reader.Previous(cut)) {
    lines.push_back(*line + (cut ? " (cut)" : ""));
  }
  return lines;
}

// Every block size from 1 up, so that block boundaries fall inside the line
// passed over and on its line ends.
TEST(BackwardLines, ALineCutShortIsPassedOverAndTheReadingGoesOn) {
  using Lines = std::vector<std::string>;
  const struct {
    const char* name;
    std::string file;
    Lines expected;
  } cases[] = {
      {"in the middle", "one\r\nabcdefghij\r\nx\r\n", {"x", "hij (cut)", "one"}},
      {"the first line", "abcdefghij\nx", {"x", "hij (cut)"}},
      {"the last line, no line end", "one\rabcdefghij", {"hij (cut)", "one"}},
      {"just long enough", "abc\r\n\r\n", {"", "abc"}},
  };
  for (const auto& c : cases) {
    testing::MemoryDir dir;
    dir.Write("F", c.file);
    auto file = dir.files().OpenForReading("F");
    for (size_t block = 1; block <= c.file.size() + 1; ++block) {
      SCOPED_TRACE(std::string(c.name) + ", block " + std::to_string(block));
      EXPECT_EQ(AllLines(*file, block, 3), c.expected);
    }
  }
}

// A file the game shortens while it is read: the reading ends with the line
// as far as it was read.
TEST(BackwardLines, AFileShortenedMeanwhileEndsTheReading) {
  testing::MemoryDir dir;
  dir.Write("F", std::string("old\r\nline one\r\nline two\r\n"));
  auto file = dir.files().OpenForReading("F");
  BackwardLines reader(*file, 8, 100);  // the last block holds " one\r\nli"
  bool cut = false;
  EXPECT_EQ(reader.Previous(cut), "line two");
  dir.Write("F", std::string("old\r\n"));
  EXPECT_EQ(reader.Previous(cut), " one");
  EXPECT_EQ(reader.Previous(cut), std::nullopt);
}

}  // namespace
}  // namespace corvane
