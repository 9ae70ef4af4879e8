// A busy run stopped at every one of its writes: by a power cut or a kill,
// by a full disk, by a failed flush. After the next start has finished what
// it found, every file of the game holds the bytes it had before the run or
// the bytes the whole run leaves, never anything between.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/day_number.h"
#include "common/host_files.h"
#include "common/journal.h"
#include "common/mission_lock.h"
#include "common/subspace.h"
#include "testing/game_fixture.h"
#include "generator/locked_run.h"
#include "platform/copy_on_write_file_system.h"
#include "platform/error.h"
#include "testing/game_files.h"

namespace corvane {
namespace {

using testing::Bytes;
using Files = std::map<std::string, Bytes>;

const int32_t kToday = DayNumber("12-12-2026");  // the fixed clock's day

// The roll, a taunt for each failed rescue, then plenty for the creation.
std::vector<double> Draws() {
  std::vector<double> draws = {0.95, 0.95, 0.0, 0.0};
  draws.resize(40, 0.5);
  return draws;
}

class CrashSafetyTest : public testing::GameFixture {
 protected:
  // Three missions completed (a Ferrengi, an Alien, fighters), two rescues
  // failed (a port, a planet), and a free slot for the mission FORCE makes.
  void SetUp() override {
    FillWithPattern("TWData.Dat", 230000);
    for (int p = 1; p <= 150; ++p) SetPlayer(p, "", 0);
    SetPlayer(2, "Zyra");
    SetPlayer(3, "Kel");
    SetStanding(2, 1000, 100, 5000);
    SetStanding(3, 2000, -50, 70000);
    for (int s : {42, 134, 200}) SetSectorFighters(s, 0);
    PlanetBlock planet;
    planet.name = "Voor I";
    planet.ownerName = "Federal Bureau of Expansion";
    planet.sector = 42;
    WritePlanetBlock(*files->OpenOrCreate("TWData.Dat"), planet);
    FillWithPattern("Ferrengi.Dat", 3000);
    FillWithPattern("Aliens.Dat", 4000);
    dir.Write("TWOPENG.DAT", std::string("Zyra~6 DESTROYED ~1Vuji Faevvus\r\n"
                                         "Kel~6 DESTROYED ~1Axia Najapi\r\n"));
    dir.Write("TWSMF.Dat", Bytes{});
    SendSubspaceMessage(*files->OpenExisting("TWSMF.Dat"), clock, "An old message", 2, 1);
    SendSubspaceMessage(*files->OpenExisting("TWSMF.Dat"), clock, "Another", 3, 1);
    WriteMissionFile({testing::FiveDayMission(1, kFerrengi, 2, NameTarget("Vuji Faevvus"), kToday - 5),
                      testing::FiveDayMission(1, kAlien, 3, NameTarget("Axia Najapi"), kToday - 5),
                      testing::FiveDayMission(1, kFighters, 2, SectorTarget(42), kToday - 5),
                      testing::FiveDayMission(3, kPort, 2, SectorTarget(200), kToday - 6),
                      testing::FiveDayMission(3, kPlanet, 3, SectorTarget(42), kToday - 6)});
    before_ = Snapshot();
  }

  // Every file of the directory but the lock's, which is always empty.
  Files Snapshot() const {
    Files all;
    for (const std::string& name : dir.Names()) {
      if (name != kLockFileName) all[name] = dir.Read(name);
    }
    return all;
  }

  void Restore(const Files& all) const {
    for (const std::string& name : dir.Names()) dir.Remove(name);
    for (const auto& [name, bytes] : all) dir.Write(name, bytes);
  }

  // One run on a file system that may stop it; returns what ended it.
  std::string Run(testing::FaultyFileSystem& faulty) {
    random = testing::ScriptedRandom(Draws());
    GeneratorPlatform on_faulty{faulty, screen, clock, random};
    try {
      RunGeneratorLocked(on_faulty, GeneratorOptions{.force = true}, [this](const std::string& line) { notes_.push_back(line); });
    } catch (const testing::StopDead&) {
      return "stopped";
    } catch (const Error& e) {
      return e.what();
    }
    return "";
  }

  // The next start: the lock, and what it finds.
  void NextStart() {
    auto lock = TakeMissionFile(*files, screen, clock,
                                [this](const std::string& line) { notes_.push_back(line); });
    ASSERT_NE(lock, nullptr);
  }

  // A run stopped once its journal was on the disk, before any of it was
  // applied.
  void LeaveJournalOfAStoppedRun() {
    random = testing::ScriptedRandom(Draws());
    auto view = NewCopyOnWriteFileSystem(*files);
    GeneratorPlatform on_view{*view, screen, clock, random};
    GeneratorRun run(on_view);
    RunGenerator(run, GeneratorOptions{.force = true});
    dir.Write(kJournalFileName, EncodeJournal(view->Changes()));
  }

  // The whole run, uninterrupted: its files and the number of its writes.
  int Uninterrupted() {
    testing::FaultyFileSystem counting(*files);
    EXPECT_EQ(Run(counting), "");
    after_ = Snapshot();
    return counting.writes();
  }

  Files before_, after_;
  std::vector<std::string> notes_;
};

TEST_F(CrashSafetyTest, TheBusyRunSettlesEveryKindAndCreates) {
  Uninterrupted();
  for (int slot = 1; slot <= 5; ++slot) {
    EXPECT_EQ(Slot(slot), BlankMissionRecord(kGeneratorBlankExperience)) << slot;
  }
  EXPECT_NE(Slot(6).missionType, kInactive);
  EXPECT_GT(Messages().size(), 14u);
  EXPECT_FALSE(dir.Exists(kJournalFileName));
  EXPECT_EQ(notes_, std::vector<std::string>{});
  // Nothing but the game's files and the lock's is left behind.
  EXPECT_EQ(dir.Names().size(), before_.size() + 1);
}

TEST_F(CrashSafetyTest, StoppedAtEveryWriteTheNextStartLeavesBeforeOrAfter) {
  const int writes = Uninterrupted();
  ASSERT_GT(writes, 10);
  enum Way { kStop, kFullDisk, kFlushFails };
  for (Way way : {kStop, kFullDisk, kFlushFails}) {
    int as_before = 0, as_after = 0;
    for (int k = 1;; ++k) {
      SCOPED_TRACE("way " + std::to_string(way) + ", write or flush " + std::to_string(k));
      Restore(before_);
      notes_.clear();
      testing::FaultyFileSystem faulty(*files);
      if (way == kStop) faulty.StopAtWrite(k);
      if (way == kFullDisk) faulty.FailAtWrite(k);
      if (way == kFlushFails) faulty.FailAtFlush(k);
      const std::string ended = Run(faulty);
      if (!faulty.fired()) {
        EXPECT_EQ(ended, "");
        EXPECT_GT(k, 1);
        break;
      }
      if (way != kStop) {
        // The message names the file and the cause.
        EXPECT_NE(ended.find(": cannot"), std::string::npos) << ended;
        EXPECT_NE(ended.find("(injected)"), std::string::npos) << ended;
      }
      NextStart();
      const Files now = Snapshot();
      EXPECT_TRUE(now == before_ || now == after_);
      as_before += now == before_;
      as_after += now == after_;
      for (const std::string& note : notes_) {
        EXPECT_EQ(note.find("left alone"), std::string::npos) << note;
        EXPECT_EQ(note.find("not appended"), std::string::npos) << note;
      }
    }
    // A failed flush may come after the journal is whole: then the next start
    // finishes the run.
    if (way != kFlushFails) {
      EXPECT_GT(as_before, 0);
    }
    EXPECT_GT(as_after, 0);
  }
}

// A dry run finishes a stopped run's journal in memory only: it shows the
// run that would follow the finished journal, and leaves the directory, the
// journal included, as it was.
TEST_F(CrashSafetyTest, ADryRunFinishesAJournalInMemoryOnly) {
  LeaveJournalOfAStoppedRun();
  const Files stopped = Snapshot();
  random = testing::ScriptedRandom(Draws());
  GeneratorPlatform logged{*files, screen, clock, random, events};
  RunGeneratorLocked(logged, GeneratorOptions{.force = true, .dryRun = true},
                     [this](const std::string& line) { notes_.push_back(line); });
  EXPECT_TRUE(Snapshot() == stopped);
  EXPECT_FALSE(dir.Exists(kLockFileName));
  // Slots 1 to 5 were settled by the journal's run, and slot 6 holds the
  // Planet mission it made: the same draws now reach slot 1 and a Planet
  // mission that must wait.
  EXPECT_EQ(events.lines(),
            std::vector<std::string>{"slot 1: creation skipped, the Planet mission in slot 6 "
                                     "still has its target in the one Planet block"});
}

// What the game appended since the stop stays, and the run's messages go
// after it.
TEST_F(CrashSafetyTest, RangesTheGameChangedSinceTheStopAreLeftAloneAndReported) {
  Uninterrupted();
  Restore(before_);
  LeaveJournalOfAStoppedRun();
  // Meanwhile the game pays player 2 by itself and adds a message.
  const uint64_t credits = PlayerOffset(2) + player_field::kCredits;
  const uint8_t game_credits[6] = {0x90, 1, 2, 3, 4, 5};
  files->OpenExisting("TWData.Dat")->Write(credits, game_credits);
  SendSubspaceMessage(*files->OpenExisting("TWSMF.Dat"), clock, "From the game", 2, 1);
  const Bytes game_messages = dir.Read("TWSMF.Dat");
  NextStart();
  const Bytes twdata = dir.Read("TWData.Dat");
  EXPECT_EQ(Bytes(twdata.begin() + static_cast<long>(credits), twdata.begin() + static_cast<long>(credits) + 6),
            Bytes(std::begin(game_credits), std::end(game_credits)));
  Bytes messages = game_messages;
  const Bytes& ours = after_["TWSMF.Dat"];
  messages.insert(messages.end(), ours.begin() + static_cast<long>(before_["TWSMF.Dat"].size()),
                  ours.end());
  EXPECT_EQ(dir.Read("TWSMF.Dat"), messages);
  EXPECT_EQ(dir.Read("Missions.Dat"), after_["Missions.Dat"]);
  EXPECT_EQ(dir.Read("Ferrengi.Dat"), after_["Ferrengi.Dat"]);
  std::string all;
  for (const std::string& note : notes_) all += note + "\n";
  // The range of player 2's alignment and credits.
  EXPECT_NE(all.find("TWData.Dat: 10 bytes at offset " + std::to_string(credits - 4) +
                     " were changed by the game since the run; left alone"),
            std::string::npos)
      << all;
  EXPECT_FALSE(dir.Exists(kJournalFileName));
}

// The wait is said once on the screen as it begins, and once how it ended:
// the error of a wait that ran out, or a note when the lock came.
TEST_F(CrashSafetyTest, AnotherRunHoldingTheLockMakesTheRunWaitThenFail) {
  auto held = files->TryLock(kLockFileName);
  ASSERT_NE(held, nullptr);
  testing::FaultyFileSystem plain(*files);
  const std::string ended = Run(plain);
  // Where the system tells who holds it (Linux), the holder: this process.
  const std::string holder = files->LockHolder(kLockFileName);
  EXPECT_EQ(ended, "Missions.Lck: another run still held the mission file after 60 seconds" +
                       (holder.empty() ? "" : ", held by " + holder) + "; nothing was changed");
  EXPECT_NEAR(clock.slept(), 60, 0.01);
  EXPECT_EQ(screen.RowText(1), "Another run is using MISSIONS.DAT; waiting for it to finish...");
  EXPECT_EQ(screen.RowText(2), "");  // said once
  EXPECT_EQ(notes_, std::vector<std::string>{});
  EXPECT_EQ(Snapshot(), before_);
}

TEST_F(CrashSafetyTest, ALockLetGoDuringTheWaitIsTakenAndSaidSo) {
  // The other run ends at the third try.
  class ReleasingClock : public testing::FixedClock {
   public:
    explicit ReleasingClock(std::unique_ptr<FileLock>& held) : held_(held) {}
    void Sleep(double) override {
      if (++sleeps_ == 3) held_.reset();
    }

   private:
    std::unique_ptr<FileLock>& held_;
    int sleeps_ = 0;
  };
  std::unique_ptr<FileLock> held = files->TryLock(kLockFileName);
  ASSERT_NE(held, nullptr);
  ReleasingClock releasing(held);
  auto lock = TakeMissionFile(*files, screen, releasing,
                              [this](const std::string& line) { notes_.push_back(line); });
  EXPECT_NE(lock, nullptr);
  EXPECT_EQ(screen.RowText(1), "Another run is using MISSIONS.DAT; waiting for it to finish...");
  EXPECT_EQ(screen.RowText(2), "");
  EXPECT_EQ(notes_, std::vector<std::string>{
                        "Missions.Lck: another run held the mission file; got it after 0.3 "
                        "seconds"});
}

}  // namespace
}  // namespace corvane
