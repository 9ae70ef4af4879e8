// Searching and extending the announcement file.
#include <gtest/gtest.h>

#include "common/announcements.h"
#include "platform/error.h"
#include "platform/test_support.h"

namespace corvane {
namespace {

TEST(ContainsAnnouncement, FindsTheTextWithinALine) {
  const std::string kill = "Zyra~6 DESTROYED ~1Feccixu Vachiat";
  const struct {
    const char* name;
    std::string file;
    std::string text;
    bool found;
  } cases[] = {
      {"line ends with the text", "x\r\nCaptain " + kill + "\r\n", kill, true},
      {"line is just the text", kill + "\r\n", kill, true},
      {"text twice", kill + "\r\n" + kill + "\r\n", kill, true},
      {"no final line end", "first\r\nCaptain " + kill, kill, true},
      {"empty file", "", kill, false},
      {"other letter case", "zyra~6 destroyed ~1feccixu vachiat\r\n", kill, false},
      {"colour codes count", "Zyra DESTROYED Feccixu Vachiat\r\n", kill, false},
      {"line shorter than the text", "Zyra~6\r\n", kill, false},
      {"text across two lines", "abc\r\ndef\r\n", "cd", false},
      {"a line of 3 MiB", std::string(3 << 20, 'x') + kill + "\r\n", kill, true},
      {"empty text, a line", "\r\nx\r\n", "", true},
      {"empty text, only line ends", "\r\n\r\n", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    dir.Write("TWOPENG.DAT", c.file);
    auto fs = NewDirectoryFileSystem(dir.path());
    EXPECT_EQ(ContainsAnnouncement(*fs, c.text), c.found);
    // The same with tiny blocks, so that texts fall across block boundaries.
    for (size_t block : {1, 2, 7, 34, 35, 36}) {
      SCOPED_TRACE(block);
      EXPECT_EQ(ContainsAnnouncement(*fs, c.text, block), c.found);
    }
  }
}

TEST(ContainsAnnouncement, TextAtEveryPositionAroundABlockBoundary) {
  const std::string text = "~6 DESTROYED ~1Vuji Faevvus";
  for (size_t at = 0; at < 40; ++at) {
    SCOPED_TRACE(at);
    testing::TempDir dir;
    dir.Write("twopeng.dat", std::string(at, '.') + text + std::string(5, '.'));
    auto fs = NewDirectoryFileSystem(dir.path());
    EXPECT_TRUE(ContainsAnnouncement(*fs, text, 32));
    EXPECT_FALSE(ContainsAnnouncement(*fs, text + "!", 32));
  }
}

TEST(FindAnnouncement, EveryPlaceOnceWithTheBytesBeforeIt) {
  testing::TempDir dir;
  dir.Write("TWOPENG.DAT", std::string("Al~6 DESTROYED ~1X\r\nBeatrix~6 DESTROYED ~1X\r\n"
                                       "~6 DESTROYED ~1X"));
  auto fs = NewDirectoryFileSystem(dir.path());
  for (size_t block : {1, 2, 3, 5, 17, 18, 19, 40, 1 << 20}) {
    SCOPED_TRACE(block);
    std::vector<std::string> befores;
    EXPECT_FALSE(FindAnnouncement(
        *fs, "~6 DESTROYED ~1X", 5,
        [&](std::string_view before) {
          befores.emplace_back(before);
          return false;
        },
        block));
    EXPECT_EQ(befores, (std::vector<std::string>{"Al", "atrix", "~1X\r\n"}));
    int calls = 0;
    EXPECT_TRUE(FindAnnouncement(
        *fs, "~6 DESTROYED ~1X", 0, [&](std::string_view) { return ++calls == 2; }, block));
    EXPECT_EQ(calls, 2);
  }
}

TEST(ContainsAnnouncement, AMissingFileIsAnError) {
  testing::TempDir dir;
  auto fs = NewDirectoryFileSystem(dir.path());
  try {
    ContainsAnnouncement(*fs, "x");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kNotFound);
    EXPECT_NE(std::string(e.what()).find("TWOpenG.Dat"), std::string::npos);
  }
  EXPECT_TRUE(dir.Names().empty());
}

TEST(AppendAnnouncement, AppendsLinesWithCrLf) {
  testing::TempDir dir;
  auto fs = NewDirectoryFileSystem(dir.path());
  AppendAnnouncement(*fs, {"~5one", "two"}, kRescueReportFileName);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"TwOpenG.Dat"});
  AppendAnnouncement(*fs, {"three"});  // found whatever the case of its name
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"TwOpenG.Dat"});
  EXPECT_EQ(dir.ReadText("TwOpenG.Dat"), "~5one\r\ntwo\r\nthree\r\n");
  EXPECT_TRUE(ContainsAnnouncement(*fs, "three"));

  testing::TempDir other;
  other.Write("TWOPENG.DAT", std::string("no line end"));
  auto other_fs = NewDirectoryFileSystem(other.path());
  AppendAnnouncement(*other_fs, {"next"});
  EXPECT_EQ(other.ReadText("TWOPENG.DAT"), "no line endnext\r\n");
}

// Every block size from 1 up, so that block boundaries fall inside lines,
// between CR and LF, and on line ends.
TEST(LastAnnouncementLines, TheLastLinesOldestFirst) {
  using Lines = std::vector<std::string>;
  const struct {
    const char* name;
    std::string file;
    size_t count;
    Lines expected;
  } cases[] = {
      {"empty file", "", 5, {}},
      {"fewer lines than asked", "one\r\ntwo\r\n", 5, {"one", "two"}},
      {"the last two", "one\r\ntwo\r\nthree\r\n", 2, {"two", "three"}},
      {"no line end at the end", "one\r\ntwo", 5, {"one", "two"}},
      {"lone LF and empty lines", "a\n\r\n\r\nb\n", 3, {"", "", "b"}},
      {"only a line end", "\r\n", 3, {""}},
      {"none asked", "one\r\n", 0, {}},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    dir.Write("TWOPENG.DAT", c.file);
    auto fs = NewDirectoryFileSystem(dir.path());
    for (size_t block = 1; block <= c.file.size() + 1; ++block) {
      SCOPED_TRACE(std::string(c.name) + ", block " + std::to_string(block));
      EXPECT_EQ(LastAnnouncementLines(*fs, c.count, block), c.expected);
    }
  }
  testing::TempDir missing;
  auto fs = NewDirectoryFileSystem(missing.path());
  EXPECT_THROW(LastAnnouncementLines(*fs, 3), Error);
  EXPECT_TRUE(missing.Names().empty());
}

}  // namespace
}  // namespace corvane
