// The generator's run on a temporary game directory, with a fixed clock, a
// scripted random source and the screen in memory.
#include "generator/generator.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/error.h"
#include "common/host_files.h"
#include "common/startup.h"
#include "testing/test_support.h"
#include "platform/virtual_screen.h"
#include "generator/creation.h"
#include "testing/game_fixture.h"

namespace corvane {
namespace {

using testing::Bytes;
using testing::Hex;

// Roll draws: r1 picks the tens, r2 the units; these make the roll 100.
const std::vector<double> kRollOf100 = {0.95, 0.95};

// The draws of one creation with no active player: length, recipient
// (everyone), type 1, subtype 3 (Fighters), its own recipient (player 2),
// fighters, experience, alignment, sector.
const std::vector<double> kFightersMission = {0.5, 0.5, 0.2, 0.9, 0.5, 0.5, 0.5, 0.5, 0.5};

class GeneratorTest : public testing::GameFixture {
 protected:
  // Runs the generator and returns the error it ended with, if any.
  std::string Run(const std::string& tail = "") {
    const std::string error = RunWhole(tail);
    return error;
  }

  void WriteMissionFile(uint8_t percentage, const std::vector<MissionRecord>& slots = {}) {
    ParameterRecord p = DefaultParameterRecord();
    p.creationPercentage = percentage;
    GameFixture::WriteMissionFile(slots, p);
  }
};

TEST_F(GeneratorTest, FirstRunMakesTheFilesAndShowsItsScreen) {
  random.Add(kRollOf100);
  ASSERT_EQ(Run(), "");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"Aliens.Dat", "Ferrengi.Dat", "Missions.Dat",
                                                    "TWData.Dat", "TWSMF.Dat"}));
  EXPECT_EQ(screen.ToString(),
            "Corvane ── a player mission generator for\n" +
            std::string(kReleaseLine) + "\n"
            "Initializing new MISSIONS.DAT...\n"
            "\n"
            "Counting Players...\n"
            "Analyzing Missions... 50\n"
            "\n"
            "Done──No missions created this run.\n");
  const struct {
    int row, column, color;
  } colors[] = {{1, 1, 9},  {1, 8, 9},   {1, 9, 1},   {1, 10, 1},  {1, 11, 9},
                {2, 1, 9},  {2, 40, 9},  {3, 1, 12},  {5, 1, 9},   {6, 1, 10},
                {6, 21, 10}, {6, 22, 14}, {6, 24, 14}, {6, 25, 14}, {8, 1, 10}, {8, 5, 10},
                {8, 35, 10}};
  for (const auto& c : colors) {
    EXPECT_EQ(screen.cell(c.row, c.column).color, c.color) << c.row << "," << c.column;
  }
  EXPECT_EQ(screen.row(), 9);
  const Bytes missions = dir.Read("Missions.Dat");
  ASSERT_EQ(missions.size(), 3060u);
  EXPECT_EQ(missions[44], 2);  // the generator's blank record
  EXPECT_EQ(missions[49 * 60 + 44], 2);
  EXPECT_EQ(missions[3010], 25);
  EXPECT_EQ(run->parameters, DefaultParameterRecord());
  EXPECT_EQ(dir.Read("TWData.Dat"), Bytes(PortTableOffset(255) + 2, 0));
}

TEST_F(GeneratorTest, AValidFileIsUsedAsFound) {
  MissionRecord odd = BlankMissionRecord(0);  // the editor's blank: left alone
  WriteMissionFile(40, {odd});
  const Bytes before = dir.Read("Missions.Dat");
  random.Add(kRollOf100);
  ASSERT_EQ(Run(), "");
  EXPECT_EQ(dir.Read("Missions.Dat"), before);
  EXPECT_EQ(run->parameters.creationPercentage, 40);
  EXPECT_EQ(screen.RowText(3), "");
  EXPECT_EQ(screen.RowText(5), "Counting Players...");
}

TEST_F(GeneratorTest, AFileOfAnyOtherLengthIsMadeAnewAndKept) {
  for (size_t length : {0, 60, 3059, 3061}) {
    SCOPED_TRACE(length);
    const Bytes damaged(length, 0x33);
    dir.Write("missions.dat", damaged);
    random.Add(kRollOf100);
    screen.Clear();
    ASSERT_EQ(Run(), "");
    std::vector<std::string> names = {"Aliens.Dat", "Ferrengi.Dat", "TWData.Dat", "TWSMF.Dat",
                                      "missions.dat"};
    // An empty file holds nothing to keep, and replaces no older backup.
    if (length > 0) names.insert(names.begin() + 2, "MISSIONS.BAK");
    EXPECT_EQ(dir.Names(), names);
    const Bytes bytes = dir.Read("missions.dat");
    ASSERT_EQ(bytes.size(), 3060u);
    EXPECT_EQ(bytes[4], 1);
    EXPECT_EQ(bytes[3059], 0);
    EXPECT_EQ(screen.RowText(3), "Initializing new MISSIONS.DAT...");
    if (length > 0) {
      EXPECT_EQ(dir.Read("MISSIONS.BAK"), damaged);
      EXPECT_EQ(MissionsBackupWarning(run->files),
                "missions.dat had the wrong length; it was kept as MISSIONS.BAK and made anew");
    } else {
      EXPECT_EQ(MissionsBackupWarning(run->files), "");
    }
  }
}

TEST_F(GeneratorTest, AnOlderBackupIsReplacedUnderItsName) {
  dir.Write("Missions.Bak", Bytes(3060, 0x11));
  dir.Write("MISSIONS.DAT", Bytes{1, 2, 3});
  random.Add(kRollOf100);
  ASSERT_EQ(Run(), "");
  EXPECT_EQ(dir.Read("Missions.Bak"), (Bytes{1, 2, 3}));
  const std::vector<std::string> names = dir.Names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "MISSIONS.BAK"), 0);
  EXPECT_EQ(dir.Read("MISSIONS.DAT").size(), 3060u);
  EXPECT_EQ(MissionsBackupWarning(run->files),
            "MISSIONS.DAT had the wrong length; it was kept as Missions.Bak and made anew");
}

TEST_F(GeneratorTest, OnlyAGameDirectoryIsTaken) {
  const struct {
    const char* name;
    Bytes twdata;  // empty with no name: no file
    const char* problem;
  } cases[] = {
      {"", {}, "has no TWDATA.DAT"},
      {"TWDATA.DAT", {}, "has an empty TWDATA.DAT"},
      {"twdata.dat", {0}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir game;
    if (*c.name != '\0') game.Write(c.name, c.twdata);
    const std::vector<std::string> before = game.Names();
    auto real = NewDirectoryFileSystem(game.path());
    if (c.problem == nullptr) {
      EXPECT_NO_THROW(CheckGameDirectory(*real, "/games/tw"));
    } else {
      try {
        CheckGameDirectory(*real, "/games/tw");
        ADD_FAILURE() << "taken";
      } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  std::string("/games/tw does not look like a game directory: it ") + c.problem);
      }
    }
    EXPECT_EQ(game.Names(), before);
    if (*c.name != '\0') {
      EXPECT_EQ(game.Read(c.name), c.twdata);
    }
  }
}

TEST_F(GeneratorTest, CountsActivePlayersFrom1To149) {
  for (int p : {1, 2, 5, 149, 150}) SetPlayer(p, "P" + std::to_string(p));
  SetPlayer(7, "Not a player", 2);
  random.Add(kRollOf100);
  ASSERT_EQ(Run(), "");
  std::vector<int> active;
  for (const ActivePlayer& player : run->activePlayers) active.push_back(player.number);
  EXPECT_EQ(active, (std::vector<int>{1, 2, 5, 149}));
}

TEST_F(GeneratorTest, SeedsFromTheClockBeforeTheRoll) {
  clock.Set(2026, 12, 12, 14, 30, 15, 0.75);  // T = 52215.75
  random.Add(kRollOf100);
  ASSERT_EQ(Run(), "");
  EXPECT_EQ(random.seeds(), std::vector<double>{52215 - 32767});
  // The date, the time with its fraction and the seam's entropy go in too.
  const SeedParts& parts = random.seed_parts().front();
  EXPECT_EQ(std::vector<int>({parts.now.year, parts.now.month, parts.now.day}),
            std::vector<int>({2026, 12, 12}));
  EXPECT_EQ(parts.now.seconds_since_midnight, 52215.75);
  EXPECT_EQ(parts.entropy, 1u);
  EXPECT_EQ(random.remaining(), 0u);  // exactly the two draws of the roll
  clock.Set(2026, 12, 12, 0, 0, 1, 0.5);  // T - 32767 is negative: floor goes down
  random.Add(kRollOf100);
  ASSERT_EQ(Run(), "");
  EXPECT_EQ(random.seeds().back(), -32766);
}

// A job started at 04:10:00 every night, and many jobs started at one
// instant, create with about the chance asked for: neither the time of day
// nor the instant decides the roll.
TEST_F(GeneratorTest, TheRollVariesFromNightToNightAndFromRunToRun) {
  const struct {
    const char* name;
    bool same_date;        // otherwise one night after another
    bool fixed_entropy;    // otherwise a new one each run
  } cases[] = {
      {"04:10:00 on 1000 nights, one entropy", false, true},
      {"04:10:00 on one night, 1000 runs", true, false},
  };
  constexpr int kRuns = 1000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t counter = 0;
    testing::MixedRandomWithEntropy mixed([&] { return c.fixed_entropy ? 7 : ++counter; });
    GeneratorPlatform seams{*files, screen, clock, mixed};
    GeneratorRun nightly(seams);
    int created = 0;
    int first_length = 0;
    bool lengths_differ = false;
    for (int i = 0; i < kRuns; ++i) {
      const int day = c.same_date ? 0 : i;
      clock.Set(2026 + day / 336, 1 + day / 28 % 12, 1 + day % 28, 4, 10, 0, 0);
      SeedFromClock(nightly);
      created += RollCreation(mixed, 25) ? 1 : 0;
      // The next draw is a forced mission's length.
      const int length = Draw(mixed, 25, 1);
      if (i == 0) first_length = length;
      lengths_differ = lengths_differ || length != first_length;
    }
    // 250 expected; the bounds are over five standard deviations away.
    EXPECT_GT(created, 180);
    EXPECT_LT(created, 320);
    EXPECT_TRUE(lengths_differ);
  }
}

TEST_F(GeneratorTest, TheRollAgainstThePercentage) {
  const struct {
    int percentage;
    double r1, r2;
    bool create;
  } cases[] = {
      {0, 0.0, 0.0, false},       // roll 1: percentage 0 never creates
      {1, 0.0, 0.0, true},        // roll 1
      {100, 0.999, 0.999, true},  // roll 100: percentage 100 always creates
      {99, 0.999, 0.999, false},
      {10, 0.0, 0.95, true},      // tens 10, units 0: roll 10
      {9, 0.0, 0.95, false},
      {91, 0.95, 0.0, true},      // tens 100, units -9: roll 91
      {90, 0.95, 0.0, false},
      {25, 0.25, 0.45, true},     // tens 30, units -5: roll 25
      {24, 0.25, 0.45, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.percentage << " " << c.r1 << " " << c.r2);
    testing::ScriptedRandom roll({c.r1, c.r2});
    EXPECT_EQ(RollCreation(roll, c.percentage), c.create);
    // No fighters left from the case before in the sector the mission draws.
    dir.Write(kTwDataFileName, Bytes(PortTableOffset(255) + 2, 0));
    WriteMissionFile(static_cast<uint8_t>(c.percentage));
    random.Add({c.r1, c.r2});
    if (c.create) random.Add(kFightersMission);
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(run->missionCreated, c.create);
    EXPECT_FALSE(run->creationPending);
    EXPECT_EQ(screen.RowText(8), c.create ? "Done──One Mission initialized."
                                           : "Done──No missions created this run.");
  }
}

TEST_F(GeneratorTest, TheForceWordCreatesAMissionAfterTheRoll) {
  WriteMissionFile(0);
  random.Add({0.0, 0.0});  // the roll is drawn all the same
  random.Add(kFightersMission);
  ASSERT_EQ(Run("  fOrCe"), "");
  EXPECT_TRUE(run->missionCreated);
  EXPECT_EQ(random.remaining(), 0u);
}

TEST_F(GeneratorTest, NoFreeSlotMeansNoMission) {
  MissionRecord active = BlankMissionRecord(2);
  active.missionType = 2;  // type 2: evaluation never ends it
  WriteMissionFile(100, std::vector<MissionRecord>(50, active));
  random.Add(kRollOf100);
  ASSERT_EQ(Run("FORCE"), "");
  EXPECT_FALSE(run->missionCreated);
  EXPECT_TRUE(run->creationPending);
  EXPECT_EQ(screen.RowText(8), "Done──No missions created this run.");
}

TEST_F(GeneratorTest, ASecondFerrengiMissionWaitsForTheFirst) {
  MissionRecord first = BlankMissionRecord(kGeneratorBlankExperience);
  first.missionType = kSearchAndDestroy;
  first.missionSubType = kFerrengi;
  first.missionLength = 10;
  first.target = NameTarget("Jecceva Boefix");  // start day 0: it never runs out
  WriteMissionFile(0, {first});
  WriteFerrengiBlock(*files->OpenOrCreate(kFerrengiFileName),
                     {"Jecceva Boefix", "Drexxafoj Xiaxufoef", 40, 900, 0});
  const Bytes ferrengi = dir.Read(kFerrengiFileName);
  const Bytes missions = dir.Read(kMissionsFileName);
  random.Add(kRollOf100);
  random.Add({0.5, 0.99, 0.25, 0.125});  // a public Ferrengi mission
  ASSERT_EQ(Run("FORCE"), "");
  EXPECT_EQ(random.remaining(), 0u);
  EXPECT_EQ(screen.RowText(8), "Done──No missions created this run.");
  EXPECT_FALSE(run->missionCreated);
  EXPECT_EQ(dir.Read(kMissionsFileName), missions);
  EXPECT_EQ(dir.Read(kFerrengiFileName), ferrengi);
  EXPECT_FALSE(dir.Exists("TWOpenG.Dat"));
  EXPECT_EQ(events.lines(),
            std::vector<std::string>{"slot 2: creation skipped, the Ferrengi mission in slot 1 "
                                     "still has its target in the one Ferrengi block"});
}

// Every sector holds a player's fighters: a forced run draws a rescue's
// sector 100 times, then creates nothing and says why.
TEST_F(GeneratorTest, AForcedRunWithNoFreeSectorCreatesNothing) {
  SetPlayer(2, "Zyra");
  for (int s = 12; s <= 255; ++s) SetSectorFighters(s, 5000);
  WriteMissionFile(0);
  const Bytes twdata = dir.Read(kTwDataFileName);
  const Bytes missions = dir.Read(kMissionsFileName);
  random.Add(kRollOf100);
  random.Add({0.5, 0.5, 0.75, 0.5, 0.25, 0.5});  // a Port rescue for Zyra, port value 153
  random.Add(std::vector<double>(100, 0.5));     // sector 134, a hundred times
  ASSERT_EQ(Run("FORCE"), "");
  EXPECT_EQ(random.remaining(), 0u);
  EXPECT_EQ(screen.RowText(8), "Done──No missions created this run.");
  EXPECT_EQ(dir.Read(kTwDataFileName), twdata);
  EXPECT_EQ(dir.Read(kMissionsFileName), missions);
  EXPECT_EQ(Messages(), std::vector<testing::Message>{});
  EXPECT_EQ(events.lines(),
            std::vector<std::string>{"slot 1: creation skipped, no free sector after 100 draws"});
}

TEST_F(GeneratorTest, SeveralFilesOfOneNameStopTheRunBeforeAnythingIsWritten) {
  if (!dir.TellsCaseApart()) GTEST_SKIP() << "names differing in case are one file here";
  dir.Write("ALIENS.DAT", Bytes{1});
  dir.Write("aliens.dat", Bytes{2});
  const std::string error = Run("FORCE");
  EXPECT_NE(error.find("ALIENS.DAT, aliens.dat"), std::string::npos) << error;
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"ALIENS.DAT", "TWData.Dat", "aliens.dat"}));
}

TEST_F(GeneratorTest, EachKindOfFileFailureEndsTheRun) {
  const struct {
    const char* name;
    testing::Fault fault;
    const char* file;
    int successes;
  } cases[] = {
      {"open", testing::Fault::kOpen, "TWData.Dat", 0},
      {"delete", testing::Fault::kRemove, "Missions.Dat", 0},
      {"write", testing::Fault::kWrite, "Missions.Dat", 9},
      {"read", testing::Fault::kRead, "TWData.Dat", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::MemoryDir dir;
    dir.Write("TWData.Dat", Bytes(kTwDataMinimumLength, 0));
    testing::FaultyFileSystem faulty(dir.files());
    faulty.FailOn(c.fault, c.file, c.successes);
    GeneratorPlatform platform{faulty, screen, clock, random};
    GeneratorRun run(platform);
    try {
      RunGenerator(run);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
    }
    EXPECT_TRUE(faulty.fired());
    if (c.fault == testing::Fault::kWrite) {
      // The nine slots written before the failure stay written.
      EXPECT_EQ(dir.Read("Missions.Dat").size(), 540u);
    }
  }
}

}  // namespace
}  // namespace corvane
