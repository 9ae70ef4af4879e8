// The journal: a torn one is discarded, a whole one finished exactly where it
// is still to be done, and a commit stopped anywhere comes back whole.
#include "common/journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/copy_on_write_file_system.h"
#include "platform/error.h"
#include "platform/test_support.h"

namespace corvane {
namespace {

using testing::Bytes;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

ChangeStep Change(std::string name, uint64_t offset, const std::string& before,
                  const std::string& after) {
  ChangeStep step;
  step.name = std::move(name);
  step.offset = offset;
  step.before = Text(before);
  step.after = Text(after);
  return step;
}

ChangeStep Append(std::string name, uint64_t length, const std::string& bytes) {
  ChangeStep step;
  step.kind = ChangeStep::kAppend;
  step.name = std::move(name);
  step.offset = length;
  step.after = Text(bytes);
  return step;
}

class JournalTest : public ::testing::Test {
 protected:
  void Finish() {
    FinishJournal(*files_, [this](const std::string& line) { notes_.push_back(line); });
  }
  std::string Notes() const {
    std::string all;
    for (const std::string& n : notes_) all += n + "\n";
    return all;
  }
  std::map<std::string, Bytes> Snapshot() const {
    std::map<std::string, Bytes> all;
    for (const std::string& name : dir_.Names()) all[name] = dir_.Read(name);
    return all;
  }

  testing::TempDir dir_;
  std::unique_ptr<FileSystem> files_ = NewDirectoryFileSystem(dir_.path());
  std::vector<std::string> notes_;
};

TEST_F(JournalTest, EncodedStepsDecodeAsTheyWere) {
  ChangeStep rename;
  rename.kind = ChangeStep::kRename;
  rename.name = "Missions.Dat";
  rename.to = "Missions.Bak";
  const std::vector<ChangeStep> steps = {Change("TWData.Dat", 1u << 20, "ab", "cd"),
                                         Append("TWSMF.Dat", 372, "message"), rename};
  EXPECT_EQ(DecodeJournal(EncodeJournal(steps)), steps);
}

TEST_F(JournalTest, AJournalWrittenOnlyInPartIsDiscardedAndChangesNothing) {
  dir_.Write("A.DAT", std::string("0123456789"));
  const Bytes whole = EncodeJournal({Change("A.DAT", 2, "23", "xy"), Append("A.DAT", 10, "zz")});
  // Every prefix, and the whole with one byte of its body wrong.
  std::vector<Bytes> torn;
  for (size_t n = 0; n < whole.size(); ++n) torn.emplace_back(whole.begin(), whole.begin() + static_cast<long>(n));
  torn.push_back(whole);
  torn.back()[20] ^= 1;
  for (const Bytes& bytes : torn) {
    SCOPED_TRACE(bytes.size());
    EXPECT_EQ(DecodeJournal(bytes), std::nullopt);
    dir_.Write(kJournalFileName, bytes);
    notes_.clear();
    Finish();
    EXPECT_EQ(dir_.ReadText("A.DAT"), "0123456789");
    EXPECT_FALSE(dir_.Exists(kJournalFileName));
    EXPECT_NE(Notes().find("discarded"), std::string::npos);
  }
}

TEST_F(JournalTest, EachStepIsDoneOnlyWhereItIsStillToBeDone) {
  const struct {
    const char* name;
    std::string file;  // A.DAT when the journal is found
    ChangeStep step;
    std::string result;
    bool reported;
  } cases[] = {
      {"range holds its new bytes", "01xy456789", Change("A.DAT", 2, "2345", "xy45"), "01xy456789", false},
      {"range holds its old bytes", "0123456789", Change("A.DAT", 2, "2345", "xyzw"), "01xyzw6789", false},
      {"range cut short", "01xy456789", Change("A.DAT", 2, "2345", "xyzw"), "01xyzw6789", false},
      {"range the game changed", "01G3456789", Change("A.DAT", 2, "2345", "xyzw"), "01G3456789", true},
      {"append not begun", "0123456789", Append("A.DAT", 10, "abcd"), "0123456789abcd", false},
      {"append cut short", "0123456789ab", Append("A.DAT", 10, "abcd"), "0123456789abcd", false},
      {"append done", "0123456789abcd", Append("A.DAT", 10, "abcd"), "0123456789abcd", false},
      {"append done, the game appended after it", "0123456789abcdGG", Append("A.DAT", 10, "abcd"),
       "0123456789abcdGG", false},
      {"the game appended first", "0123456789GG", Append("A.DAT", 10, "abcd"), "0123456789GG", true},
      {"the file is shorter", "01234", Append("A.DAT", 10, "abcd"), "01234", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write("A.DAT", c.file);
    dir_.Write(kJournalFileName, EncodeJournal({c.step}));
    notes_.clear();
    Finish();
    EXPECT_EQ(dir_.ReadText("A.DAT"), c.result);
    EXPECT_FALSE(dir_.Exists(kJournalFileName));
    EXPECT_EQ(Notes().find("A.DAT: ") != std::string::npos, c.reported) << Notes();
    EXPECT_NE(Notes().find("finished"), std::string::npos);
  }
}

// A view that changes, appends, creates, deletes, and renames MISSIONS.DAT
// aside before making it anew, committed with a stop at every write; the
// next start's finish gives the directory before or after, never between.
TEST_F(JournalTest, ACommitStoppedAnywhereIsFinishedOrNeverHappened) {
  const auto lay_out = [this] {
    for (const std::string& name : dir_.Names()) std::filesystem::remove(dir_.path() + "/" + name);
    dir_.Write("MISSIONS.DAT", std::string("short"));
    dir_.Write("TWSMF.DAT", std::string("m1m2"));
    dir_.Write("TWDATA.DAT", std::string("player block"));
    dir_.Write("OLD.DAT", std::string("old"));
  };
  const auto change = [](FileSystem& files) {
    files.OpenExisting("TWDATA.DAT")->Write(0, Text("PLAYER"));
    files.OpenExisting("TWSMF.DAT")->Write(4, Text("m3m4"));
    files.Rename("missions.dat", "Missions.Bak");
    files.OpenOrCreate("Missions.Dat")->Write(0, Text("new mission file"));
    files.Remove("OLD.DAT");
    files.OpenOrCreate("TwOpenG.Dat")->Write(0, Text("news"));
  };
  lay_out();
  const auto before = Snapshot();
  change(*files_);
  const auto after = Snapshot();
  ASSERT_EQ(after.size(), 5u);

  int as_before = 0, as_after = 0;
  for (int k = 1;; ++k) {
    SCOPED_TRACE(k);
    lay_out();
    testing::FaultyFileSystem faulty(*files_);
    faulty.StopAtWrite(k);
    auto view = NewCopyOnWriteFileSystem(faulty);
    change(*view);
    EXPECT_EQ(Snapshot(), before) << "the view wrote into the directory";
    bool stopped = false;
    try {
      CommitView(faulty, *view, [](const std::string&) {});
    } catch (const testing::StopDead&) {
      stopped = true;
    }
    view.reset();
    if (!stopped) {
      EXPECT_EQ(Snapshot(), after);
      break;
    }
    Finish();
    EXPECT_EQ(Notes().find("left alone"), std::string::npos) << Notes();
    const auto now = Snapshot();
    EXPECT_TRUE(now == before || now == after);
    as_before += now == before;
    as_after += now == after;
  }
  EXPECT_GT(as_before, 0);
  EXPECT_GT(as_after, 3);
}

TEST_F(JournalTest, AViewThatChangedNothingWritesNoJournal) {
  dir_.Write("A.DAT", std::string("same"));
  testing::FaultyFileSystem counting(*files_);
  auto view = NewCopyOnWriteFileSystem(counting);
  view->OpenExisting("A.DAT")->Write(0, Text("same"));
  CommitView(counting, *view, [](const std::string&) {});
  EXPECT_EQ(counting.writes(), 0);
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"A.DAT"});
}

}  // namespace
}  // namespace corvane
