// The sysop's log of a run: the screen's rows as line ends leave them, and
// one event line for each thing the run did.
#include "generator/run_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/ansi_console.h"
#include "testing/game_fixture.h"
#include "generator/locked_run.h"
#include "common/host_files.h"
#include "common/mission_history.h"
#include "common/startup.h"

namespace corvane {
namespace {

// 2026-03-07 04:05 and the given second.
LocalTime At0405(int second) {
  LocalTime now;
  now.year = 2026;
  now.month = 3;
  now.day = 7;
  now.hour = 4;
  now.minute = 5;
  now.second = second;
  return now;
}

TEST(StartLine, SaysWhenWhereAndHow) {
  const LocalTime now = At0405(9);
  EXPECT_EQ(StartLine(now, "/srv/tw2002", false, false),
            "run: started 2026-03-07 04:05:09 in /srv/tw2002; FORCE: no; dry run: no");
  EXPECT_EQ(StartLine(now, "/srv/tw2002", true, true),
            "run: started 2026-03-07 04:05:09 in /srv/tw2002; FORCE: yes; dry run: yes");
}

// The end line counts the events that reached the log by their kinds;
// skipped creations and the run's own lines count for nothing.
TEST(EndLine, CountsTheEventsThatWereSent) {
  RunOutcomes outcomes;
  testing::RecordingEvents log;
  OutcomeCount counted(log, outcomes);
  using K = RunEventKind;
  const std::vector<RunEvent> events = {
      {K::kCreationSkipped, 0, "run: creation skipped, roll above 25%"},
      {K::kCompleted, 1, "slot 1: completed Fighters, nobody paid"},
      {K::kFailed, 2, "slot 2: failed Fighters, player 3 Old Marek loses 125 exp"},
      {K::kTerminated, 3, "slot 3: terminated, invalid mission data (type 1, subtype 3, recipient 2)"},
      {K::kCompleted, 4, "slot 4: completed Ferrengi, paid player 2 Zyra 250 exp, 40 align, 55000 cr"},
      {K::kCreationSkipped, 5, "slot 5: creation skipped, no free slot"},
      {K::kCreated, 5, "slot 5: created Alien for everyone, pilot X"},
      {K::kEnded, 6, "slot 6: ended Alien for player 2 Zyra, destroyed by someone else"},
      {K::kRun, 0, "run: started 2026-03-07 04:05:09 in /srv/tw2002; FORCE: no; dry run: no"},
  };
  for (const RunEvent& event : events) counted.Add(event);
  std::vector<std::string> lines;
  for (const RunEvent& event : events) lines.push_back(event.line);
  EXPECT_EQ(log.lines(), lines);  // every line passes on, as it is
  const LocalTime now = At0405(10);
  const struct {
    bool dry_run;
    int status;
    const char* line;
  } cases[] = {
      {false, 0,
       "run: ended 2026-03-07 04:05:10; created 1, completed 2, ended 1, failed 1, terminated 1; exit "
       "status 0"},
      {true, 0,
       "run: ended 2026-03-07 04:05:10; created 1, completed 2, ended 1, failed 1, terminated 1; nothing "
       "written; exit status 0"},
      {false, 1,
       "run: ended 2026-03-07 04:05:10; created 1, completed 2, ended 1, failed 1, terminated 1; exit "
       "status 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(EndLine(now, outcomes, c.dry_run, c.status), c.line);
}

// On the disk: a dry run must leave even the files' times as they were.
class RunLogTest : public testing::GameFixture {
 protected:
  RunLogTest() : GameFixture(Storage::kDisk) {}
  void SetUp() override {
    SetPlayer(2, "Captain Zyra");
    SetPlayer(3, "Old Marek");
    SetStanding(3, 300, 150, 15000);
  }

  // Started on day `start_day`; 0 never runs out of time.
  static MissionRecord Mission(uint8_t type, uint8_t subtype, uint8_t recipient,
                               const Target& target, int32_t start_day = 0) {
    return testing::FiveDayMission(type, subtype, recipient, target, start_day);
  }

  // The whole run on a console writing into a log, as `missions` does when
  // its output is not a terminal; returns the log.
  std::string LoggedRun(const GeneratorOptions& options) {
    std::string log;
    TerminalOptions terminal;
    terminal.blankRowsInLog = false;
    auto console = NewAnsiConsole(false, 25, [&log](std::string_view b) { log += b; }, terminal);
    RunOutcomes outcomes;
    OutcomeCount events_to_log(*console, outcomes);
    GeneratorPlatform logged{*files, *console, clock, random, events_to_log};
    RunGeneratorLocked(logged, options, [](const std::string&) {});
    console->Finish();
    return log;
  }

  // Every file of the directory with its bytes and time of last change.
  std::map<std::string, std::pair<testing::Bytes, std::filesystem::file_time_type>> Snapshot() {
    std::map<std::string, std::pair<testing::Bytes, std::filesystem::file_time_type>> all;
    for (const std::string& name : dir.Names()) {
      all[name] = {dir.Read(name), std::filesystem::last_write_time(disk()->path() + "/" + name)};
    }
    return all;
  }
};

// The log of a busy run; a dry run prints the same log and changes nothing
// in the directory, not even a file's time.
TEST_F(RunLogTest, ABusyRunAndItsDryRun) {
  SetSectorFighters(134, 0);
  SetSectorFighters(140, 0);
  WriteMissionFile({
      Mission(1, kFighters, 2, SectorTarget(134)),     // fighters gone: completed
      Mission(1, kFighters, 3, SectorTarget(60), 1),  // long out of time: failed
      Mission(1, kFighters, 2, SectorTarget(5)),      // no fighter sector: invalid
      Mission(1, kFerrengi, 7, NameTarget("Vuji Faevvus")),  // nobody plays 7
      Mission(1, kFighters, 0, SectorTarget(140)),    // a public mission completed
  });
  const std::string expected =
            "Corvane ── a player mission generator for\n" +
            std::string(kReleaseLine) + "\n"
            "Counting Players...\n"
            "Analyzing Missions...\n"
            "Analyzing Missions... 3 Invalid Mission Data--Terminating Mission 3\n"
            "Analyzing Missions... 4   Chosen player nonexistent--Terminating Mission 4\n"
            "Creating New Mission...\n"
            "Done──One Mission initialized.\n"
            "slot 1: completed Fighters, paid player 2 Captain Zyra 250 exp, 40 align, 55000 cr\n"
            "slot 2: failed Fighters, player 3 Old Marek loses 125 exp\n"
            "slot 3: terminated, invalid mission data (type 1, subtype 3, recipient 2)\n"
            "slot 4: terminated, recipient not an active player (type 1, subtype 1, recipient 7)\n"
            "slot 5: completed Fighters, nobody paid\n"
            "slot 6: created Fighters for player 3 Old Marek, sector 134, 6 days, "
            "101 exp, 51 align, 352220 cr\n";
  const auto untouched = Snapshot();
  for (bool dry_run : {true, false}) {
    SCOPED_TRACE(dry_run ? "dry run" : "real run");
    random.Add({0.95, 0.95});  // the creation roll: 100, so only FORCE creates
    random.Add({0.4});         // the failure's taunt
    random.Add({0.2, 0.9, 0.1, 0.9, 0.5, 0.5, 0.25, 0.5});  // Fighters for player 3
    EXPECT_EQ(LoggedRun({.force = true, .dryRun = dry_run}), expected);
    EXPECT_EQ(random.remaining(), 0u);
    if (dry_run) {
      EXPECT_TRUE(Snapshot() == untouched);
    } else {
      EXPECT_EQ(Slot(6).missionSubType, kFighters);
    }
  }
}

// Each mission's event once in the log and once in the history, the two
// from one record: what was paid or lost with the limits that held it, who
// destroyed a pilot, why a mission was terminated. A skipped creation is no
// mission's event and stays out of the history.
TEST_F(RunLogTest, EveryEventOnceInTheLogAndInTheHistory) {
  SetStanding(2, 31900, 10, 1000);  // 100 experience short of the cap
  SetStanding(3, 100, 150, 15000);  // less than a failure takes
  SetSectorFighters(134, 0);
  SetSectorFighters(140, 0);
  dir.Write("TWOPENG.DAT", std::string("Old Marek~6 DESTROYED ~1Vuji Faevvus\r\n"));
  files->Relist();  // written beside the file system, which listed the directory before
  WriteMissionFile({
      Mission(1, kFighters, 2, SectorTarget(134)),
      Mission(1, kFighters, 3, SectorTarget(60), 1),
      Mission(1, kFighters, 2, SectorTarget(5)),
      Mission(1, kFerrengi, 2, NameTarget("Vuji Faevvus")),
      Mission(1, kFighters, 0, SectorTarget(140)),
  });
  const std::string at = "2026-12-12 14:30:15,";
  const struct {
    std::string log;
    std::string history;
  } events_of_the_run[] = {
      {"slot 1: completed Fighters, paid player 2 Captain Zyra 100 exp, 40 align, 55000 cr "
       "(limit reached; the reward was 250 exp, 40 align, 55000 cr)",
       at + "1,completed,Fighters,134,,2,Captain Zyra,2,Captain Zyra,100,40,55000,5,250,40,55000,"
            "limit reached"},
      {"slot 2: failed Fighters, player 3 Old Marek loses 100 exp (limit reached; the loss was "
       "125 exp)",
       at + "2,failed,Fighters,60,,3,Old Marek,3,Old Marek,-100,0,0,5,250,40,55000,limit reached"},
      {"slot 3: terminated, invalid mission data (type 1, subtype 3, recipient 2)",
       at + "3,terminated,Fighters,5,,2,,,,,,,5,250,40,55000,\"invalid mission data (type 1, "
            "subtype 3, recipient 2)\""},
      {"slot 4: ended Ferrengi for player 2 Captain Zyra, destroyed by player 3 Old Marek",
       at + "4,ended,Ferrengi,,Vuji Faevvus,2,Captain Zyra,,,,,,5,250,40,55000,destroyed by "
            "player 3 Old Marek"},
      {"slot 5: completed Fighters, nobody paid",
       at + "5,completed,Fighters,140,,0,,,,,,,5,250,40,55000,"},
      {"slot 6: created Fighters for player 3 Old Marek, sector 134, 6 days, 101 exp, 51 align, "
       "352220 cr",
       at + "6,created,Fighters,134,,3,Old Marek,,,,,,6,101,51,352220,"},
  };
  random.Add({0.95, 0.95});  // the creation roll: 100, so only FORCE creates
  random.Add({0.4});         // the failure's taunt
  random.Add({0.2, 0.9, 0.1, 0.9, 0.5, 0.5, 0.25, 0.5});  // Fighters for player 3
  std::string log, history = std::string(kHistoryHeader) + "\r\n";
  for (const auto& e : events_of_the_run) {
    log += e.log + "\n";
    history += e.history + "\r\n";
  }
  const std::string whole_log = LoggedRun({.force = true});
  EXPECT_EQ(whole_log.substr(whole_log.find("slot 1: ")), log);
  EXPECT_EQ(dir.ReadText("Missions.Hst"), history);
  auto twdata = files->OpenExisting("TWData.Dat");
  EXPECT_EQ(ReadPlayerExperience(*twdata, 2), 32000);
  EXPECT_EQ(ReadPlayerExperience(*twdata, 3), 0);
}

TEST_F(RunLogTest, CreationSkipped) {
  const struct {
    const char* name;
    int slots_taken;
    const char* tail;
    std::vector<std::string> events;
  } cases[] = {
      {"the roll", 0, "", {"run: creation skipped, roll above 25%"}},
      {"no free slot", kSlotCount, "FORCE", {"run: creation skipped, no free slot"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Missions that run for ever and complete never: the slots stay taken.
    WriteMissionFile(std::vector<MissionRecord>(
        static_cast<size_t>(c.slots_taken), Mission(1, kFighters, 2, SectorTarget(60))));
    SetSectorFighters(60, 100);
    const size_t before = events.lines().size();
    random.Add({0.95, 0.95});
    ASSERT_EQ(RunWhole(c.tail), "");
    const std::vector<std::string> lines = events.lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end()),
              c.events);
  }
}

TEST_F(RunLogTest, PublicAndPilotMissionsCreated) {
  WriteMissionFile();
  random.Add({0.95, 0.95});
  random.Add({0.2, 0.1, 0.1, 0.1, 0.5, 0.5, 0.5, 0.5, 0.3});  // a public Ferrengi
  ASSERT_EQ(RunWhole("force"), "");
  EXPECT_EQ(events.lines(),
            std::vector<std::string>{"slot 1: created Ferrengi for everyone, pilot Feccixu "
                                     "Vachiat, 6 days, 101 exp, 351 align, 352220 cr"});
}

}  // namespace
}  // namespace corvane
