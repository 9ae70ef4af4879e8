// The journal: a torn one is discarded, a whole one finished exactly where it
// is still to be done, and a commit stopped anywhere comes back whole.
#include "common/journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "common/mission_file.h"
#include "common/mission_lock.h"
#include "common/subspace.h"
#include "platform/copy_on_write_file_system.h"
#include "platform/error.h"
#include "testing/test_support.h"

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

ChangeStep Append(std::string name, uint64_t length, const std::string& bytes,
                  ChangeStep::Kind kind = ChangeStep::kAppend) {
  ChangeStep step;
  step.kind = kind;
  step.name = std::move(name);
  step.offset = length;
  step.after = Text(bytes);
  return step;
}

ChangeStep AtEnd(std::string name, uint64_t length, const std::string& bytes) {
  return Append(std::move(name), length, bytes, ChangeStep::kAppendAtEnd);
}

ChangeStep DirectoryStep(ChangeStep::Kind kind, std::string name, std::string to = {}) {
  ChangeStep step;
  step.kind = kind;
  step.name = std::move(name);
  step.to = std::move(to);
  return step;
}

class JournalTest : public ::testing::Test {
 protected:
  // A start lists the directory afresh, as a program does.
  void Finish() {
    files_->Relist();
    FinishJournal(*files_, [this](const std::string& line) { notes_.push_back(line); });
  }
  std::string Notes() const {
    std::string all;
    for (const std::string& n : notes_) all += n + "\n";
    return all;
  }
  // Every file but the lock's, which is always empty.
  std::map<std::string, Bytes> Snapshot() const {
    std::map<std::string, Bytes> all;
    for (const std::string& name : dir_.Names()) {
      if (name != kLockFileName) all[name] = dir_.Read(name);
    }
    return all;
  }
  CommitResult Commit(FileSystem& files, CopyOnWriteFileSystem& view) {
    return CommitView(files, view, *lock_, [this](const std::string& line) { notes_.push_back(line); });
  }

  testing::TempDir dir_;
  std::unique_ptr<FileSystem> files_ = NewDirectoryFileSystem(dir_.path());
  std::unique_ptr<FileLock> lock_ = files_->TryLock(kLockFileName);
  std::vector<std::string> notes_;
};

TEST_F(JournalTest, EncodedStepsDecodeAsTheyWere) {
  const std::vector<ChangeStep> steps = {
      Change("TWData.Dat", 1u << 20, "ab", "cd"), AtEnd("TWSMF.Dat", 372, "message"),
      DirectoryStep(ChangeStep::kRename, "Missions.Dat", "Missions.Bak"),
      Append("Missions.Dat", 0, "new")};
  EXPECT_EQ(DecodeJournal(EncodeJournal(steps)), steps);
}

TEST_F(JournalTest, AJournalWrittenOnlyInPartIsDiscardedAndChangesNothing) {
  dir_.Write("TWDATA.DAT", std::string("0123456789"));
  const Bytes whole =
      EncodeJournal({Change("TWDATA.DAT", 2, "23", "xy"), AtEnd("TWSMF.DAT", 0, "zz")});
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
    EXPECT_EQ(Snapshot(), (std::map<std::string, Bytes>{{"TWDATA.DAT", Text("0123456789")}}));
    EXPECT_NE(Notes().find("written only in part"), std::string::npos);
  }
}

TEST_F(JournalTest, EachStepIsDoneOnlyWhereItIsStillToBeDone) {
  const struct {
    const char* name;
    std::string file;  // the step's file when the journal is found
    ChangeStep step;
    std::string result;
    bool reported;
  } cases[] = {
      {"range holds its new bytes", "01xy456789", Change("TWDATA.DAT", 2, "2345", "xy45"), "01xy456789", false},
      {"range holds its old bytes", "0123456789", Change("TWDATA.DAT", 2, "2345", "xyzw"), "01xyzw6789", false},
      {"range cut short", "01xy456789", Change("TWDATA.DAT", 2, "2345", "xyzw"), "01xyzw6789", false},
      {"range the game changed", "01G3456789", Change("TWDATA.DAT", 2, "2345", "xyzw"), "01G3456789", true},
      {"append not begun", "0123456789", Append("FERRENGI.DAT", 10, "abcd"), "0123456789abcd", false},
      {"append cut short", "0123456789ab", Append("FERRENGI.DAT", 10, "abcd"), "0123456789abcd", false},
      {"append done", "0123456789abcd", Append("FERRENGI.DAT", 10, "abcd"), "0123456789abcd", false},
      {"the file grew otherwise", "0123456789GG", Append("FERRENGI.DAT", 10, "abcd"), "0123456789GG", true},
      {"the file is shorter", "01234", Append("FERRENGI.DAT", 10, "abcd"), "01234", true},
      {"at the end, not begun", "0123456789", AtEnd("TWOPENG.DAT", 10, "ab\r\n"), "0123456789ab\r\n", false},
      {"at the end, cut short", "0123456789ab", AtEnd("TWOPENG.DAT", 10, "ab\r\n"), "0123456789ab\r\n", false},
      {"at the end, done", "0123456789ab\r\n", AtEnd("TWOPENG.DAT", 10, "ab\r\n"), "0123456789ab\r\n", false},
      {"at the end, done, the game appended after it", "0123456789ab\r\nGG",
       AtEnd("TWOPENG.DAT", 10, "ab\r\n"), "0123456789ab\r\nGG", false},
      {"at the end, the game appended first", "0123456789GG", AtEnd("TWOPENG.DAT", 10, "ab\r\n"),
       "0123456789GGab\r\n", false},
      {"at the end, the game appended after a cut", "0123456789abGG",
       AtEnd("TWOPENG.DAT", 10, "ab\r\n"), "0123456789abGGab\r\n", false},
      {"at the end of a file the game trimmed", "01234", AtEnd("TWOPENG.DAT", 10, "ab\r\n"),
       "01234ab\r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write(c.step.name, c.file);
    dir_.Write(kJournalFileName, EncodeJournal({c.step}));
    notes_.clear();
    Finish();
    EXPECT_EQ(dir_.ReadText(c.step.name), c.result);
    EXPECT_FALSE(dir_.Exists(kJournalFileName));
    EXPECT_EQ(Notes().find(c.step.name + ": ") != std::string::npos, c.reported) << Notes();
    EXPECT_NE(Notes().find("finished"), std::string::npos);
    std::filesystem::remove(dir_.path() + "/" + c.step.name);
  }
}

// A journal anyone who can write the game directory may have put there: it
// is set aside whole, nothing of it applied, and the start goes on.
TEST_F(JournalTest, AJournalThatCannotBeOursIsSetAsideUnapplied) {
  const std::string kOutside =
      "outside-" + std::filesystem::path(dir_.path()).filename().string() + ".txt";
  const std::string outside = dir_.path() + "/../" + kOutside;
  const struct {
    const char* name;
    std::vector<ChangeStep> steps;
    const char* reason;
    size_t missions = kMissionFileSize;  // MISSIONS.DAT's length
  } cases[] = {
      {"an append outside the directory", {AtEnd("../" + kOutside, 0, "owned")}, "not one of the game's files"},
      {"an absolute name", {DirectoryStep(ChangeStep::kCreate, outside)}, "not one of the game's files"},
      {"a drive letter", {DirectoryStep(ChangeStep::kCreate, "Z:\\TWDATA.DAT")}, "not one of the game's files"},
      {"a rename over any path",
       {DirectoryStep(ChangeStep::kRename, "TWDATA.DAT", outside)}, "which no run does"},
      {"a rename of the mission file elsewhere",
       {DirectoryStep(ChangeStep::kRename, "MISSIONS.DAT", "../MISSIONS.BAK")}, "would rename"},
      {"the game's data deleted", {DirectoryStep(ChangeStep::kRemove, "TWDATA.DAT")}, "which no run does"},
      {"a change at 1 TiB", {Change("TWDATA.DAT", uint64_t{1} << 40, "0", "1")}, "bytes long"},
      {"a change past the end", {Change("TWDATA.DAT", 8, "89x", "abc")}, "bytes long"},
      {"a change after a valid one",
       {Change("TWDATA.DAT", 0, "0", "a"), AtEnd("TWSMF.DAT/../../x", 0, "b")}, "step 2"},
      {"a step of no kind", {Append("TWSMF.DAT", 0, "x", static_cast<ChangeStep::Kind>(9))}, "unknown kind"},
      {"a change of unequal lengths", {Change("TWDATA.DAT", 0, "01", "abc")}, "bytes before"},
      // What a run does, but not so: messages are whole records at a record
      // boundary, announcements whole lines, and only a damaged mission file
      // is replaced, and then made anew whole.
      {"10 bytes appended to the messages", {AtEnd("TWSMF.DAT", 0, "0123456789")}, "not whole records"},
      {"a message off a record boundary",
       {AtEnd("TWSMF.DAT", 10, std::string(message_field::kSize, 'm'))}, "not whole records"},
      {"an announcement not ended", {AtEnd("TWOPENG.DAT", 0, "news")}, "not whole lines"},
      {"a whole mission file deleted",
       {DirectoryStep(ChangeStep::kRemove, "MISSIONS.DAT"),
        DirectoryStep(ChangeStep::kCreate, "MISSIONS.DAT"),
        Append("MISSIONS.DAT", 0, std::string(kMissionFileSize, 'n'))},
       "which is 3060 bytes long"},
      {"a whole mission file renamed",
       {DirectoryStep(ChangeStep::kRename, "MISSIONS.DAT", "MISSIONS.BAK"),
        DirectoryStep(ChangeStep::kCreate, "MISSIONS.DAT"),
        Append("MISSIONS.DAT", 0, std::string(kMissionFileSize, 'n'))},
       "which is 3060 bytes long"},
      {"an empty mission file renamed",
       {DirectoryStep(ChangeStep::kRename, "MISSIONS.DAT", "MISSIONS.BAK"),
        DirectoryStep(ChangeStep::kCreate, "MISSIONS.DAT"),
        Append("MISSIONS.DAT", 0, std::string(kMissionFileSize, 'n'))},
       "which is 0 bytes long", 0},
      {"a damaged mission file deleted",
       {DirectoryStep(ChangeStep::kRemove, "MISSIONS.DAT"),
        DirectoryStep(ChangeStep::kCreate, "MISSIONS.DAT"),
        Append("MISSIONS.DAT", 0, std::string(kMissionFileSize, 'n'))},
       "which is 5 bytes long", 5},
      {"a damaged mission file kept and not made anew",
       {DirectoryStep(ChangeStep::kRename, "MISSIONS.DAT", "MISSIONS.BAK")}, "not made anew", 5},
      {"a damaged mission file written before it is made anew",
       {DirectoryStep(ChangeStep::kRename, "MISSIONS.DAT", "MISSIONS.BAK"),
        Append("MISSIONS.DAT", 0, std::string(kMissionFileSize, 'n'))},
       "before it is made anew", 5},
      {"a new mission file of the wrong length",
       {DirectoryStep(ChangeStep::kRename, "MISSIONS.DAT", "MISSIONS.BAK"),
        DirectoryStep(ChangeStep::kCreate, "MISSIONS.DAT"), Append("MISSIONS.DAT", 0, "short")},
       "which a run makes 3060 bytes long", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write("TWDATA.DAT", std::string("0123456789"));
    dir_.Write("MISSIONS.DAT", Bytes(c.missions, 'm'));
    dir_.Remove("MISSIONS.BAK");
    std::filesystem::remove(dir_.path() + "/" + kRefusedJournalFileName);
    dir_.Write(kJournalFileName, EncodeJournal(c.steps));
    const auto before = Snapshot();
    notes_.clear();
    Finish();
    auto now = Snapshot();
    EXPECT_EQ(now[kRefusedJournalFileName], EncodeJournal(c.steps));
    now.erase(kRefusedJournalFileName);
    auto expected = before;
    expected.erase(kJournalFileName);
    EXPECT_EQ(now, expected);
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_NE(Notes().find(std::string(kJournalFileName) + ": refused"), std::string::npos) << Notes();
    EXPECT_NE(Notes().find(c.reason), std::string::npos) << Notes();
    EXPECT_NE(Notes().find("set aside as Missions.Jnl.refused, nothing of it applied"), std::string::npos);
  }
}

TEST_F(JournalTest, AJournalThatIsNoPlainFileOfOursIsSetAside) {
  const std::string target = dir_.path() + "/target.txt";
  const Bytes journal = EncodeJournal({Change("TWDATA.DAT", 0, "0", "a")});
  const auto link = [this](const char* to) {
    std::error_code error;
    std::filesystem::create_symlink(to, dir_.path() + "/" + kJournalFileName, error);
    return !error;  // Windows may refuse links to a user without the right
  };
  // Each lays the journal out; false where the system cannot.
  const struct {
    const char* name;
    std::function<bool()> lay_out;
    const char* reason;
  } cases[] = {
      {"a symbolic link",
       [&] {
         dir_.Write("target.txt", journal);
         return link("target.txt");
       },
       "symbolic link"},
      {"a dangling symbolic link", [&] { return link("nowhere"); }, "symbolic link"},
      {"a directory",
       [&] { return std::filesystem::create_directory(dir_.path() + "/" + kJournalFileName); },
       "not a regular file"},
      {"another user's",
       [&] {
         dir_.Write(kJournalFileName, journal);
#ifdef _WIN32
         return false;  // Windows keeps no owner to check
#else
         // Only the administrator can give a file away.
         return ::chown((dir_.path() + "/" + kJournalFileName).c_str(), 4321, 4321) == 0;
#endif
       },
       "belongs to user 4321"},
      {"too long",
       [&] {
         Bytes big = journal;
         big.resize(kJournalLimit + 1);
         dir_.Write(kJournalFileName, big);
         return true;
       },
       "more than any run writes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write("TWDATA.DAT", std::string("0123456789"));
    dir_.Write(kRefusedJournalFileName, std::string("an older one"));
    if (!c.lay_out()) {
      std::filesystem::remove(dir_.path() + "/" + kJournalFileName);
      continue;
    }
    notes_.clear();
    Finish();
    EXPECT_EQ(dir_.ReadText("TWDATA.DAT"), "0123456789");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir_.path() + "/" + kJournalFileName)));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(dir_.path() + "/" + kRefusedJournalFileName)));
    EXPECT_NE(Notes().find(c.reason), std::string::npos) << Notes();
    EXPECT_NE(Notes().find("nothing of it applied"), std::string::npos) << Notes();
    if (std::filesystem::exists(target)) {
      EXPECT_EQ(dir_.Read("target.txt"), journal);
    }
    std::filesystem::remove_all(dir_.path() + "/" + kRefusedJournalFileName);
    std::filesystem::remove(target);
  }
}

// Whatever else stands at Missions.Jnl.refused stays there: the journal that
// cannot be set aside is deleted, the note names both, and the start goes
// on.
TEST_F(JournalTest, AJournalThatCannotBeSetAsideIsDeleted) {
  const Bytes journal = EncodeJournal({Change("TWDATA.DAT", 20, "0", "a")});
  const std::string refused = dir_.path() + "/" + kRefusedJournalFileName;
  const struct {
    const char* name;
    std::function<bool()> lay_out;  // false where the system cannot
    const char* what;
  } cases[] = {
      {"a directory", [&] { return std::filesystem::create_directory(refused); },
       "it is a directory, not a regular file"},
      {"a symbolic link",
       [&] {
         std::error_code error;
         std::filesystem::create_symlink("TWDATA.DAT", refused, error);
         return !error;
       },
       "it is a symbolic link"},
#ifndef _WIN32
      {"a FIFO", [&] { return ::mkfifo(refused.c_str(), 0600) == 0; }, "it is a FIFO"},
      {"another user's file",
       [&] {
         dir_.Write(kRefusedJournalFileName, std::string("theirs"));
         return ::chown(refused.c_str(), 4321, 4321) == 0;  // as the administrator only
       },
       "belongs to user 4321"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write("TWDATA.DAT", std::string("0123456789"));
    dir_.Write(kJournalFileName, journal);
    if (!c.lay_out()) {
      std::filesystem::remove(refused);
      continue;
    }
    notes_.clear();
    Finish();
    EXPECT_EQ(dir_.ReadText("TWDATA.DAT"), "0123456789");
    EXPECT_FALSE(dir_.Exists(kJournalFileName));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(refused)));
    EXPECT_NE(Notes().find("Missions.Jnl: refused"), std::string::npos) << Notes();
    EXPECT_NE(Notes().find("deleted, nothing of it applied, as it cannot be set aside: " + refused),
              std::string::npos)
        << Notes();
    EXPECT_NE(Notes().find(c.what), std::string::npos) << Notes();
    std::filesystem::remove_all(refused);
  }
}

// A view that changes, appends, creates, and renames MISSIONS.DAT aside
// before making it anew, committed with a stop at every write; the next
// start's finish gives the directory before or after, never between.
TEST_F(JournalTest, ACommitStoppedAnywhereIsFinishedOrNeverHappened) {
  const auto lay_out = [this] {
    for (const std::string& name : dir_.Names()) {
      if (name != kLockFileName) std::filesystem::remove(dir_.path() + "/" + name);
    }
    dir_.Write("MISSIONS.DAT", std::string("short"));
    dir_.Write("TWSMF.DAT", Bytes(2 * message_field::kSize, 'm'));
    dir_.Write("TWDATA.DAT", std::string("player block"));
    files_->Relist();
  };
  const auto change = [](FileSystem& files) {
    files.OpenExisting("TWDATA.DAT")->Write(0, Text("PLAYER"));
    files.OpenExisting("TWSMF.DAT")->Append(Bytes(2 * message_field::kSize, 'n'));
    files.Rename("missions.dat", "Missions.Bak");
    files.OpenOrCreate("Missions.Dat")->Write(0, Bytes(kMissionFileSize, 'n'));
    files.OpenOrCreate("TwOpenG.Dat")->Append(Text("news\r\n"));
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
    files_->Relist();
    auto view = NewCopyOnWriteFileSystem(faulty);
    change(*view);
    EXPECT_EQ(Snapshot(), before) << "the view wrote into the directory";
    bool stopped = false;
    try {
      EXPECT_TRUE(Commit(faulty, *view).applied);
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
  dir_.Write("TWDATA.DAT", std::string("same"));
  testing::FaultyFileSystem counting(*files_);
  files_->Relist();
  auto view = NewCopyOnWriteFileSystem(counting);
  view->OpenExisting("TWDATA.DAT")->Write(0, Text("same"));
  EXPECT_TRUE(Commit(counting, *view).applied);
  EXPECT_EQ(counting.writes(), 0);
  EXPECT_EQ(Snapshot().size(), 1u);
}

// The game writes between the run's reads and the commit: what the run saw
// must still be there, or nothing is changed and the run is to be made again.
// What the game appended is kept, and ours goes after it.
TEST_F(JournalTest, TheCommitChecksWhatTheRunSawAndAppendsAfterTheGame) {
  const struct {
    const char* name;
    std::function<void(FileSystem&)> game;  // on the directory, after the run
    const char* changed;                     // the file named, or "" when applied
  } cases[] = {
      {"nothing", [](FileSystem&) {}, ""},
      {"the range the run read", [](FileSystem& f) { f.OpenExisting("TWDATA.DAT")->Write(1, Text("G")); }, "TWDATA.DAT"},
      {"the range the run writes", [](FileSystem& f) { f.OpenExisting("TWDATA.DAT")->Write(6, Text("G")); }, "TWDATA.DAT"},
      {"a block the run clears without reading it", [](FileSystem& f) { f.OpenExisting("FERRENGI.DAT")->Write(3, Text("G")); }, "FERRENGI.DAT"},
      {"the range the run read for reading only", [](FileSystem& f) { f.OpenExisting("TWDATA.DAT")->Write(8, Text("G")); }, "TWDATA.DAT"},
      {"elsewhere in the file", [](FileSystem& f) { f.OpenExisting("TWDATA.DAT")->Write(9, Text("G")); }, ""},
      {"a line a search read", [](FileSystem& f) { f.OpenExisting("TWOPENG.DAT")->Write(0, Text("L")); }, ""},
      {"a message appended", [](FileSystem& f) { f.OpenExisting("TWSMF.DAT")->Append(Bytes(message_field::kSize, 'g')); }, ""},
      {"half a message appended", [](FileSystem& f) { f.OpenExisting("TWSMF.DAT")->Append(Bytes(93, 'g')); }, "TWSMF.DAT"},
      {"a line announced", [](FileSystem& f) { f.OpenExisting("TWOPENG.DAT")->Append(Text("g\r\n")); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write("TWDATA.DAT", std::string("0123456789"));
    dir_.Write("FERRENGI.DAT", std::string("ferrengi"));
    dir_.Write("TWSMF.DAT", Bytes(message_field::kSize, 'm'));
    dir_.Write("TWOPENG.DAT", std::string("line\r\n"));
    files_->Relist();
    auto view = NewCopyOnWriteFileSystem(*files_);
    {
      auto twdata = view->OpenExisting("TWDATA.DAT");
      Bytes seen(2);
      twdata->Read(0, seen);
      twdata->Write(5, Text("ab"));
      view->OpenForReading("TWDATA.DAT")->Read(7, seen);
      Bytes searched(6);
      view->OpenForSearch("TWOPENG.DAT")->Read(0, searched);
      view->OpenExisting("FERRENGI.DAT")->Write(2, Bytes(3, 0));
      view->OpenExisting("TWSMF.DAT")->Append(Bytes(message_field::kSize, 'r'));
      view->OpenExisting("TWOPENG.DAT")->Append(Text("ours\r\n"));
    }
    const auto before = Snapshot();
    c.game(*files_);
    const auto game = Snapshot();
    const CommitResult result = Commit(*files_, *view);
    EXPECT_EQ(result.applied, std::string(c.changed).empty());
    EXPECT_EQ(result.changedFile, c.changed);
    EXPECT_FALSE(dir_.Exists(kJournalFileName));
    if (!result.applied) {
      EXPECT_EQ(Snapshot(), game);
      continue;
    }
    EXPECT_EQ(dir_.ReadText("TWDATA.DAT").substr(5, 2), "ab");
    const Bytes messages = dir_.Read("TWSMF.DAT");
    EXPECT_EQ(Bytes(messages.end() - message_field::kSize, messages.end()), Bytes(message_field::kSize, 'r'));
    EXPECT_EQ(messages.size(), game.at("TWSMF.DAT").size() + message_field::kSize);
    EXPECT_EQ(dir_.ReadText("TWOPENG.DAT"), std::string(game.at("TWOPENG.DAT").begin(), game.at("TWOPENG.DAT").end()) + "ours\r\n");
  }
}

// A start would set aside a journal longer than it reads: the commit writes
// none, and changes nothing.
TEST_F(JournalTest, ARunLargerThanAJournalAStartReadsChangesNothing) {
  dir_.Write("TWSMF.DAT", Bytes{});
  files_->Relist();
  auto view = NewCopyOnWriteFileSystem(*files_);
  const size_t messages = kJournalLimit / message_field::kSize + 1;
  view->OpenExisting("TWSMF.DAT")->Append(Bytes(messages * message_field::kSize, 'r'));
  try {
    Commit(*files_, *view);
    ADD_FAILURE() << "committed";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("more than the 16777216 a start reads; the run changed nothing"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(Snapshot(), (std::map<std::string, Bytes>{{"TWSMF.DAT", Bytes{}}}));
}

// The game writes a changed range in the instant between the check and our
// write: what the commit already changed is undone, nothing is appended.
TEST_F(JournalTest, AGameWriteBetweenTheCheckAndTheChangeUndoesTheCommit) {
  dir_.Write("TWDATA.DAT", std::string("0123456789"));
  dir_.Write("TWSMF.DAT", Bytes{});
  // TWDATA.DAT as the commit opens it: the game writes at offset 8 right
  // before the commit's fourth read (two to check the ranges, one before each
  // change).
  class GameAtFourthRead : public testing::ForwardingFileSystem {
   public:
    using ForwardingFileSystem::ForwardingFileSystem;
    std::unique_ptr<File> OpenExisting(std::string_view name) override {
      std::unique_ptr<File> file = ForwardingFileSystem::OpenExisting(name);
      if (!SameNameIgnoringCase(name, "TWDATA.DAT")) return file;
      class Playing : public testing::ForwardingFile {
       public:
        Playing(std::unique_ptr<File> base, std::unique_ptr<File> game)
            : ForwardingFile(std::move(base)), game_(std::move(game)) {}
        size_t Read(uint64_t offset, std::span<uint8_t> out) override {
          if (++reads_ == 4) game_->Write(8, Text("G"));
          return base().Read(offset, out);
        }

       private:
        std::unique_ptr<File> game_;
        int reads_ = 0;
      };
      return std::make_unique<Playing>(std::move(file), ForwardingFileSystem::OpenExisting(name));
    }
  } files(*files_);
  files_->Relist();
  auto view = NewCopyOnWriteFileSystem(files);
  view->OpenExisting("TWDATA.DAT")->Write(1, Text("a"));
  view->OpenExisting("TWDATA.DAT")->Write(8, Text("b"));
  view->OpenExisting("TWSMF.DAT")->Append(Bytes(message_field::kSize, 'r'));
  const CommitResult result = Commit(files, *view);
  EXPECT_FALSE(result.applied);
  EXPECT_EQ(result.changedFile, "TWDATA.DAT");
  EXPECT_EQ(dir_.ReadText("TWDATA.DAT"), "01234567G9");
  EXPECT_EQ(dir_.ReadText("TWSMF.DAT"), "");
  EXPECT_FALSE(dir_.Exists(kJournalFileName));
}

// Nothing is applied that cannot be applied whole: a file that cannot be
// written, a full disk or a limit on a file's size, a lock file deleted
// during the run. Nothing changes and no journal is left.
TEST_F(JournalTest, ACommitThatCannotBeMadeWholeChangesNothing) {
  class Refusing : public testing::ForwardingFileSystem {
   public:
    Refusing(FileSystem& base, const char* read_only, Space space)
        : ForwardingFileSystem(base), read_only_(read_only), space_(space) {}
    std::unique_ptr<File> OpenExisting(std::string_view name) override {
      if (SameNameIgnoringCase(name, read_only_)) {
        throw Error(ErrorKind::kIo, std::string(name) + ": cannot open: Permission denied");
      }
      return ForwardingFileSystem::OpenExisting(name);
    }
    Space SpaceLeft() override { return space_; }

   private:
    const char* read_only_;
    Space space_;
  };
  const struct {
    const char* name;
    const char* read_only;
    Space space;
    bool delete_lock;
    const char* message;
  } cases[] = {
      {"a read-only TWDATA.DAT", "TWDATA.DAT", {}, false, "TWDATA.DAT: cannot open: Permission denied"},
      {"a read-only MISSIONS.DAT to be renamed", "MISSIONS.DAT", {}, false, "MISSIONS.DAT: cannot open"},
      {"a full disk", "", {100, UINT64_MAX}, false, "bytes free and the run needs"},
      {"a limit on a file's size", "", {UINT64_MAX, 600}, false, "TWSMF.DAT: would grow to 744 bytes"},
      {"the lock file deleted", "", {}, true, "Missions.Lck: the lock file was deleted or replaced"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write("TWDATA.DAT", std::string("0123456789"));
    dir_.Write("TWSMF.DAT", Bytes(2 * message_field::kSize, 'm'));
    dir_.Write("MISSIONS.DAT", std::string("short"));
    Refusing files(*files_, c.read_only, c.space);
    files_->Relist();
    auto view = NewCopyOnWriteFileSystem(files);
    view->OpenExisting("TWDATA.DAT")->Write(1, Text("a"));
    view->OpenExisting("TWSMF.DAT")->Append(Bytes(2 * message_field::kSize, 'r'));
    view->Rename("MISSIONS.DAT", "MISSIONS.BAK");
    const auto before = Snapshot();
    if (c.delete_lock) {
      std::error_code held;  // Windows keeps a held lock file from being deleted
      if (!std::filesystem::remove(dir_.path() + "/" + kLockFileName, held)) continue;
    }
    try {
      Commit(files, *view);
      ADD_FAILURE() << "committed";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("the run changed nothing"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Snapshot(), before);
    if (c.delete_lock) lock_ = files_->TryLock(kLockFileName);
  }
}

}  // namespace
}  // namespace corvane
