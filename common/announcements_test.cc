// Searching and extending the announcement file.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "common/announcements.h"
#include "platform/error.h"
#include "testing/game_files.h"
#include "testing/memory_file_system.h"
#include "testing/test_support.h"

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

TEST(ContainsAnnouncement, AMissingFileSearchesAsEmpty) {
  testing::TempDir dir;
  auto fs = NewDirectoryFileSystem(dir.path());
  EXPECT_FALSE(ContainsAnnouncement(*fs, "x"));
  EXPECT_FALSE(ContainsAnnouncement(*fs, ""));
  EXPECT_EQ(AnnouncementFileLength(*fs), 0u);
  AnnouncementPass pass;
  pass.Add("~6 DESTROYED ~1X", {""});
  EXPECT_FALSE(pass.Contains(*fs, "~6 DESTROYED ~1X", 0));
  EXPECT_TRUE(dir.Names().empty());
}

// Where one search per text would find the first of `names` that a place
// of `text` at or after `from` gives (the longest name standing right before
// the place, the first of equal ones), worked out plainly from the file's
// bytes.
int PlainAnswer(const std::string& file, const std::string& text,
                const std::vector<std::string>& names, uint64_t from) {
  if (from > file.size()) from = 0;
  if (text.empty() || text.find_first_of("\r\n") != std::string::npos) return -1;
  int first = -1;
  for (size_t at = file.find(text, from); at != std::string::npos; at = file.find(text, at + 1)) {
    int given = -1;
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string& name = names[i];
      if (name.find_first_of("\r\n") == std::string::npos && at >= name.size() &&
          file.compare(at - name.size(), name.size(), name) == 0 &&
          (given < 0 || name.size() > names[static_cast<size_t>(given)].size())) {
        given = static_cast<int>(i);
      }
    }
    if (given >= 0 && (first < 0 || given < first)) first = given;
  }
  return first;
}

// The longest names the game's files hold.
const std::string kLongName(41, 'N');
const std::string kLongPilot = std::string(39, 'P') + "!";

struct Query {
  std::string text;
  std::vector<std::string> names;
};

// The searches of a run: public and personal kills, a destroyer among names,
// a Star Port, texts that overlap, a text with no anchor, CR and LF inside
// texts and names.
const std::vector<Query> kQueries = {
    {"DESTROYED ~1Vuji Faevvus", {""}},
    {"~6 DESTROYED ~1Vuji Faevvus", {"Zyra", "Kel", "", "Ke"}},
    {"~6 DESTROYED ~1Vuji Faevvus", {"Zyra", "Kel"}},
    {"Kel~6 DESTROYED ~1Vuji Faevvus", {""}},
    {"Kel~6 DESTROYED ~1Vuji", {""}},
    {"Zyra~6 DESTROYED ~1Vuji Faevvus", {""}},
    {"Zyra~6 DESTROYED ~5the Star Port in sector ~242", {""}},
    {"DESTROYED ~1", {""}},
    {"DESTROYED ~1V", {""}},
    {"~1X DESTROYED ~1X", {""}},
    {"DESTROYED ~1X DESTROYED ~1X", {""}},
    {"Vuji Faevvus", {""}},
    {"Ze\r\nro~6 DESTROYED ~1Vuji Faevvus", {""}},
    {"~6 DESTROYED ~1Vu\nji", {""}},
    {"~6 DESTROYED ~1Vuji Faevvus", {"ro", "Ze\r\nro", "\nro"}},
    {"~6 DESTROYED ~1" + kLongPilot, {"Zyra", kLongName}},
    // A name that ends another, in either order, and twice.
    {"~6 DESTROYED ~1Vuji Faevvus", {"Vane", "Tessaly Vane", ""}},
    {"~6 DESTROYED ~1Vuji Faevvus", {"Tessaly Vane", "Vane", "Vane"}},
};

// Whether the text holds four bytes after its first "DESTROYED ~".
bool HasKey(const std::string& text) {
  const size_t anchor = text.find("DESTROYED ~");
  return anchor != std::string::npos && text.size() >= anchor + 15;
}

std::string Repeated(const std::string& text, size_t times) {
  std::string all;
  for (size_t i = 0; i < times; ++i) all += text;
  return all;
}

const std::vector<std::string> kFiles = {
    "",
    "Old~6 DESTROYED ~1Napi Tochiez\r\n",
    "Zyra~6 DESTROYED ~1Vuji Faevvus\r\nKel~6 DESTROYED ~1Vuji Faevvus\r\n",
    "Kel~6 DESTROYED ~1Vuji Faevvus",  // the file is nothing but the kill
    "~6 DESTROYED ~1Vuji Faevvus\r\nZyra~6 DESTROYED ~1Vuji\r\n",
    "~1X DESTROYED ~1X DESTROYED ~1X DESTROYED ~1X\r\n",
    "Ze\r\nro~6 DESTROYED ~1Vuji Faevvus\r\n~6 DESTROYED ~1Vu\nji\r\n",
    "~2Tessaly Vane~6 DESTROYED ~1Vuji Faevvus\r\nVane~6 DESTROYED ~1Napi Tochiez\r\n",
    "Tessaly Vane~6 DESTROYED ~1Vuji Faevvus\r\nKel~6 DESTROYED ~1Vuji Faevvus\r\n"
    "Vane~6 DESTROYED ~1Vuji Faevvus\r\n",
    std::string(300, 'Y') + "DESTROYED DESTROYED ~DESTROYED ~1Vuji Faevvus" + std::string(3, 'Y'),
    "Zyra~6 DESTROYED ~5the Star Port in sector ~242\r\nZyra~6 DESTROYED ~5the Star Port",
    std::string(5000, 'x') + "Kel~6 DESTROYED ~1Vuji Faevvus" + std::string(70, '.') +
        "Zyra~6 DESTROYED ~1Vuji Faevvus\r\n",
    std::string(90, '-') + kLongName + "~6 DESTROYED ~1" + kLongPilot + "\r\n" + kLongName +
        "~6 DESTROYED ~1" + kLongPilot.substr(1),
    // Every line a kill line, as thick as the pass ever sees them.
    Repeated("Zyra~6 DESTROYED ~1Vuji Faevvu\r\n", 150) + "Kel~6 DESTROYED ~1Vuji Faevvus" +
        Repeated("~6 DESTROYED ~1Vuji\r\nZyra~6 DESTROYED ~1Vu", 41) +
        "Zyra~6 DESTROYED ~1Vuji Faevvus\r\n" + Repeated("DESTROYED ~DESTROYED ~1", 3),
    // As thick, the kills of the names searched for only after the first
    // 4 KiB, beside names not searched for and one whose first byte differs
    // from theirs only in its highest bit.
    Repeated("Kel~6 DESTROYED ~1Napi Tochiez\r\n", 150) +
        Repeated("Zyra~6 DESTROYED ~1Vuji Faevvus\r\nKe~6 DESTROYED ~1\xD6uji Faevvus\r\n"
                 "Kel~6 DESTROYED ~1Napi Tochiez\r\n",
                 20) +
        Repeated("Kel~6 DESTROYED ~1Napi Tochiez\r\n", 10),
};

// A file system that counts the bytes read from the files it opens for
// reading, and keeps the largest read asked for. Its files cannot be looked
// at in place, or, with `shrink_once`, tell the first time they are that
// they were shortened meanwhile.
class CountingFileSystem : public testing::ForwardingFileSystem {
 public:
  explicit CountingFileSystem(FileSystem& base, bool shrink_once = false)
      : ForwardingFileSystem(base), shrink_once_(shrink_once) {}
  uint64_t read() const { return read_; }
  size_t largest() const { return largest_; }

  std::unique_ptr<File> OpenForReading(std::string_view name) override {
    return std::make_unique<Counted>(ForwardingFileSystem::OpenForReading(name), read_, largest_,
                                     shrink_once_);
  }

 private:
  class Counted : public testing::ForwardingFile {
   public:
    Counted(std::unique_ptr<File> file, uint64_t& read, size_t& largest, bool& shrink_once)
        : ForwardingFile(std::move(file)), read_(read), largest_(largest), shrink_once_(shrink_once) {}
    InPlace ScanInPlace(uint64_t, size_t, AnchorScan&) override {
      if (!shrink_once_) return InPlace::kNotAvailable;
      shrink_once_ = false;
      return InPlace::kShrank;
    }
    size_t Read(uint64_t offset, std::span<uint8_t> out) override {
      const size_t got = base().Read(offset, out);
      read_ += got;
      largest_ = std::max(largest_, out.size());
      return got;
    }

   private:
    uint64_t& read_;
    size_t& largest_;
    bool& shrink_once_;
  };
  uint64_t read_ = 0;
  size_t largest_ = 0;
  bool shrink_once_;
};

TEST(AnnouncementPass, AnswersAsOneSearchPerText) {
  for (size_t f = 0; f < kFiles.size(); ++f) {
    const std::string& file = kFiles[f];
    SCOPED_TRACE("file " + std::to_string(f));
    testing::TempDir dir;
    dir.Write("TWOPENG.DAT", file);
    auto real = NewDirectoryFileSystem(dir.path());
    CountingFileSystem reading(*real);
    const std::vector<uint64_t> starts = {
        0, 1, 20, 33, 34, 35, 5030, file.size() - std::min<size_t>(file.size(), 40), file.size(),
        file.size() + 1};
    // Blocks so small that places, anchors and names fall across their
    // boundaries everywhere, and the size a run uses; the file looked at in
    // place, and read. A pass whose searches all have a key after their
    // anchor skips the anchors no key can follow, where anchors are thick
    // in a large block.
    for (FileSystem* fs : {static_cast<FileSystem*>(real.get()), &static_cast<FileSystem&>(reading)}) {
      SCOPED_TRACE(fs == &reading ? "read" : "in place");
      for (const auto& [block, keyed] : {std::pair<size_t, bool>{1, false}, {2, false}, {5, false},
                                         {11, false}, {16, false}, {31, false}, {64, false},
                                         {1 << 17, false}, {64, true}, {1 << 17, true}}) {
        SCOPED_TRACE("block " + std::to_string(block) + (keyed ? ", only searches with a key" : ""));
        AnnouncementPass pass(block);
        for (const Query& q : kQueries) {
          if (!keyed || HasKey(q.text)) pass.Add(q.text, q.names);
        }
        for (const Query& q : kQueries) {
          SCOPED_TRACE(q.text);
          for (uint64_t from : starts) {
            SCOPED_TRACE(from);
            const int expected = PlainAnswer(file, q.text, q.names, from);
            EXPECT_EQ(pass.FindFirstName(*fs, q.text, q.names, from), expected);
            // The search of its own, as the pass makes it for what was not
            // added.
            EXPECT_EQ(AnnouncementPass(block).FindFirstName(*fs, q.text, q.names, from), expected);
          }
        }
      }
    }
  }
}

// The searches added with the lowest offset they will be asked from: the pass
// reads from there (or the whole file when the file is shorter), and answers
// stay those of one search per text from any offset, also below that one,
// while lines are appended and when the file is replaced by a shorter one.
TEST(AnnouncementPass, ReadsFromTheLowestMarkerAndAnswersAsOneSearchPerText) {
  const std::string kill = "Kel~6 DESTROYED ~1Vuji Faevvus\r\n";
  for (size_t f = 1; f < kFiles.size(); ++f) {
    const std::string& original = kFiles[f];
    SCOPED_TRACE("file " + std::to_string(f));
    const uint64_t size = original.size();
    // At the start, in the middle of a line or of a name, at the end, past it.
    for (uint64_t marker : {uint64_t{0}, uint64_t{1}, uint64_t{20}, size / 2, size - 3, size,
                            size + 1, size + 40}) {
      SCOPED_TRACE("marker " + std::to_string(marker));
      // In place, read, and in place but told once that the file shrank.
      for (const auto& [block, way] : {std::pair<size_t, int>{5, 0}, {1 << 17, 0}, {5, 1}, {5, 2}}) {
        SCOPED_TRACE("block " + std::to_string(block) + " way " + std::to_string(way));
        MemoryFileSystem memory;
        CountingFileSystem counting(memory, way == 2);
        FileSystem& fs = way == 0 ? static_cast<FileSystem&>(memory) : counting;
        std::string file = original;
        memory.SetFile("TWOPENG.DAT", testing::Bytes(file.begin(), file.end()));
        AnnouncementPass pass(block);
        for (const Query& q : kQueries) pass.Add(q.text, q.names, marker + 7);
        for (const Query& q : kQueries) pass.Add(q.text, q.names, marker);  // the lowest counts
        const auto ask_all = [&](const char* step) {
          SCOPED_TRACE(step);
          for (const Query& q : kQueries) {
            SCOPED_TRACE(q.text);
            for (uint64_t from : {marker, marker + 1, marker + 7, marker - std::min<uint64_t>(
                                                                       marker, 2), uint64_t{0}}) {
              EXPECT_EQ(pass.FindFirstName(fs, q.text, q.names, from),
                        PlainAnswer(file, q.text, q.names, from))
                  << "from " << from;
            }
          }
        };
        ask_all("as it is");
        // The run or the game appends between two questions, once a kill
        // line, once one whose name stands before the marker's end.
        file += kill;
        AppendAnnouncement(fs, {kill.substr(0, kill.size() - 2)});
        ask_all("a kill appended");
        file += "Zyra~6 DESTROYED ~1" + kLongPilot + "\r\n";
        AppendAnnouncement(fs, {"Zyra~6 DESTROYED ~1" + kLongPilot});
        ask_all("another appended");
        // The sysop trims the file, then the game writes again.
        file = original.substr(original.size() / 3);
        memory.SetFile("TWOPENG.DAT", testing::Bytes(file.begin(), file.end()));
        ask_all("trimmed");
        file += kill + kill;
        AppendAnnouncement(fs, {kill.substr(0, kill.size() - 2), kill.substr(0, kill.size() - 2)});
        ask_all("trimmed, then appended");
      }
    }
  }
}

TEST(AnnouncementPass, ReadsTheFileOnceAndThenOnlyWhatWasAppended) {
  testing::TempDir dir;
  const std::string old_news = std::string(100000, 'x') + "\r\n";
  dir.Write("TWOPENG.DAT", old_news);
  auto real = NewDirectoryFileSystem(dir.path());
  CountingFileSystem fs(*real);
  AnnouncementPass pass;
  for (const Query& q : kQueries) pass.Add(q.text, q.names);
  // Every search of the run, one after the other; a text without the anchor
  // would be searched alone.
  for (const Query& q : kQueries) {
    if (q.text.find("DESTROYED ~") != std::string::npos) {
      EXPECT_EQ(pass.FindFirstName(fs, q.text, q.names, 0), -1);
    }
  }
  const uint64_t witnesses = 2 * 200 * kQueries.size();  // first and last bytes, re-read
  EXPECT_LE(fs.read(), old_news.size() + witnesses);

  // The run appends a line, and a later search finds it after reading the
  // new bytes only.
  const uint64_t before = fs.read();
  AppendAnnouncement(fs, {"Kel~6 DESTROYED ~1Vuji Faevvus"});
  EXPECT_EQ(pass.FindFirstName(fs, kQueries[1].text, kQueries[1].names, 0), 1);
  EXPECT_TRUE(pass.Contains(fs, "DESTROYED ~1Vuji Faevvus", old_news.size()));
  EXPECT_LE(fs.read() - before, 2 * 200 + 32 + 2 * 200);
}

TEST(AnnouncementPass, ReadsOnlyWhatFollowsTheLowestMarker) {
  testing::TempDir dir;
  const std::string old_news = std::string(100000, 'x') + "\r\n";
  const std::string kill = "Kel~6 DESTROYED ~1Vuji Faevvus";
  dir.Write("TWOPENG.DAT", old_news + "Zyra~6 DESTROYED ~1Vuji Faevvus\r\n");
  auto real = NewDirectoryFileSystem(dir.path());
  CountingFileSystem fs(*real);
  AnnouncementPass pass;
  for (uint64_t marker : {old_news.size() + 900, old_news.size()}) {
    pass.Add("~6 DESTROYED ~1Vuji Faevvus", {"Kel", "Zyra"}, marker);
  }
  EXPECT_EQ(pass.FindFirstName(fs, "~6 DESTROYED ~1Vuji Faevvus", {"Kel", "Zyra"},
                               old_news.size()), 1);
  AppendAnnouncement(fs, {kill});
  EXPECT_EQ(pass.FindFirstName(fs, "~6 DESTROYED ~1Vuji Faevvus", {"Kel", "Zyra"},
                               old_news.size() + 10), 0);
  EXPECT_LE(fs.read(), 4 * 200 + 2 * kill.size());

  // A marker past the end (the file was trimmed): one reading of the whole
  // file answers every question.
  AnnouncementPass trimmed;
  trimmed.Add("~6 DESTROYED ~1Vuji Faevvus", {"Kel", "Zyra"}, 1 << 20);
  const uint64_t before = fs.read();
  for (int ask = 0; ask < 3; ++ask) {
    EXPECT_EQ(trimmed.FindFirstName(fs, "~6 DESTROYED ~1Vuji Faevvus", {"Kel", "Zyra"}, 1 << 20),
              0);
  }
  EXPECT_LE(fs.read() - before, AnnouncementFileLength(fs) + 4 * 200);
}

TEST(AnnouncementPass, AFileReplacedOrTrimmedIsReadAgainWhole) {
  const std::string kill = "Kel~6 DESTROYED ~1Vuji Faevvus\r\n";
  const std::string other = "Zyra~6 DESTROYED ~1Vuji Faevvus\r\n";
  const struct {
    const char* name;
    std::string first, then;
  } cases[] = {
      {"grown", "x\r\n", "x\r\n" + kill},
      {"shorter", std::string(500, '-') + kill, kill},
      {"trimmed to nothing", kill, ""},
      {"removed", kill, "(removed)"},
      {"created", "(removed)", kill},
      {"replaced, as long", kill + std::string(500, '-'), other + std::string(500, '-') + "x"},
      {"replaced, longer, same start", std::string(500, '-') + kill,
       std::string(500, '-') + other + std::string(600, '-')},
      {"replaced, longer, same end", other + std::string(500, '-'),
       kill + std::string(500, '-') + "\r\n"},
  };
  const std::vector<std::string> names = {"Zyra", "Kel"};
  const std::string text = "~6 DESTROYED ~1Vuji Faevvus";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t block : {7, 1 << 17}) {
      testing::TempDir dir;
      auto fs = NewDirectoryFileSystem(dir.path());
      AnnouncementPass pass(block);
      pass.Add(text, names);
      for (const std::string* file : {&c.first, &c.then}) {
        if (*file == "(removed)") {
          if (!fs->Find("TWOPENG.DAT").empty()) fs->Remove("TWOPENG.DAT");
        } else {
          dir.Write("TWOPENG.DAT", *file);
          fs->Relist();  // a file created meanwhile is seen by the next run
        }
        const std::string now = *file == "(removed)" ? "" : *file;
        for (uint64_t from : {uint64_t{0}, uint64_t{502}}) {
          EXPECT_EQ(pass.FindFirstName(*fs, text, names, from), PlainAnswer(now, text, names, from))
              << from;
        }
      }
    }
  }
}

TEST(AnnouncementPass, MemoryStaysBoundedOnALongLineWithoutAnEnd) {
  // 8 MiB of one line with no line end, the kill at its very end: every read
  // asks for about a block, and stops at the length the file had when opened.
  testing::TempDir dir;
  const std::string text = "Kel~6 DESTROYED ~1Vuji Faevvus";
  std::string file(8 << 20, 'Y');
  file += text;
  dir.Write("TWOPENG.DAT", file);
  auto real = NewDirectoryFileSystem(dir.path());
  CountingFileSystem fs(*real);
  AnnouncementPass pass;
  pass.Add(text, {""});
  EXPECT_TRUE(pass.Contains(fs, text, 0));
  EXPECT_TRUE(ContainsAnnouncement(fs, text));
  EXPECT_FALSE(ContainsAnnouncement(fs, text + "!"));
  EXPECT_LE(fs.largest(), kAnnouncementBlockSize + 1024);
  EXPECT_LE(fs.read(), 3 * file.size() + 1024);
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
      {"lone CRs", "a\rb\r\rc\r", 4, {"a", "b", "", "c"}},
      {"CR LF split from its line", "a\r\r\nb", 3, {"a", "", "b"}},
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

// A line of any length, or a file without line ends, costs a bounded read:
// the line is given as its last bytes, and nothing before it is looked for.
TEST(LastAnnouncementLines, ALongLineIsCutAndEndsTheReading) {
  testing::TempDir dir;
  const std::string longest(kLongestShownAnnouncement, 'y');
  dir.Write("TWOPENG.DAT", "first\r\n" + std::string(8 << 20, 'x') + longest + "\r\nlast\r\n");
  auto base = NewDirectoryFileSystem(dir.path());
  CountingFileSystem counting(*base);
  EXPECT_EQ(LastAnnouncementLines(counting, 3), (std::vector<std::string>{longest, "last"}));
  EXPECT_LE(counting.read(), uint64_t{256} << 10);

  dir.Write("TWOPENG.DAT", std::string("one\r\nabcdefghij\r\nx\r\n"));
  for (const auto& [longest_line, lines, cut] :
       {std::tuple<size_t, std::vector<std::string>, bool>{5, {"fghij", "x"}, true},
        {10, {"one", "abcdefghij", "x"}, false}}) {
    SCOPED_TRACE(longest_line);
    bool was_cut = !cut;
    EXPECT_EQ(LastAnnouncementLines(*base, 3, 4, longest_line, &was_cut), lines);
    EXPECT_EQ(was_cut, cut);
  }
}

}  // namespace
}  // namespace corvane
