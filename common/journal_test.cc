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
    finished_ = FinishJournal(*files_, clock_, [this](const std::string& line) { notes_.push_back(line); });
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
    return CommitView(files, view, *lock_, clock_, {},
                      [this](const std::string& line) { notes_.push_back(line); });
  }

  testing::TempDir dir_;
  std::unique_ptr<FileSystem> files_ = NewDirectoryFileSystem(dir_.path());
  std::unique_ptr<FileLock> lock_ = files_->TryLock(kLockFileName);
  testing::FixedClock clock_;
  std::vector<std::string> notes_;
  std::vector<JournalEvent> finished_;  // the lines of the run a start finished
};

TEST_F(JournalTest, AJournalDecodesAsItWasEncoded) {
  const Journal journal = {
      {SeenFile{"TWData.Dat", {{620, Text("0123456789")}, {1u << 20, Text("ab")}}, {}},
       SeenFile{"Ferrengi.Dat", {}, 3000}},
      {Change("TWData.Dat", 1u << 20, "ab", "cd"), AtEnd("TWSMF.Dat", 372, "message"),
       DirectoryStep(ChangeStep::kRename, "Missions.Dat", "Missions.Bak"),
       Append("Missions.Dat", 0, "new")},
      {JournalEvent{2, 7, "slot 7: completed ..."}, JournalEvent{0, -1, "run: a line"}}};
  EXPECT_EQ(DecodeJournal(EncodeJournal(journal)), journal);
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

// The journal's bytes with the progress bytes of these records set: records
// count the steps, and the commit point after the steps in place.
Bytes WithDone(Bytes journal, size_t records, const std::vector<size_t>& done) {
  for (size_t r : done) journal[journal.size() - records + r] = 1;
  return journal;
}

// The changes in place of a stopped run: where none was made yet, the run
// is finished while the game has not written where it read or is to write,
// and discarded otherwise; once one was made, the rest are finished, unless
// the game wrote where one was still to be made: then what was made is taken
// back, byte by byte, and the run discarded. A run discarded logs nothing.
TEST_F(JournalTest, AStoppedRunsChangesInPlaceAreFinishedOrTakenBack) {
  const std::vector<ChangeStep> steps = {Change("TWDATA.DAT", 1, "12", "ab"),
                                         Change("TWDATA.DAT", 5, "56", "cd"),
                                         Append("FERRENGI.DAT", 4, "wxyz")};
  const struct {
    const char* name;
    std::vector<size_t> done;  // records marked done
    std::string twdata, ferrengi;          // when the journal is found
    std::string now_twdata, now_ferrengi;  // after the start
    bool discarded;
  } cases[] = {
      {"nothing made", {}, "0123456789", "ferr", "0ab34cd789", "ferrwxyz", false},
      {"a change made", {0}, "0ab3456789", "ferr", "0ab34cd789", "ferrwxyz", false},
      {"a change made, not yet marked", {}, "0ab3456789", "ferr", "0ab34cd789", "ferrwxyz", false},
      {"a change cut short", {}, "0a23456789", "ferr", "0ab34cd789", "ferrwxyz", false},
      {"a growth cut short", {0, 1}, "0ab34cd789", "ferrwx", "0ab34cd789", "ferrwxyz", false},
      {"all made, the game wrote over one since", {0, 1, 2}, "0aG34cd789", "ferrwxyz",
       "0aG34cd789", "ferrwxyz", false},
      {"the game wrote where nothing was made yet", {}, "01234G6789", "ferr", "01234G6789",
       "ferr", true},
      {"the game grew a file where nothing was made yet", {}, "0123456789", "ferrGG",
       "0123456789", "ferrGG", true},
      {"the game wrote where a change was still to be made", {0}, "0ab34G6789", "ferr",
       "01234G6789", "ferr", true},
      {"the game wrote over a change made and one still to be made", {0}, "0aGGGG6789", "ferr",
       "01GGGG6789", "ferr", true},
      {"the game grew a file a growth was still to be made in", {0, 1}, "0ab34cd789", "ferrGG",
       "0123456789", "ferrGG", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write("TWDATA.DAT", c.twdata);
    dir_.Write("FERRENGI.DAT", c.ferrengi);
    const Journal journal{{}, steps, {JournalEvent{1, 2, "slot 2: completed"}}};
    // The steps, the commit point, the line.
    dir_.Write(kJournalFileName, WithDone(EncodeJournal(journal), steps.size() + 2, c.done));
    notes_.clear();
    Finish();
    EXPECT_EQ(dir_.ReadText("TWDATA.DAT"), c.now_twdata);
    EXPECT_EQ(dir_.ReadText("FERRENGI.DAT"), c.now_ferrengi);
    EXPECT_FALSE(dir_.Exists(kJournalFileName));
    EXPECT_EQ(Notes().find("discarded, nothing of it applied") != std::string::npos, c.discarded)
        << Notes();
    EXPECT_EQ(finished_, c.discarded ? std::vector<JournalEvent>{} : journal.events);
  }
}

// Before it changed anything, a run stands only while what it read does.
TEST_F(JournalTest, ARunStoppedBeforeItChangedAnythingStandsWhileWhatItReadDoes) {
  const Journal journal{{SeenFile{"TWDATA.DAT", {{7, Text("78")}}, 10}},
                        {Change("TWDATA.DAT", 1, "12", "ab"), AtEnd("TWSMF.DAT", 0, std::string(message_field::kSize, 'm'))},
                        {JournalEvent{1, 3, "slot 3: completed"}}};
  for (const auto& [twdata, applied] : std::vector<std::pair<std::string, bool>>{
           {"0123456789", true}, {"01234567G9", false}, {"0123456789G", false}}) {
    SCOPED_TRACE(twdata);
    dir_.Write("TWDATA.DAT", twdata);
    dir_.Write("TWSMF.DAT", Bytes{});
    dir_.Write(kJournalFileName, EncodeJournal(journal));
    notes_.clear();
    Finish();
    EXPECT_EQ(dir_.ReadText("TWDATA.DAT").substr(0, 3), applied ? "0ab" : "012");
    EXPECT_EQ(dir_.Read("TWSMF.DAT").size(), applied ? message_field::kSize : 0u);
    EXPECT_EQ(finished_, applied ? journal.events : std::vector<JournalEvent>{});
    if (!applied) {
      EXPECT_NE(Notes().find("Missions.Jnl: TWDATA.DAT was written by the game after a run "
                             "stopped, before it changed anything; discarded, nothing of it applied"),
                std::string::npos)
          << Notes();
    }
  }
}

// What a stopped run appends is recognised only as whole records (lines) at
// the boundaries of the file's records (lines), at or after the length the
// run saw: there it is whole, or cut short at the file's end (what was cut
// is taken back, and the rest appended), or cut short and followed by the
// game's (the game's stays, and the rest goes after it). Anything else is
// the game's, and the whole append goes after it.
TEST_F(JournalTest, AnAppendIsFoundOnlyAsWholeRecordsOrLines) {
  const auto record = [](char c) { return std::string(message_field::kSize, c); };
  const std::string g0 = record('g'), g1 = record('h'), o1 = record('o'), o2 = record('p');
  std::string coincident = g0;
  coincident.back() = 'o';  // the game's last byte is our first
  std::string o1_start = o1.substr(0, 10) + record('x').substr(10);  // begins like ours
  // A part of a record at the end is waited for, as the game may be writing it.
  const char* kWaited = "the game was writing a message; still not whole";
  const struct {
    const char* name;
    const char* file;
    std::string before;  // what the run saw; ours go after it
    std::string ours;
    std::string found;
    std::string result;
    const char* note;  // a part of the note, "" for none
  } cases[] = {
      {"messages: not made", "TWSMF.DAT", g0, o1 + o2, g0, g0 + o1 + o2, ""},
      {"messages: made", "TWSMF.DAT", g0, o1 + o2, g0 + o1 + o2, g0 + o1 + o2, ""},
      {"messages: made, the game's after", "TWSMF.DAT", g0, o1 + o2, g0 + o1 + o2 + g1,
       g0 + o1 + o2 + g1, ""},
      {"messages: the game's first", "TWSMF.DAT", g0, o1 + o2, g0 + g1, g0 + g1 + o1 + o2, ""},
      {"messages: cut within a record", "TWSMF.DAT", g0, o1 + o2, g0 + o1 + o2.substr(0, 100),
       g0 + o1 + o2, kWaited},
      {"messages: cut within the first record", "TWSMF.DAT", g0, o1 + o2, g0 + o1.substr(0, 50),
       g0 + o1 + o2, kWaited},
      {"messages: cut at a record", "TWSMF.DAT", g0, o1 + o2, g0 + o1, g0 + o1 + o2, ""},
      {"messages: cut at a record, the game's after", "TWSMF.DAT", g0, o1 + o2, g0 + o1 + g1,
       g0 + o1 + g1 + o2, ""},
      {"messages: cut within a record, the game's after", "TWSMF.DAT", g0, o1 + o2,
       g0 + o1 + o2.substr(0, 100) + g1, g0 + o1 + o2.substr(0, 100) + g1 + o2,
       "TWSMF.DAT: 100 bytes at offset 372 are a part of a message of the run's"},
      {"messages: the game's last byte is our first", "TWSMF.DAT", coincident, o1 + o2,
       coincident, coincident + o1 + o2, ""},
      {"messages: the game's record begins as ours", "TWSMF.DAT", g0, o1 + o2, g0 + o1_start,
       g0 + o1_start + o1 + o2, ""},
      {"messages: the game trimmed the file", "TWSMF.DAT", g0 + g1, o1 + o2, g1, g1 + o1 + o2, ""},
      {"messages: the game trimmed the file after ours", "TWSMF.DAT", g0 + g1 + g0 + g1, o1 + o2,
       o1 + o2 + g1, o1 + o2 + g1, ""},
      {"lines: not made", "TWOPENG.DAT", "x\r\n", "ab\r\ncd\r\n", "x\r\n", "x\r\nab\r\ncd\r\n", ""},
      {"lines: made", "TWOPENG.DAT", "x\r\n", "ab\r\ncd\r\n", "x\r\nab\r\ncd\r\ny\r\n",
       "x\r\nab\r\ncd\r\ny\r\n", ""},
      {"lines: cut within a line", "TWOPENG.DAT", "x\r\n", "ab\r\ncd\r\n", "x\r\nab\r\nc",
       "x\r\nab\r\ncd\r\n", "the game was writing a line; still not whole"},
      {"lines: a line of the game's begins as ours", "TWOPENG.DAT", "x\r\n", "ab\r\ncd\r\n",
       "x\r\naZ\r\n", "x\r\naZ\r\nab\r\ncd\r\n", ""},
      {"lines: ours within a line of the game's", "TWOPENG.DAT", "x\r\n", "ab\r\ncd\r\n",
       "x\r\nZab\r\ncd\r\n", "x\r\nZab\r\ncd\r\nab\r\ncd\r\n", ""},
      {"lines: the game's last line not ended", "TWOPENG.DAT", "x\r\n", "ab\r\ncd\r\n",
       "x\r\nGG", "x\r\nGG\r\nab\r\ncd\r\n", "TWOPENG.DAT: the game was writing a line; still not whole"},
      // The history is ours: no line of the game's to wait for, and a last
      // line cut short gets a line end before ours.
      {"history: cut within a line", "Missions.Hst", "h\r\n", "ab\r\ncd\r\n", "h\r\nab\r\nc",
       "h\r\nab\r\ncd\r\n", ""},
      {"history: its last line not ended", "Missions.Hst", "h\r\nl", "ab\r\n", "h\r\nl",
       "h\r\nl\r\nab\r\n", ""},
      {"history: made after a line not ended", "Missions.Hst", "h\r\nl", "ab\r\n",
       "h\r\nl\r\nab\r\n", "h\r\nl\r\nab\r\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write(c.file, c.found);
    dir_.Write(kJournalFileName, EncodeJournal({AtEnd(c.file, c.before.size(), c.ours)}));
    notes_.clear();
    Finish();
    EXPECT_EQ(dir_.ReadText(c.file), c.result);
    EXPECT_FALSE(dir_.Exists(kJournalFileName));
    EXPECT_NE(Notes().find("finished"), std::string::npos) << Notes();
    if (*c.note != '\0') {
      EXPECT_NE(Notes().find(c.note), std::string::npos) << Notes();
    } else {
      EXPECT_EQ(notes_.size(), 1u) << Notes();
    }
    std::filesystem::remove(dir_.path() + "/" + c.file);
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
      {"the history rewritten", {Change("Missions.Hst", 0, "0", "1")}, "which no run does"},
      {"the history deleted", {DirectoryStep(ChangeStep::kRemove, "Missions.Hst")}, "which no run does"},
      {"a change at 1 TiB", {Change("TWDATA.DAT", uint64_t{1} << 40, "0", "1")}, "bytes long"},
      {"a change past the end", {Change("TWDATA.DAT", 8, "89x", "abc")}, "bytes long"},
      {"a change after a valid one",
       {Change("TWDATA.DAT", 0, "0", "a"), AtEnd("TWSMF.DAT/../../x", 0, "b")}, "step 2"},
      {"a step of no kind", {Append("TWSMF.DAT", 0, "x", static_cast<ChangeStep::Kind>(42))}, "unknown kind"},
      {"a change of unequal lengths", {Change("TWDATA.DAT", 0, "01", "abc")}, "bytes before"},
      // What a run does, but not so: messages are whole records at a record
      // boundary, announcements whole lines, and only a damaged mission file
      // is replaced, and then made anew whole.
      {"10 bytes appended to the messages", {AtEnd("TWSMF.DAT", 0, "0123456789")}, "not whole records"},
      {"a message off a record boundary",
       {AtEnd("TWSMF.DAT", 10, std::string(message_field::kSize, 'm'))}, "not whole records"},
      {"an announcement not ended", {AtEnd("TWOPENG.DAT", 0, "news")}, "not whole lines"},
      {"messages where taking them back could cut the game's",
       {Append("TWSMF.DAT", 0, std::string(message_field::kSize, 'm'))}, "could be taken back"},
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
    EXPECT_NE(Notes().find("deleted, nothing of it applied, as it cannot be set aside: "),
              std::string::npos)
        << Notes();
    EXPECT_NE(Notes().find(std::string(kRefusedJournalFileName) + ": "), std::string::npos) << Notes();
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

// A run whose view holds a change no run makes (a fault of ours) commits
// nothing, however harmless the change would be to apply.
TEST_F(JournalTest, AChangeNoRunMakesIsRefusedAndChangesNothing) {
  const struct {
    const char* name;
    std::function<void(FileSystem&)> run;  // on the view
    const char* message;
  } cases[] = {
      {"a file not the game's", [](FileSystem& v) { v.OpenOrCreate("NOTES.TXT")->Write(0, Text("x")); },
       "not one of the game's files"},
      {"TWDATA.DAT grown", [](FileSystem& v) { v.OpenExisting("TWDATA.DAT")->Append(Text("x")); },
       "would append to"},
      {"MISSIONS.DAT renamed elsewhere", [](FileSystem& v) { v.Rename("MISSIONS.DAT", "OLD.DAT"); },
       "would rename"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write("TWDATA.DAT", std::string("0123456789"));
    dir_.Write("MISSIONS.DAT", std::string("missions"));
    files_->Relist();
    auto view = NewCopyOnWriteFileSystem(*files_);
    c.run(*view);
    const auto before = Snapshot();
    try {
      Commit(*files_, *view);
      ADD_FAILURE() << "committed";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kInvalid);
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(Snapshot(), before);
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

// The game grows FERRENGI.DAT at any moment of the commit, where the run
// grows it too: whichever file the run touched first, the commit makes every
// step it can take back before any it cannot, so the messages go out only
// with the growth, and never when it is taken back.
TEST_F(JournalTest, WhatCannotBeTakenBackComesAfterWhatCan) {
  // The game appends to FERRENGI.DAT right before the k-th time the
  // commit asks its length.
  class GrowingAtSize : public testing::ForwardingFileSystem {
   public:
    GrowingAtSize(FileSystem& base, int k) : ForwardingFileSystem(base), k_(k) {}
    std::unique_ptr<File> OpenExisting(std::string_view name) override {
      std::unique_ptr<File> file = ForwardingFileSystem::OpenExisting(name);
      if (!SameNameIgnoringCase(name, "FERRENGI.DAT")) return file;
      class Growing : public testing::ForwardingFile {
       public:
        Growing(std::unique_ptr<File> base, GrowingAtSize& files)
            : ForwardingFile(std::move(base)), files_(files) {}
        uint64_t Size() override {
          if (++files_.sizes_ == files_.k_) base().Write(base().Size(), Text("GG"));
          return base().Size();
        }

       private:
        GrowingAtSize& files_;
      };
      return std::make_unique<Growing>(std::move(file), *this);
    }

   private:
    int k_;
    int sizes_ = 0;
  };
  const Bytes message(message_field::kSize, 'r');
  for (const bool messages_first : {true, false}) {
    int applied = 0, taken_back = 0;
    for (int k = 1; k <= 8; ++k) {
      SCOPED_TRACE(std::string(messages_first ? "messages first" : "growth first") + ", k " +
                   std::to_string(k));
      dir_.Write("FERRENGI.DAT", std::string("ferr"));
      dir_.Write("TWSMF.DAT", Bytes{});
      files_->Relist();
      GrowingAtSize files(*files_, k);
      auto view = NewCopyOnWriteFileSystem(files);
      const auto grow = [&] { view->OpenExisting("FERRENGI.DAT")->Write(4, Text("wxyz")); };
      if (!messages_first) grow();
      view->OpenExisting("TWSMF.DAT")->Append(message);
      if (messages_first) grow();
      const CommitResult result = Commit(files, *view);
      EXPECT_EQ(dir_.Read("TWSMF.DAT"), result.applied ? message : Bytes{});
      const std::string ferrengi = dir_.ReadText("FERRENGI.DAT");
      if (result.applied) {
        EXPECT_TRUE(ferrengi == "ferrwxyz" || ferrengi == "ferrwxyzGG") << ferrengi;
      } else {
        EXPECT_EQ(ferrengi, "ferrGG");
      }
      EXPECT_FALSE(dir_.Exists(kJournalFileName));
      applied += result.applied;
      taken_back += !result.applied;
    }
    EXPECT_GT(applied, 0);
    EXPECT_GT(taken_back, 0);
  }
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
      {"a full disk", "", {100, UINT64_MAX}, false, "more blocks of 1 bytes, and the run needs"},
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
