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
  std::string Run(FileSystem& on) {
    events_ = {};
    notes_.clear();
    // Seeded from the stopped clock and one entropy: every run draws the
    // same numbers.
    testing::MixedRandomWithEntropy random([] { return uint64_t{0}; });
    GeneratorPlatform platform{on, screen, clock, random, events_};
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

