// A run beside the game, which writes its files whenever it likes: between
// any two calls of a run the game appends a message or an announcement, pays
// a player, or moves its Ferrengi. Nothing of the game's or the run's is
// lost, no game write is overwritten, and every message of the run stands
// once; where the game wrote what the run had read, the run is made again.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/announcements.h"
#include "common/coding.h"
#include "common/day_number.h"
#include "common/host_files.h"
#include "common/journal.h"
#include "common/mission_lock.h"
#include "common/subspace.h"
#include "testing/game_fixture.h"
#include "generator/locked_run.h"
#include "generator/run_log.h"
#include "platform/error.h"
#include "testing/memory_file_system.h"
#include "platform/random.h"

namespace corvane {
namespace {

using testing::Bytes;
using Files = std::map<std::string, Bytes>;

const int32_t kToday = DayNumber("12-12-2026");  // the fixed clock's day

// Calls `game` right before the k-th call, counting from 1, that the run
// makes on the directory or on a file it opened; counts them all. A write of
// the range the call before it read is one call with that read: the commit
// compares a range and writes it at once, and no file system lets it do so
// in one step that the game could not come between.
class GameAtCall : public testing::ForwardingFileSystem {
 public:
  GameAtCall(FileSystem& base, int k, std::function<void()> game)
      : ForwardingFileSystem(base), k_(k), game_(std::move(game)) {}
  int calls() const { return calls_; }

  std::string Find(std::string_view name) override { return Call(), ForwardingFileSystem::Find(name); }
  std::unique_ptr<File> OpenOrCreate(std::string_view name) override {
    return Wrap((Call(), ForwardingFileSystem::OpenOrCreate(name)));
  }
  std::unique_ptr<File> OpenExisting(std::string_view name) override {
    return Wrap((Call(), ForwardingFileSystem::OpenExisting(name)));
  }
  std::unique_ptr<File> OpenForReading(std::string_view name) override {
    return Wrap((Call(), ForwardingFileSystem::OpenForReading(name)));
  }
  std::unique_ptr<File> OpenOwn(std::string_view name) override {
    return Wrap((Call(), ForwardingFileSystem::OpenOwn(name)));
  }
  std::unique_ptr<File> CreateOwn(std::string_view name) override {
    return Wrap((Call(), ForwardingFileSystem::CreateOwn(name)));
  }
  void Remove(std::string_view name) override { Call(), ForwardingFileSystem::Remove(name); }
  void Rename(std::string_view from, std::string_view to) override {
    Call(), ForwardingFileSystem::Rename(from, to);
  }
  Space SpaceLeft() override { return Call(), ForwardingFileSystem::SpaceLeft(); }

 private:
  class Counted : public testing::ForwardingFile {
   public:
    Counted(std::unique_ptr<File> base, GameAtCall& files)
        : ForwardingFile(std::move(base)), files_(files) {}
    size_t Read(uint64_t offset, std::span<uint8_t> out) override {
      files_.Call();
      files_.read_ = {this, offset};
      return base().Read(offset, out);
    }
    void Write(uint64_t offset, std::span<const uint8_t> data) override {
      if (files_.read_ != std::pair<File*, uint64_t>{this, offset}) files_.Call();
      base().Write(offset, data);
    }
    uint64_t Append(std::span<const uint8_t> data) override {
      return files_.Call(), base().Append(data);
    }
    uint64_t Size() override { return files_.Call(), base().Size(); }
    void Sync() override { files_.Call(), base().Sync(); }

   private:
    GameAtCall& files_;
  };

  std::unique_ptr<File> Wrap(std::unique_ptr<File> file) {
    return std::make_unique<Counted>(std::move(file), *this);
  }
  void Call() {
    if (++calls_ == k_) game_();
  }

  int k_;
  std::function<void()> game_;
  int calls_ = 0;
  std::pair<File*, uint64_t> read_;  // the file and offset the last call read
};

// The records of a message file, in an order of their own.
std::vector<std::string> Records(const Bytes& file) {
  std::vector<std::string> records;
  for (size_t at = 0; at + message_field::kSize <= file.size(); at += message_field::kSize) {
    records.emplace_back(file.begin() + static_cast<long>(at),
                         file.begin() + static_cast<long>(at + message_field::kSize));
  }
  std::sort(records.begin(), records.end());
  return records;
}

std::vector<std::string> Lines(const Bytes& file) {
  std::vector<std::string> lines;
  std::string line;
  for (uint8_t b : file) {
    line += static_cast<char>(b);
    if (b == '\n') lines.push_back(std::exchange(line, {}));
  }
  if (!line.empty()) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

class LiveGameTest : public testing::GameFixture {
 protected:
  // Player 2 completes a Ferrengi mission and a Fighters mission (paid twice
  // 55000 credits), a port rescue of player 3 fails and is announced, and
  // FORCE creates a mission.
  void SetUp() override {
    for (int p = 1; p <= 150; ++p) SetPlayer(p, "", 0);
    SetPlayer(2, "Zyra");
    SetPlayer(3, "Kel");
    SetStanding(2, 1000, 100, 5000);
    SetSectorFighters(42, 0);
    FillWithPattern("Ferrengi.Dat", 3000);
    FillWithPattern("Aliens.Dat", 4000);
    dir.Write("TWOPENG.DAT", std::string("Zyra~6 DESTROYED ~1Vuji Faevvus\r\n"));
    dir.Write("TWSMF.Dat", Bytes{});
    WriteMissionFile({testing::FiveDayMission(1, kFerrengi, 2, NameTarget("Vuji Faevvus"), kToday - 1),
                      testing::FiveDayMission(1, kFighters, 2, SectorTarget(42), kToday - 1),
                      testing::FiveDayMission(3, kPort, 3, SectorTarget(200), kToday - 6)});
    for (const std::string& name : dir.Names()) before_[name] = dir.Read(name);
    Restore();
  }

  // The game laid out in the directory is played on in memory, where a run
  // costs little.
  Files Snapshot() const {
    Files all;
    for (const std::string& name : game_->Names()) {
      if (name != kLockFileName) all[name] = game_->FileBytes(name);
    }
    return all;
  }
  void Restore() {
    game_ = std::make_unique<MemoryFileSystem>();
    for (const auto& [name, bytes] : before_) game_->SetFile(name, bytes);
  }

  // One run as the program makes it, on `on`; the error it ended with, or "".
  std::string Run(FileSystem& on) { return Run(on, clock); }
  std::string Run(FileSystem& on, Clock& waiting) {
    events_ = {};
    notes_.clear();
    // Seeded from the stopped clock and one entropy: every run draws the
    // same numbers.
    testing::MixedRandomWithEntropy random([] { return uint64_t{0}; });
    GeneratorPlatform platform{on, screen, waiting, random, events_};
    try {
      RunGeneratorLocked(platform, GeneratorOptions{.force = true},
                         [this](const std::string& line) { notes_.push_back(line); });
    } catch (const Error& e) {
      return e.what();
    }
    return "";
  }

  Bytes Range(uint64_t offset, size_t size, const std::string& name) const {
    const Bytes all = game_->FileBytes(name);
    return Bytes(all.begin() + static_cast<long>(offset), all.begin() + static_cast<long>(offset + size));
  }

  Files before_;
  std::unique_ptr<MemoryFileSystem> game_;
  testing::RecordingRunEvents events_;
  std::vector<std::string> notes_;
};

TEST_F(LiveGameTest, TheGameWritingAtAnyMomentLosesNothingAndIsNeverOverwritten) {
  GameAtCall counting(*game_, 0, [] {});
  ASSERT_EQ(Run(counting), "");
  const Files reference = Snapshot();
  const std::vector<std::string> reference_events = events_.lines();
  ASSERT_GE(reference_events.size(), 4u);
  ASSERT_NE(reference.at("TWSMF.Dat"), before_.at("TWSMF.Dat"));

  const uint64_t credits = PlayerOffset(2) + player_field::kCredits;
  const uint64_t ferrengi_sector = ferrengi_field::kBlock + 52;
  const Real48 game_credits = EncodeReal48(1000000);
  const uint8_t game_sector[] = {77, 0};
  Bytes game_message;
  {
    testing::TempDir scratch;
    auto file = NewDirectoryFileSystem(scratch.path())->OpenOrCreate("TWSMF.Dat");
    SendSubspaceMessage(*file, clock, "From the game", 3, 1);
    game_message = scratch.Read("TWSMF.Dat");
  }
  const std::string game_line = "~2Kel ~5bought a planet\r\n";

  enum Action { kMessage, kAnnouncement, kPayment, kFerrengiMoves };
  for (Action action : {kMessage, kAnnouncement, kPayment, kFerrengiMoves}) {
    int remade = 0;
    for (int k = 1; k <= counting.calls(); ++k) {
      SCOPED_TRACE("action " + std::to_string(action) + " before call " + std::to_string(k));
      Restore();
      bool after_ours = false;  // the game wrote where the run had already written
      GameAtCall game(*game_, k, [&] {
        switch (action) {
          case kMessage:
            game_->OpenExisting("TWSMF.Dat")->Append(game_message);
            break;
          case kAnnouncement:
            AppendAnnouncement(*game_, {"~2Kel ~5bought a planet"});
            break;
          case kPayment:
            after_ours = Range(credits, 6, "TWData.Dat") == Bytes(reference.at("TWData.Dat").begin() + static_cast<long>(credits),
                                                                   reference.at("TWData.Dat").begin() + static_cast<long>(credits + 6));
            game_->OpenExisting("TWData.Dat")->Write(credits, game_credits);
            break;
          case kFerrengiMoves:
            after_ours = Range(ferrengi_sector, 2, "Ferrengi.Dat") ==
                         Bytes(reference.at("Ferrengi.Dat").begin() + static_cast<long>(ferrengi_sector),
                               reference.at("Ferrengi.Dat").begin() + static_cast<long>(ferrengi_sector + 2));
            game_->OpenExisting("Ferrengi.Dat")->Write(ferrengi_sector, game_sector);
            break;
        }
      });
      ASSERT_EQ(Run(game), "");
      remade += !notes_.empty();
      EXPECT_EQ(events_.lines(), reference_events);
      EXPECT_FALSE(!game_->Find(kJournalFileName).empty());
      Files now = Snapshot();
      Files expected = reference;
      Bytes messages = expected["TWSMF.Dat"];
      if (action == kMessage) messages.insert(messages.end(), game_message.begin(), game_message.end());
      EXPECT_EQ(Records(now["TWSMF.Dat"]), Records(messages));
      EXPECT_EQ(now["TWSMF.Dat"].size(), messages.size());
      Bytes news = expected["TWOPENG.DAT"];
      if (action == kAnnouncement) news.insert(news.end(), game_line.begin(), game_line.end());
      EXPECT_EQ(Lines(now["TWOPENG.DAT"]), Lines(news));
      now.erase("TWSMF.Dat");
      now.erase("TWOPENG.DAT");
      expected.erase("TWSMF.Dat");
      expected.erase("TWOPENG.DAT");
      if (action == kPayment) {
        // Paid on top of what the game wrote, or the game's write last.
        const Real48 paid = after_ours ? game_credits : EncodeReal48(1000000 + 2 * 55000);
        std::copy(paid.begin(), paid.end(), expected["TWData.Dat"].begin() + static_cast<long>(credits));
      }
      if (action == kAnnouncement && now["Missions.Dat"] != expected["Missions.Dat"]) {
        // The new mission's marker: the announcement file's length when its
        // creation began, the game's line in it.
        MissionRecord created = ReadMissionRecord(*game_->OpenExisting("Missions.Dat"), 4);
        const uint32_t marker = GetInt32(reference.at("Missions.Dat").data() + 3 * kRecordSize +
                                         mission_field::kSpare);
        EXPECT_EQ(CreationMarker(created), marker + game_line.size());
        SetCreationMarker(created, marker);
        WriteMissionRecord(*game_->OpenExisting("Missions.Dat"), 4, created);
        now["Missions.Dat"] = game_->FileBytes("Missions.Dat");
      }
      if (action == kFerrengiMoves && after_ours) {
        std::copy(std::begin(game_sector), std::end(game_sector),
                  expected["Ferrengi.Dat"].begin() + static_cast<long>(ferrengi_sector));
      }
      EXPECT_TRUE(now == expected);
    }
    // The game's writes into what the run read made it run again, and its
    // appends never did.
    EXPECT_EQ(remade > 0, action == kPayment || action == kFerrengiMoves) << remade;
  }
}

// The game puts a copy of one of its files in that file's place (written
// anew, then renamed over it) at any moment of a run: what the run writes
// reaches the file that stands at the name, whole and once, as where the
// game writes nothing.
TEST_F(LiveGameTest, AFileReplacedByACopyAtAnyMomentLosesNothing) {
  GameAtCall counting(*game_, 0, [] {});
  ASSERT_EQ(Run(counting), "");
  const Files reference = Snapshot();
  const std::vector<std::string> reference_events = events_.lines();
  for (const char* name : {"TWData.Dat", "TWSMF.Dat", "Ferrengi.Dat", "TWOPENG.DAT", "Missions.Dat"}) {
    int remade = 0;
    for (int k = 1; k <= counting.calls(); ++k) {
      SCOPED_TRACE(std::string(name) + " replaced before call " + std::to_string(k));
      Restore();
      GameAtCall game(*game_, k, [&] {
        game_->SetFile("copy.tmp", game_->FileBytes(name));
        game_->Rename("copy.tmp", name);
      });
      ASSERT_EQ(Run(game), "");
      remade += !notes_.empty();
      EXPECT_EQ(events_.lines(), reference_events);
      EXPECT_TRUE(Snapshot() == reference);
    }
    EXPECT_GT(remade, 0);
  }
}

// A game that never stops writing where the run reads: after five runs the
// run gives up, changing nothing, and says so.
TEST_F(LiveGameTest, AGameThatKeepsWritingEndsTheRunWithNothingChanged) {
  int payment = 0;
  class AlwaysWriting : public testing::ForwardingFileSystem {
   public:
    AlwaysWriting(FileSystem& base, std::function<void()> game)
        : ForwardingFileSystem(base), game_(std::move(game)) {}
    std::unique_ptr<File> CreateOwn(std::string_view name) override {
      game_();  // every commit finds the game has paid player 2 meanwhile
      return ForwardingFileSystem::CreateOwn(name);
    }
    std::function<void()> game_;
  } game(*game_, [&] {
    game_->OpenExisting("TWData.Dat")
        ->Write(PlayerOffset(2) + player_field::kCredits, EncodeReal48(1000000 + ++payment));
  });
  const std::string error = Run(game);
  EXPECT_EQ(error,
            "TWData.Dat: the game kept writing where the run read, 5 runs in a row; the run "
            "changed nothing");
  EXPECT_EQ(payment, kRunAttempts);
  EXPECT_EQ(notes_.size(), 4u);
  EXPECT_EQ(notes_.front(), "TWData.Dat: the game wrote there during the run; the run is made again");
  EXPECT_TRUE(events_.lines().empty());
  Files expected = before_;
  const Real48 last = EncodeReal48(1000000 + payment);
  std::copy(last.begin(), last.end(),
            expected["TWData.Dat"].begin() + static_cast<long>(PlayerOffset(2) + player_field::kCredits));
  EXPECT_TRUE(Snapshot() == expected);
}

// A run made again because the game paid player 2 meanwhile logs its lines
// once, and the end line counts them once; the history holds them once.
TEST_F(LiveGameTest, ARunMadeAgainLogsAndCountsItsEventsOnce) {
  ASSERT_EQ(Run(*game_), "");
  const std::vector<std::string> reference = events_.lines();
  const Bytes history = game_->FileBytes("Missions.Hst");
  Restore();
  class WritingOnce : public testing::ForwardingFileSystem {
   public:
    WritingOnce(FileSystem& base, std::function<void()> game)
        : ForwardingFileSystem(base), game_(std::move(game)) {}
    std::unique_ptr<File> CreateOwn(std::string_view name) override {
      if (!written_) game_();  // before the first commit only
      written_ = true;
      return ForwardingFileSystem::CreateOwn(name);
    }
    std::function<void()> game_;
    bool written_ = false;
  } game(*game_, [&] {
    game_->OpenExisting("TWData.Dat")
        ->Write(PlayerOffset(2) + player_field::kCredits, EncodeReal48(1000001));
  });
  notes_.clear();
  RunOutcomes outcomes;
  testing::RecordingEvents log;
  OutcomeCount counted(log, outcomes);
  testing::MixedRandomWithEntropy random([] { return uint64_t{0}; });
  GeneratorPlatform platform{game, screen, clock, random, counted};
  RunGeneratorLocked(platform, GeneratorOptions{.force = true},
                     [this](const std::string& line) { notes_.push_back(line); });
  EXPECT_EQ(notes_, std::vector<std::string>{
                        "TWData.Dat: the game wrote there during the run; the run is made again"});
  EXPECT_EQ(log.lines(), reference);
  EXPECT_EQ(game_->FileBytes("Missions.Hst"), history);  // its lines once
  int created = 0, completed = 0, failed = 0, terminated = 0;
  for (const std::string& line : reference) {
    created += line.find(": created ") != std::string::npos;
    completed += line.find(": completed ") != std::string::npos;
    failed += line.find(": failed ") != std::string::npos;
    terminated += line.find(": terminated, ") != std::string::npos;
  }
  EXPECT_EQ(std::vector<int>({outcomes.created, outcomes.completed, outcomes.failed,
                              outcomes.terminated}),
            std::vector<int>({created, completed, failed, terminated}));
  EXPECT_EQ(outcomes.created, 1);
}

// The game writes a message or an announcement line in two parts, a moment
// apart: as the run begins, or as its commit does. The run waits for the
// second part, says so, and adds its own after the game's, whole.
TEST_F(LiveGameTest, AMessageOrALineTheGameIsWritingIsWaitedFor) {
  GameAtCall counting(*game_, 0, [] {});
  ASSERT_EQ(Run(counting), "");
  const Files reference = Snapshot();
  Bytes message;
  {
    MemoryFileSystem scratch;
    SendSubspaceMessage(*scratch.OpenOrCreate("M"), clock, "From the game", 3, 1);
    message = scratch.FileBytes("M");
  }
  const std::string line = "~2Kel ~5bought a planet\r\n";
  const struct {
    const char* name;
    const char* file;
    Bytes whole;
    const char* waited;
  } writes[] = {
      {"a message", "TWSMF.Dat", message, "TWSMF.Dat: the game was writing a message; waited 0.10 seconds for it"},
      {"a line", "TWOPENG.DAT", Bytes(line.begin(), line.end()),
       "TWOPENG.DAT: the game was writing a line; waited 0.10 seconds for it"},
  };
  // The second part comes at the second look after the first.
  class Writing : public testing::FixedClock {
   public:
    std::function<void()> second;
    void Sleep(double seconds) override {
      FixedClock::Sleep(seconds);
      if (second && ++sleeps_ == 2) std::exchange(second, nullptr)();
    }

   private:
    int sleeps_ = 0;
  };
  for (const auto& w : writes) {
    for (const bool at_commit : {false, true}) {
      SCOPED_TRACE(std::string(w.name) + (at_commit ? " as the commit begins" : " as the run begins"));
      Restore();
      const size_t half = w.whole.size() / 2;
      const auto part = [&](size_t from, size_t to) {
        game_->OpenExisting(w.file)->Append(std::span(w.whole).subspan(from, to - from));
      };
      Writing waiting;
      const auto first = [&] {
        part(0, half);
        waiting.second = [&] { part(half, w.whole.size()); };
      };
      class AtJournal : public testing::ForwardingFileSystem {
       public:
        AtJournal(FileSystem& base, std::function<void()> game)
            : ForwardingFileSystem(base), game_(std::move(game)) {}
        std::unique_ptr<File> CreateOwn(std::string_view name) override {
          if (game_) std::exchange(game_, nullptr)();
          return ForwardingFileSystem::CreateOwn(name);
        }
        std::function<void()> game_;
      } game(*game_, at_commit ? std::function<void()>(first) : nullptr);
      if (!at_commit) first();
      ASSERT_EQ(Run(game, waiting), "");
      EXPECT_NE(std::find(notes_.begin(), notes_.end(), w.waited), notes_.end()) << notes_.size();
      // The game's whole, right where the run found it begun; ours after it.
      Files expected = reference;
      const Bytes& before = before_.at(w.file);
      Bytes& file = expected[w.file];
      file.insert(file.begin() + static_cast<long>(before.size()), w.whole.begin(), w.whole.end());
      Files now = Snapshot();
      if (std::string(w.file) == "TWSMF.Dat") {
        EXPECT_EQ(now[w.file], file);
        now.erase("Missions.Dat");  // the new mission's marker counts the game's line
        expected.erase("Missions.Dat");
      } else {
        EXPECT_EQ(Lines(now[w.file]), Lines(file));
        EXPECT_EQ(Bytes(now[w.file].begin(), now[w.file].begin() + static_cast<long>(before.size() + w.whole.size())),
                  Bytes(file.begin(), file.begin() + static_cast<long>(before.size() + w.whole.size())));
        now.erase(w.file);
        expected.erase(w.file);
        now.erase("Missions.Dat");
        expected.erase("Missions.Dat");
      }
      EXPECT_TRUE(now == expected);
    }
  }
}

// A disk that is counted in blocks of 4 KiB, filled to every level around
// what the run needs: the run is made whole, or it changes nothing and says
// why, before its journal. It never stops half way for want of room.
TEST_F(LiveGameTest, ADiskOfBlocksHasRoomForTheWholeRunOrTheRunChangesNothing) {
  ASSERT_EQ(Run(*game_), "");
  const Files reference = Snapshot();
  Restore();
  constexpr uint64_t kBlock = 4096;
  game_->set_disk(kBlock, uint64_t{1} << 40);
  const uint64_t used = (uint64_t{1} << 40) - game_->SpaceLeft().freeBytes / kBlock;
  int whole = 0, refused = 0;
  for (uint64_t spare = 0; spare <= 40; ++spare) {
    SCOPED_TRACE(std::to_string(spare) + " blocks free");
    Restore();
    game_->set_disk(kBlock, used + spare);
    const std::string error = Run(*game_);
    EXPECT_TRUE(game_->Find(kJournalFileName).empty());
    if (error.empty()) {
      EXPECT_TRUE(Snapshot() == reference);
      ++whole;
      continue;
    }
    EXPECT_NE(error.find("the disk of the game directory has room for " + std::to_string(spare) +
                         " more blocks of 4096 bytes, and the run needs "),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("the run changed nothing"), std::string::npos) << error;
    EXPECT_TRUE(Snapshot() == before_);
    EXPECT_TRUE(events_.lines().empty());
    ++refused;
  }
  EXPECT_GT(whole, 0);
  EXPECT_GT(refused, 0);
}

// A run that cannot be applied whole logs no event it did not carry out.
TEST_F(LiveGameTest, ARunThatCannotCommitLogsNoEvent) {
  class ReadOnly : public testing::ForwardingFileSystem {
   public:
    using ForwardingFileSystem::ForwardingFileSystem;
    std::unique_ptr<File> OpenExisting(std::string_view name) override {
      if (SameNameIgnoringCase(name, "TWDATA.DAT")) {
        throw Error(ErrorKind::kIo, std::string(name) + ": cannot open: Permission denied");
      }
      return ForwardingFileSystem::OpenExisting(name);
    }
  } read_only(*game_);
  EXPECT_EQ(Run(read_only), "TWData.Dat: cannot open: Permission denied; the run changed nothing");
  EXPECT_TRUE(events_.lines().empty());
  EXPECT_TRUE(Snapshot() == before_);
}

// The game's TWDATA.DAT cut short, or a TWSMF.DAT that is not whole
// messages: the run changes nothing and says what is wrong.
TEST_F(LiveGameTest, HostFilesThatAreNotWholeAreRefused) {
  const struct {
    const char* name;
    const char* file;
    size_t length;
    std::string error;
  } cases[] = {
      {"TWDATA.DAT cut short", "TWData.Dat", 1000,
       "TWData.Dat: 1000 bytes long, shorter than the 202096 bytes of the game's fields that the "
       "programs use"},
      {"a message cut short", "TWSMF.Dat", 100,
       "TWSMF.Dat: 100 bytes long, not whole messages of 186 bytes: the last one lacks 86 bytes; "
       "no message is added until it is mended"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restore();
    Bytes bytes = game_->FileBytes(c.file);
    bytes.resize(c.length);
    game_->SetFile(c.file, bytes);
    const Files cut = Snapshot();
    EXPECT_EQ(Run(*game_), c.error);
    EXPECT_TRUE(Snapshot() == cut);
    EXPECT_TRUE(events_.lines().empty());
  }
}

}  // namespace
}  // namespace corvane

