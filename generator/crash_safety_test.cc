// A busy run stopped at every one of its writes: by a power cut or a kill,
// by a full disk, by a failed flush; and the game writing before the next
// start. After the next start has finished what it found, every file of the
// game holds the bytes it had before the run or the bytes the whole run
// leaves, never anything between, with the game's write kept: a player is
// told of a payment exactly when it is made, and the start logs the lines
// of a run it finished.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/day_number.h"
#include "common/host_files.h"
#include "common/journal.h"
#include "common/mission_lock.h"
#include "common/real48.h"
#include "common/subspace.h"
#include "testing/game_fixture.h"
#include "generator/locked_run.h"
#include "platform/copy_on_write_file_system.h"
#include "platform/error.h"
#include "testing/game_files.h"
#include "testing/memory_file_system.h"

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
    GeneratorPlatform on_faulty{faulty, screen, clock, random, events};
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
    auto lock = TakeMissionFile(
        *files, screen, clock, [this](const std::string& line) { notes_.push_back(line); },
        [this](const JournalEvent& event) { events.Add(FromJournalEvent(event)); });
    ASSERT_NE(lock, nullptr);
  }

  // A run stopped once its journal was on the disk, before any of it was
  // applied: the journal as the commit writes it.
  Journal LeaveJournalOfAStoppedRun() {
    random = testing::ScriptedRandom(Draws());
    auto view = NewCopyOnWriteFileSystem(*files);
    HeldEvents held;
    GeneratorPlatform on_view{*view, screen, clock, random, held};
    GeneratorRun run(on_view);
    RunGenerator(run, GeneratorOptions{.force = true});
    const Journal journal{view->Seen(), view->Changes(), ToJournalEvents(held)};
    dir.Write(kJournalFileName, EncodeJournal(journal));
    return journal;
  }

  // The whole run, uninterrupted: its files, its lines for the log, and the
  // number of its writes.
  int Uninterrupted() {
    testing::FaultyFileSystem counting(*files);
    events = {};
    EXPECT_EQ(Run(counting), "");
    after_ = Snapshot();
    logged_ = events.lines();
    return counting.writes();
  }

  Files before_, after_;
  std::vector<std::string> logged_;  // by the uninterrupted run
  std::vector<std::string> notes_;
};

// What the game writes between a stop and the next start: nothing, player
// 2's experience, alignment and credits (which the run pays), player 3's
// name (which the run only reads), a message, an announcement.
enum class GameWrite { kNothing, kPays, kRenames, kMessage, kLine };

// Bytes that differ at every place from both `a` and `b`, as a write of the
// game's that changes every byte it writes.
Bytes Unlike(const Bytes& a, const Bytes& b) {
  Bytes out(a.size());
  for (size_t i = 0; i < a.size(); ++i) {
    while (out[i] == a[i] || out[i] == b[i]) ++out[i];
  }
  return out;
}

Bytes Part(const Bytes& file, uint64_t offset, size_t size) {
  return Bytes(file.begin() + static_cast<long>(offset),
               file.begin() + static_cast<long>(offset + size));
}

double CreditsIn(const Bytes& twdata, int p) {
  Real48 credits;
  const Bytes bytes = Part(twdata, PlayerOffset(p) + player_field::kCredits, credits.size());
  std::copy(bytes.begin(), bytes.end(), credits.begin());
  return DecodeReal48(credits);
}

TEST_F(CrashSafetyTest, TheBusyRunSettlesEveryKindAndCreates) {
  Uninterrupted();
  for (int slot = 1; slot <= 5; ++slot) {
    EXPECT_EQ(Slot(slot), BlankMissionRecord(kGeneratorBlankExperience)) << slot;
  }
  EXPECT_NE(Slot(6).missionType, kInactive);
  EXPECT_GT(Messages().size(), 14u);
  EXPECT_FALSE(dir.Exists(kJournalFileName));
  EXPECT_EQ(notes_, std::vector<std::string>{});
  // The header and a line for each of the six events.
  const std::string history = dir.ReadText("Missions.Hst");
  EXPECT_EQ(std::count(history.begin(), history.end(), '\n'), 7) << history;
  // Nothing but the game's files, the lock's and the history is left behind.
  EXPECT_EQ(dir.Names().size(), before_.size() + 2);
}

TEST_F(CrashSafetyTest, AStopAndAGameWriteBeforeTheNextStartLeaveTheRunWholeOrNotAtAll) {
  const std::string game_line = "~2Kel ~5bought a planet\r\n";
  // Also with MISSIONS.DAT of the wrong length, which the run keeps as
  // MISSIONS.BAK and makes anew, and with a history whose last line was cut
  // short, which the run's lines follow on a line of their own.
  const Files set_up = before_;
  const struct {
    const char* name;
    const char* file;  // written before the run; nullptr: none
    std::string bytes;
  } starts[] = {
      {"as set up", nullptr, ""},
      {"MISSIONS.DAT damaged", "Missions.Dat", std::string(100, 'd')},
      {"a history cut short", "Missions.Hst", "time,slot\r\n2026-12-11 04:10:00,1,crea"},
  };
  for (const auto& start : starts) {
    SCOPED_TRACE(start.name);
    Restore(set_up);
    if (start.file != nullptr) dir.Write(start.file, start.bytes);
    before_ = Snapshot();
    const int writes = Uninterrupted();
    ASSERT_GT(writes, 10);
    ASSERT_NE(after_["Missions.Hst"], before_["Missions.Hst"]);
    Bytes game_message;
    {
      MemoryFileSystem scratch;
      SendSubspaceMessage(*scratch.OpenOrCreate("M"), clock, "From the game", 3, 1);
      game_message = scratch.FileBytes("M");
    }
    const uint64_t standing = PlayerOffset(2) + player_field::kAlignment;
    const uint64_t name = PlayerOffset(3) + player_field::kName;
    const Bytes paid = Unlike(Part(before_["TWData.Dat"], standing, 10),
                              Part(after_["TWData.Dat"], standing, 10));
    const Bytes renamed = Unlike(Part(before_["TWData.Dat"], name, 6),
                                 Part(after_["TWData.Dat"], name, 6));
    // The game's write on the files, or on the files a snapshot holds.
    const auto play = [&](GameWrite write, Files& all) {
      Bytes& twdata = all["TWData.Dat"];
      switch (write) {
        case GameWrite::kNothing:
          break;
        case GameWrite::kPays:
          std::copy(paid.begin(), paid.end(), twdata.begin() + static_cast<long>(standing));
          break;
        case GameWrite::kRenames:
          std::copy(renamed.begin(), renamed.end(), twdata.begin() + static_cast<long>(name));
          break;
        case GameWrite::kMessage:
          all["TWSMF.Dat"].insert(all["TWSMF.Dat"].end(), game_message.begin(), game_message.end());
          break;
        case GameWrite::kLine:
          all["TWOPENG.DAT"].insert(all["TWOPENG.DAT"].end(), game_line.begin(), game_line.end());
          break;
      }
    };
    enum Way { kStop, kFullDisk, kFlushFails };
    for (Way way : {kStop, kFullDisk, kFlushFails}) {
      for (GameWrite write : {GameWrite::kNothing, GameWrite::kPays, GameWrite::kRenames,
                              GameWrite::kMessage, GameWrite::kLine}) {
        int as_before = 0, as_after = 0;
        for (int k = 1;; ++k) {
          SCOPED_TRACE("way " + std::to_string(way) + ", game write " +
                       std::to_string(static_cast<int>(write)) + ", write or flush " +
                       std::to_string(k));
          Restore(before_);
          notes_.clear();
          events = {};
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
          EXPECT_EQ(events.lines(), std::vector<std::string>{}) << "logged by a run that failed";
          // The game writes as the files stand after the stop.
          Files stopped = Snapshot();
          play(write, stopped);
          Restore(stopped);
          NextStart();
          Files now = Snapshot(), was = before_, whole = after_;
          // The game's message or line, once, among or after ours.
          const Bytes& game_bytes = write == GameWrite::kMessage ? game_message
                                    : write == GameWrite::kLine
                                        ? Bytes(game_line.begin(), game_line.end())
                                        : Bytes{};
          if (!game_bytes.empty()) {
            const std::string name = write == GameWrite::kMessage ? "TWSMF.Dat" : "TWOPENG.DAT";
            Bytes& file = now[name];
            const size_t from = was[name].size();
            // A part of ours that the stop cut short and the game wrote after
            // stays where it is, and the note says where: without it, the
            // file is whole.
            for (const std::string& note : notes_) {
              unsigned long long part = 0, offset = 0;
              if (std::sscanf(note.c_str(), (name + ": %llu bytes at offset %llu are a part").c_str(),
                              &part, &offset) == 2) {
                ASSERT_LE(offset + part, file.size());
                file.erase(file.begin() + static_cast<long>(offset),
                           file.begin() + static_cast<long>(offset + part));
              }
            }
            // A line of ours cut short runs on into the game's line.
            if (write == GameWrite::kLine) {
              const auto at = std::search(file.begin() + static_cast<long>(from), file.end(),
                                          game_bytes.begin(), game_bytes.end());
              auto glued = at;
              while (glued != file.begin() + static_cast<long>(from) && glued[-1] != '\n') --glued;
              if (glued != at) {
                const std::string cut = name + ": a stop cut the run's lines short at offset " +
                                        std::to_string(glued - file.begin());
                EXPECT_TRUE(std::any_of(notes_.begin(), notes_.end(), [&](const std::string& n) {
                  return n.starts_with(cut);
                })) << cut;
                file.erase(glued, at);
              }
            }
            const auto at = std::search(file.begin() + static_cast<long>(from), file.end(),
                                        game_bytes.begin(), game_bytes.end());
            ASSERT_NE(at, file.end()) << "the game's write is lost";
            file.erase(at, at + static_cast<long>(game_bytes.size()));
          } else {
            play(write, was);
            play(write, whole);
          }
          EXPECT_TRUE(now == was || now == whole);
          as_before += now == was;
          as_after += now == whole;
          // Its lines are logged once the run is whole, by the start that
          // finished it.
          EXPECT_EQ(events.lines(), now == whole ? logged_ : std::vector<std::string>{});
          for (const std::string& note : notes_) {
            EXPECT_EQ(note.find("left alone"), std::string::npos) << note;
            EXPECT_EQ(note.find("not appended"), std::string::npos) << note;
            if (write == GameWrite::kNothing || write == GameWrite::kMessage ||
                write == GameWrite::kLine) {
              EXPECT_EQ(note.find("discarded, nothing"), std::string::npos) << note;
            }
          }
        }
        // A failed flush may come after the journal is whole: then the next
        // start finishes the run.
        if (way != kFlushFails) {
          EXPECT_GT(as_before, 0);
        }
        EXPECT_GT(as_after, 0);
      }
    }
  }
}

// The game lowers a player's credits after a run stopped with its journal on
// the disk: the next start discards the run, as the game wrote what it read,
// and the run made again pays on top of the game's credits and tells of it,
// once.
TEST_F(CrashSafetyTest, AGameWriteAfterAStopIsKeptAndThePaymentMadeOnTopOfIt) {
  Uninterrupted();
  const double paid = CreditsIn(after_["TWData.Dat"], 2) - CreditsIn(before_["TWData.Dat"], 2);
  Restore(before_);
  LeaveJournalOfAStoppedRun();
  WritePlayerCredits(*files->OpenExisting("TWData.Dat"), 2, EncodeReal48(4000));
  events = {};
  NextStart();
  ASSERT_EQ(notes_.size(), 1u);
  EXPECT_EQ(notes_.front(),
            "Missions.Jnl: TWData.Dat was written by the game after a run stopped, before it "
            "changed anything; discarded, nothing of it applied (the run is made again)");
  EXPECT_EQ(events.lines(), std::vector<std::string>{});
  EXPECT_EQ(dir.Read("TWSMF.Dat"), before_["TWSMF.Dat"]);
  testing::FaultyFileSystem plain(*files);
  EXPECT_EQ(Run(plain), "");
  EXPECT_EQ(CreditsIn(dir.Read("TWData.Dat"), 2), 4000 + paid);
  EXPECT_EQ(dir.Read("TWSMF.Dat"), after_["TWSMF.Dat"]);
  EXPECT_EQ(events.lines(), logged_);
}

// A dry run finishes a stopped run's journal in memory only: it shows the
// run that would follow the finished journal, and leaves the directory, the
// journal included, as it was.
TEST_F(CrashSafetyTest, ADryRunFinishesAJournalInMemoryOnly) {
  const Journal stopped_run = LeaveJournalOfAStoppedRun();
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
  std::vector<std::string> lines;
  for (const JournalEvent& event : stopped_run.events) lines.push_back(event.line);
  lines.push_back("slot 1: creation skipped, the Planet mission in slot 6 still has its target "
                  "in the one Planet block");
  EXPECT_EQ(events.lines(), lines);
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
  auto lock = TakeMissionFile(
      *files, screen, releasing, [this](const std::string& line) { notes_.push_back(line); },
      [this](const JournalEvent& event) { events.Add(FromJournalEvent(event)); });
  EXPECT_NE(lock, nullptr);
  EXPECT_EQ(screen.RowText(1), "Another run is using MISSIONS.DAT; waiting for it to finish...");
  EXPECT_EQ(screen.RowText(2), "");
  EXPECT_EQ(notes_, std::vector<std::string>{
                        "Missions.Lck: another run held the mission file; got it after 0.3 "
                        "seconds"});
}

}  // namespace
}  // namespace corvane
