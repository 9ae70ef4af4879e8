// The built programs, run as a sysop's batch would run them: in a game
// directory, with standard output going to a log.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "common/counted_string.h"
#include "common/host_files.h"
#include "common/mission_file.h"
#include "common/real48.h"
#include "common/startup.h"
#include "platform/file_system.h"
#include "testing/test_support.h"
#include "tests/shell_run.h"

namespace corvane {
namespace {

using testing::Result;

// Runs `command` in dir with standard input from `input` (a file of dir, or
// /dev/null) and its output into files beside the game's. The locale is a
// UTF-8 one unless the command sets LC_ALL itself.
Result RunIn(const testing::TempDir& dir, const std::string& command,
             const std::string& input = "/dev/null") {
  return testing::RunShell("cd '" + dir.path() + "' && export LC_ALL=C.UTF-8 && " + command,
                           dir, input);
}

// A game directory with no player active.
void MakeGame(const testing::TempDir& dir) {
  dir.Write("TWDATA.DAT", testing::Bytes(kTwDataMinimumLength, 0));
}

// A log with what changes from run to run masked: the start and end lines'
// times, the start line's directory, and what a creation drew.
std::string Masked(const std::string& log) {
  static const std::regex start(R"(started \d{4}-\d\d-\d\d \d\d:\d\d:\d\d in [^;\n]*;)");
  static const std::regex ended(R"(ended \d{4}-\d\d-\d\d \d\d:\d\d:\d\d;)");
  static const std::regex created(R"((slot \d+: created ).*)");
  return std::regex_replace(
      std::regex_replace(std::regex_replace(log, start, "started <time> in <dir>;"), ended,
                         "ended <time>;"),
      created, "$1<drawn>");
}

TEST(MissionsProgram, ForcedRunIntoALogShowsThePlainScreen) {
  testing::TempDir dir;
  MakeGame(dir);
  const Result r = RunIn(dir, std::string(MISSIONS_PROGRAM) + " force");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Masked(r.out),
            "run: started <time> in <dir>; FORCE: yes; dry run: no\n"
            "Corvane ── a player mission generator for\n" +
            std::string(kReleaseLine) + "\n"
            "Initializing new MISSIONS.DAT...\n"
            "Counting Players...\n"
            "Analyzing Missions...\n"
            "Creating New Mission...\n"
            "Done──One Mission initialized.\n"
            "slot 1: created <drawn>\n"
            "run: ended <time>; created 1, completed 0, ended 0, failed 0, terminated 0; exit status 0\n");
  EXPECT_EQ(dir.Read("Missions.Dat").size(), 3060u);
  // With no players the mission is a public one, announced, or a rescue for
  // player 2, briefed by subspace message.
  EXPECT_NE(dir.Exists("TWOpenG.Dat"), dir.Read("TWSMF.Dat").size() > 0);
}

// Player `p` of TWDATA.DAT, active, with this name.
void SetActivePlayer(File& twdata, int p, const std::string& name) {
  twdata.Write(PlayerOffset(p) + player_field::kName,
               WriteCountedString(name, player_field::kNameCapacity));
  const uint8_t active[] = {kActivePlayerStatus};
  twdata.Write(PlayerOffset(p) + player_field::kStatus, active);
}

// A Ferrengi mission of `pilot` that never runs out of time, searching the
// whole announcement file.
MissionRecord FerrengiMission(int recipient, const std::string& pilot) {
  MissionRecord m = BlankMissionRecord(kGeneratorBlankExperience);
  m.missionType = kSearchAndDestroy;
  m.missionSubType = kFerrengi;
  m.missionLength = 5;
  m.recipient = static_cast<uint8_t>(recipient);
  m.target = NameTarget(pilot);
  m.experienceReward = 100;
  m.creditReward = 5000;
  return m;
}

// MISSIONS.DAT with these missions in slots 1, 2, ... and no chance of a
// creation without FORCE.
void WriteMissions(FileSystem& files, const std::vector<MissionRecord>& slots) {
  std::unique_ptr<File> missions = files.OpenOrCreate(kMissionsFileName);
  FillNewMissionFile(*missions, kGeneratorBlankExperience);
  for (size_t i = 0; i < slots.size(); ++i) {
    WriteMissionRecord(*missions, static_cast<int>(i) + 1, slots[i]);
  }
  ParameterRecord parameters = DefaultParameterRecord();
  parameters.creationPercentage = 0;
  WriteParameterRecord(*missions, parameters);
}

// A game of two players with three missions due: slot 1's fighters are
// gone, slot 2 ran out of time long ago, slot 3 has no fighter sector. No
// mission is created without FORCE.
void WriteBusyGame(const testing::TempDir& dir) {
  MakeGame(dir);
  std::unique_ptr<FileSystem> files = NewDirectoryFileSystem(dir.path());
  std::unique_ptr<File> twdata = files->OpenOrCreate(kTwDataFileName);
  const struct {
    int number;
    const char* name;
  } players[] = {{2, "Captain Zyra"}, {3, "Old Marek"}};
  for (const auto& p : players) {
    SetActivePlayer(*twdata, p.number, p.name);
    WritePlayerExperience(*twdata, p.number, 1000);
  }
  WriteSectorFighters(*twdata, 60, 500);
  const struct {
    int recipient;
    int sector;
    int32_t start_day;
  } slots[] = {{2, 134, 0}, {3, 60, 1}, {2, 5, 0}};
  std::vector<MissionRecord> missions;
  for (const auto& s : slots) {
    MissionRecord m = BlankMissionRecord(kGeneratorBlankExperience);
    m.missionType = kSearchAndDestroy;
    m.missionSubType = kFighters;
    m.missionLength = 5;
    m.recipient = static_cast<uint8_t>(s.recipient);
    m.target = SectorTarget(static_cast<uint8_t>(s.sector));
    m.experienceReward = 250;
    m.alignmentReward = 40;
    m.creditReward = 55000;
    m.startDay = s.start_day;
    missions.push_back(m);
  }
  WriteMissions(*files, missions);
}

TEST(MissionsProgram, TwoRunsAppendedToOneLog) {
  testing::TempDir dir;
  WriteBusyGame(dir);
  const std::string missions = MISSIONS_PROGRAM;
  // As a sysop's batch runs it: standard output and errors appended to a log.
  RunIn(dir, "(" + missions + " >> missions.log 2>&1; " + missions +
                 " FORCE >> missions.log 2>&1)");
  const std::string screen_top =
      "Corvane ── a player mission generator for\n" +
      std::string(kReleaseLine) + "\n"
      "Counting Players...\n"
      "Analyzing Missions...\n";
  EXPECT_EQ(Masked(dir.ReadText("missions.log")),
            "run: started <time> in <dir>; FORCE: no; dry run: no\n" + screen_top +
            "Analyzing Missions... 3 Invalid Mission Data--Terminating Mission 3\n"
            "Done──No missions created this run.\n"
            "run: creation skipped, roll above 0%\n"
            "slot 1: completed Fighters, paid player 2 Captain Zyra 250 exp, 40 align, 55000 cr\n"
            "slot 2: failed Fighters, player 3 Old Marek loses 125 exp\n"
            "slot 3: terminated, invalid mission data (type 1, subtype 3, recipient 2)\n"
            "run: ended <time>; created 0, completed 1, ended 0, failed 1, terminated 1; exit status 0\n"
            "run: started <time> in <dir>; FORCE: yes; dry run: no\n" + screen_top +
            "Creating New Mission...\n"
            "Done──One Mission initialized.\n"
            "slot 1: created <drawn>\n"
            "run: ended <time>; created 1, completed 0, ended 0, failed 0, terminated 0; exit status 0\n");
}

// For cron: the start line, the event lines and the end line, nothing else.
TEST(MissionsProgram, QuietLeavesOnlyTheStartEventAndEndLines) {
  testing::TempDir dir;
  WriteBusyGame(dir);
  const Result r = RunIn(dir, MISSIONS_PROGRAM " --quiet");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Masked(r.out),
            "run: started <time> in <dir>; FORCE: no; dry run: no\n"
            "run: creation skipped, roll above 0%\n"
            "slot 1: completed Fighters, paid player 2 Captain Zyra 250 exp, 40 align, 55000 cr\n"
            "slot 2: failed Fighters, player 3 Old Marek loses 125 exp\n"
            "slot 3: terminated, invalid mission data (type 1, subtype 3, recipient 2)\n"
            "run: ended <time>; created 0, completed 1, ended 0, failed 1, terminated 1; exit status 0\n");
}

// Errors, as cron's log has them (standard error into the same file): below
// a dated start line, above an end line with the exit status.
TEST(MissionsProgram, AnErrorStandsBetweenTheStartAndTheEndLine) {
  const struct {
    const char* name;
    bool game;          // TWDATA.DAT is there
    const char* error;  // the start of the error's line
  } cases[] = {
      {"no game here", false, "missions: "},
      {"two files of one name", true, "missions: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    if (c.game) {
      MakeGame(dir);
      dir.Write("TWSMF.DAT", testing::Bytes{});
      dir.Write("twsmf.dat", testing::Bytes{});
    }
    RunIn(dir, MISSIONS_PROGRAM " --quiet FORCE >> missions.log 2>&1");
    const std::string log = Masked(dir.ReadText("missions.log"));
    static const std::regex form(
        "run: started <time> in <dir>; FORCE: yes; dry run: no\n"
        "missions: [^\n]*\n"
        "run: ended <time>; created 0, completed 0, ended 0, failed 0, terminated 0; exit status 1\n");
    EXPECT_TRUE(std::regex_match(log, form)) << log;
  }
}

// The log is UTF-8, under cron's C locale too, unless --cp437 is given or
// the locale's character set is code page 437 itself.
TEST(MissionsProgram, TheLogIsUtf8UnlessCodePage437IsAskedFor) {
  const struct {
    const char* command;
    bool cp437;
  } cases[] = {
      {"LC_ALL=C " MISSIONS_PROGRAM, false},
      {"LC_ALL=POSIX " MISSIONS_PROGRAM, false},
      {"unset LC_ALL; env -u LANG -u LC_CTYPE " MISSIONS_PROGRAM, false},
      {MISSIONS_PROGRAM " --cp437", true},
      {"LC_ALL=en_US.CP437 " MISSIONS_PROGRAM, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    testing::TempDir dir;
    MakeGame(dir);
    const Result r = RunIn(dir, c.command);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string line = c.cp437 ? "\xC4\xC4" : "──";
    EXPECT_NE(r.out.find("\nCorvane " + line + " a player mission generator for\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\nDone" + line), std::string::npos) << r.out;
  }
}

TEST(MissionsProgram, ADryRunPrintsTheLogAndChangesNothing) {
  testing::TempDir dir;
  WriteBusyGame(dir);
  const std::vector<std::string> names = dir.Names();
  std::vector<testing::Bytes> bytes;
  std::vector<std::filesystem::file_time_type> times;
  for (const std::string& name : names) {
    bytes.push_back(dir.Read(name));
    times.push_back(std::filesystem::last_write_time(dir.path() + "/" + name));
  }
  const Result r = RunIn(dir, MISSIONS_PROGRAM " --dry-run FORCE");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("FORCE: yes; dry run: yes\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nDone\xE2\x94\x80\xE2\x94\x80One Mission initialized.\nslot 1: completed "
                       "Fighters, paid player 2"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(r.out.ends_with("; nothing written; exit status 0\n")) << r.out;
  std::vector<std::string> after = dir.Names();
  std::erase_if(after, [](const std::string& name) { return name.starts_with("run."); });
  EXPECT_EQ(after, names);
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(dir.Read(names[i]), bytes[i]);
    EXPECT_EQ(std::filesystem::last_write_time(dir.path() + "/" + names[i]), times[i]);
  }
}

TEST(MissionsProgram, AnErrorNamesTheFilesAndExitsWithStatus1) {
  testing::TempDir dir;
  MakeGame(dir);
  dir.Write("TWSMF.DAT", testing::Bytes{});
  dir.Write("twsmf.dat", testing::Bytes{});
  const Result r = RunIn(dir, MISSIONS_PROGRAM);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("missions: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("TWSMF.DAT, twsmf.dat"), std::string::npos) << r.err;
  EXPECT_FALSE(dir.Exists("Missions.Dat"));
}

TEST(PellorkProgram, EndOfInputEndsTheRunWithStatus0) {
  testing::TempDir dir;
  MakeGame(dir);
  const Result r = RunIn(dir, PELLORK_PROGRAM);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "Corvane ── a player mission generator for\n" +
            std::string(kReleaseLine) + "\n"
            "Initializing new MISSIONS.DAT...\n"
            "Counting Players...\n"
            "\n"
            " <E] dit a Mission\n"
            " <S] et Mission Parameters\n"
            " <Q] uit Pellork\n"
            "  - Your Selection?\n");
  EXPECT_EQ(dir.Read("Missions.Dat").size(), 3060u);
}

TEST(PellorkProgram, KeysFromAFileUntilTheyRunOut) {
  testing::TempDir dir;
  MakeGame(dir);
  // Lines as an editor saves them (LF), a CR LF pair, and no Q at the end.
  dir.Write("keys.in", std::string("e12\r\nl9\nq" "sb250\n"));
  const Result r = RunIn(dir, PELLORK_PROGRAM, "keys.in");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("Display Menu"), std::string::npos) << r.out;
  const testing::Bytes missions = dir.Read("Missions.Dat");
  ASSERT_EQ(missions.size(), 3060u);
  EXPECT_EQ(missions[11 * 60 + 2], 9);           // slot 12's length
  EXPECT_EQ(missions[3000 + 11], 250);          // the base value, low byte
  EXPECT_EQ(missions[3000 + 12], 0);
}

TEST(PellorkProgram, ALocaleWithoutUtf8TypesAndShowsCodePage437) {
  const struct {
    const char* name;
    const char* locale;
    std::string target;  // the record's first bytes afterwards
  } cases[] = {
      // A byte of 0x80 or above is a character of its own; as UTF-8 0x8E is
      // no character and refused.
      {"code page 437", "C", "\x8E" "ric"},
      {"UTF-8", "C.UTF-8", "ric"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    MakeGame(dir);
    // Slot 1 becomes a Ferrengi mission whose pilot is named as typed.
    dir.Write("keys.in", std::string("e1\rts!\x8Eric\rq"));
    const Result r = RunIn(dir, std::string("LC_ALL=") + c.locale + " " + PELLORK_PROGRAM,
                           "keys.in");
    EXPECT_EQ(r.status, 0) << r.err;
    const testing::Bytes missions = dir.Read("Missions.Dat");
    ASSERT_EQ(missions.size(), 3060u);
    const auto target = missions.begin() + mission_field::kTarget;
    EXPECT_EQ(std::string(target, target + static_cast<long>(c.target.size())), c.target);
    if (std::string(c.locale) == "C") {
      EXPECT_NE(r.out.find("\x8Eric"), std::string::npos) << r.out;
    }
  }
}

TEST(PellorkProgram, AnErrorNamesTheFileAndExitsWithStatus1) {
  testing::TempDir dir;
  MakeGame(dir);
  dir.Write("MISSIONS.DAT", testing::Bytes{});
  dir.Write("missions.dat", testing::Bytes{});
  const Result r = RunIn(dir, PELLORK_PROGRAM);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Pellork: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("MISSIONS.DAT"), std::string::npos) << r.err;
}

// Words on the command line: help and the release on standard output, any
// other word refused with the usage on standard error; none of them touches
// a file of the game.
TEST(AllPrograms, CommandLineWordsTouchNoFile) {
  const struct {
    const char* program;
    const char* words;
    int status;
    const char* out_start;
    const char* err_start;
  } cases[] = {
      {MISSIONS_PROGRAM, "--help", 0, "Usage: missions [-C DIR]... [--log FILE]", ""},
      {MISSIONS_PROGRAM, "-h", 0, "Usage: missions [-C DIR]... [--log FILE]", ""},
      {MISSIONS_PROGRAM, "'/?'", 0, "Usage: missions [-C DIR]... [--log FILE]", ""},
      {MISSIONS_PROGRAM, "--version", 0, "missions (Corvane) ", ""},
      {MISSIONS_PROGRAM, "help", 2, "", "missions: not understood: help\nUsage: missions"},
      {MISSIONS_PROGRAM, "FROCE", 2, "", "missions: not understood: FROCE\nUsage: missions"},
      {PELLORK_PROGRAM, "--help", 0, "Usage: Pellork [-C DIR] [--cp437]\n", ""},
      {PELLORK_PROGRAM, "--version", 0, "Pellork (Corvane) ", ""},
      {PELLORK_PROGRAM, "FORCE", 2, "", "Pellork: not understood: FORCE\nUsage: Pellork"},
      {SHOW_PROGRAM, "--help", 0, "Usage: corvane-show [-C DIR]... [--messages N]", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.words);
    testing::TempDir dir;
    MakeGame(dir);
    const testing::Bytes twdata = dir.Read("TWDATA.DAT");
    const Result r = RunIn(dir, std::string(c.program) + " " + c.words);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out.rfind(c.out_start, 0), 0u) << r.out;
    EXPECT_EQ(r.out.empty(), *c.out_start == '\0');
    EXPECT_EQ(r.err.rfind(c.err_start, 0), 0u) << r.err;
    EXPECT_EQ(r.err.empty(), *c.err_start == '\0');
    // The usage fits a terminal of 80 columns, whole lines to the last.
    const std::string usage = r.out.empty() ? r.err : r.out;
    if (usage.find("Usage: ") != std::string::npos) {
      EXPECT_TRUE(usage.ends_with("\n"));
      for (size_t at = 0, end; (end = usage.find('\n', at)) != std::string::npos; at = end + 1) {
        EXPECT_LE(end - at, 79u) << usage.substr(at, end - at);
      }
    }
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"TWDATA.DAT", "run.err", "run.out"}));
    EXPECT_EQ(dir.Read("TWDATA.DAT"), twdata);
  }
}

// In a directory without the game's TWDATA.DAT (or with an empty one) the
// programs stop before they create or write anything, with one message: a
// bulletin of such a directory would tell the players of no missions.
TEST(AllPrograms, RefuseADirectoryThatIsNoGame) {
  for (const char* program :
       {MISSIONS_PROGRAM " FORCE", PELLORK_PROGRAM, SHOW_PROGRAM, SHOW_PROGRAM " --bulletin b.ans"}) {
    for (bool empty_twdata : {false, true}) {
      SCOPED_TRACE(std::string(program) + (empty_twdata ? ", empty TWDATA.DAT" : ""));
      testing::TempDir dir;
      std::vector<std::string> names = {"run.err", "run.out"};
      if (empty_twdata) {
        dir.Write("TWDATA.DAT", testing::Bytes{});
        names.insert(names.begin(), "TWDATA.DAT");
      }
      const Result r = RunIn(dir, program);
      EXPECT_EQ(r.status, 1);
      // The log of `missions` has the run's start and end lines.
      EXPECT_EQ(r.out.empty(), std::string(program) != MISSIONS_PROGRAM " FORCE") << r.out;
      const std::string message = std::filesystem::canonical(dir.path()).string() +
                                  " does not look like a game directory: it has ";
      EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("TWDATA.DAT\n"), std::string::npos) << r.err;
      EXPECT_EQ(dir.Names(), names);
      if (empty_twdata) {
        EXPECT_EQ(dir.Read("TWDATA.DAT").size(), 0u);
      }
    }
  }
}

// Player 2 is "Vane", player 4 "Tessaly Vane", and the game's lines name
// Tessaly Vane as the destroyer of both pilots: of a public mission's and of
// one given to Vane. The line gives the longer name.
TEST(MissionsProgram, TheKillGoesToTheNameTheLineGives) {
  testing::TempDir dir;
  MakeGame(dir);
  std::unique_ptr<FileSystem> files = NewDirectoryFileSystem(dir.path());
  {
    std::unique_ptr<File> twdata = files->OpenExisting(kTwDataFileName);
    SetActivePlayer(*twdata, 2, "Vane");
    SetActivePlayer(*twdata, 4, "Tessaly Vane");
  }
  WriteMissions(*files, {FerrengiMission(0, "Gorlak"), FerrengiMission(2, "Zorbat")});
  dir.Write("TWOPENG.DAT",
            "Tessaly Vane~6 DESTROYED ~1Gorlak\r\nTessaly Vane~6 DESTROYED ~1Zorbat\r\n");
  const Result r = RunIn(dir, MISSIONS_PROGRAM " --quiet");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Masked(r.out),
            "run: started <time> in <dir>; FORCE: no; dry run: no\n"
            "run: creation skipped, roll above 0%\n"
            "slot 1: completed Ferrengi, paid player 4 Tessaly Vane 100 exp, 0 align, 5000 cr\n"
            "slot 2: ended Ferrengi for player 2 Vane, destroyed by player 4 Tessaly Vane\n"
            "run: ended <time>; created 0, completed 1, ended 1, failed 0, terminated 0; exit "
            "status 0\n");
  std::unique_ptr<File> twdata = files->OpenForReading(kTwDataFileName);
  EXPECT_EQ(DecodeReal48(ReadPlayerCredits(*twdata, 4)), 5000);
  EXPECT_EQ(DecodeReal48(ReadPlayerCredits(*twdata, 2)), 0);
  EXPECT_EQ(ReadPlayerExperience(*twdata, 2), 0);
  EXPECT_TRUE(dir.ReadText("TWOPENG.DAT")
                  .ends_with("~2Tessaly Vane~5 destroyed ~1Gorlak~5 and won the Federation's "
                             "reward!\r\n"));
}

// Every sector a creation can draw holds a player's fighters, and the
// Ferrengi and Alien blocks hold active missions' pilots: no run, forced
// every time, creates a mission over the fighters.
TEST(MissionsProgram, NoMissionIsPlacedOverAPlayersFighters) {
  testing::TempDir dir;
  MakeGame(dir);
  std::unique_ptr<FileSystem> files = NewDirectoryFileSystem(dir.path());
  {
    std::unique_ptr<File> twdata = files->OpenExisting(kTwDataFileName);
    SetActivePlayer(*twdata, 2, "Old Marek");
    for (int s = 12; s <= 255; ++s) {
      WriteSectorFighters(*twdata, s, 5000);
      WriteSectorFighterCode(*twdata, s, 7);
    }
    std::unique_ptr<File> ferrengi = files->OpenOrCreate(kFerrengiFileName);
    WriteFerrengiBlock(*ferrengi, {"Gorlak", "Second", 40, 900, 0});
    std::unique_ptr<File> aliens = files->OpenOrCreate(kAliensFileName);
    WriteAlienBlock(*aliens, {"Zorbat", "Second", 41, 900, {}});
  }
  MissionRecord alien = FerrengiMission(0, "Zorbat");
  alien.missionSubType = kAlien;
  WriteMissions(*files, {FerrengiMission(0, "Gorlak"), alien});
  const testing::Bytes twdata = dir.Read("TWDATA.DAT");
  // A creation draws a fighter kind two times in three.
  for (int run = 1; run <= 12; ++run) {
    SCOPED_TRACE(run);
    const Result r = RunIn(dir, MISSIONS_PROGRAM " --quiet FORCE");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\nslot 3: creation skipped, "), std::string::npos) << r.out;
    ASSERT_TRUE(dir.Read("TWDATA.DAT") == twdata) << "TWDATA.DAT changed";
  }
}

// A mission file of the wrong length is kept as MISSIONS.BAK; the warning
// comes on standard error after the screen, and the run ends normally.
TEST(MissionsProgram, KeepsADamagedMissionFile) {
  testing::TempDir dir;
  MakeGame(dir);
  const testing::Bytes damaged(3000, 0x41);
  dir.Write("MISSIONS.DAT", damaged);
  const Result r = RunIn(dir, MISSIONS_PROGRAM);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "missions: MISSIONS.DAT had the wrong length; it was kept as MISSIONS.BAK and made "
            "anew\n");
  EXPECT_NE(r.out.find("Initializing new MISSIONS.DAT...\n"), std::string::npos) << r.out;
  EXPECT_EQ(dir.Read("MISSIONS.BAK"), damaged);
  EXPECT_EQ(dir.Read("MISSIONS.DAT").size(), 3060u);
}

// Games in directories of their own under `root`, for runs started in root,
// which is no game: TW1 and "Game 2" are games; in "broken" two files share a
// name, so a run there ends in an error.
void MakeGames(const testing::TempDir& root) {
  for (const char* game : {"TW1", "Game 2", "broken"}) {
    std::filesystem::create_directory(root.path() + "/" + game);
    root.Write(std::string(game) + "/TWDATA.DAT", testing::Bytes(kTwDataMinimumLength, 0));
  }
  root.Write("broken/TWSMF.DAT", testing::Bytes{});
  root.Write("broken/twsmf.dat", testing::Bytes{});
}

// -C as a crontab line gives it, from a directory that is no game: each game
// its own run, lock and outcome under a start line naming it, one game's
// error ending that game alone, and the worst exit status of them all.
TEST(AllPrograms, GameDirectoriesGivenWithC) {
  const struct {
    const char* name;
    std::string arguments;  // after the program; ROOT is the root's full name
    int status;
    std::vector<std::string> started;  // the games whose runs made MISSIONS.DAT, in order
    std::vector<std::string> out;      // on standard output in this order
    std::string err;                   // the start of standard error, or ""
  } cases[] = {
      {"one game, a relative name", MISSIONS_PROGRAM " --quiet -C TW1 FORCE", 0, {"TW1"},
       {"in ROOT/TW1;", "\nslot 1: created ", "exit status 0\n"}, ""},
      {"an absolute name with a blank", MISSIONS_PROGRAM " --quiet -C 'ROOT/Game 2'", 0,
       {"Game 2"}, {"in ROOT/Game 2;", "exit status 0\n"}, ""},
      {"three games, one broken", MISSIONS_PROGRAM " --quiet -C TW1 -C broken -C 'Game 2' FORCE",
       1, {"TW1", "Game 2"},
       {"in ROOT/TW1;", "exit status 0\n", "in ROOT/broken;", "exit status 1\n",
        "in ROOT/Game 2;", "exit status 0\n",
        "\nrun: all games ended ", "; 3 games, 1 failed (ROOT/broken); exit status 1\n"},
       "missions: ROOT/broken: "},
      {"a missing directory", MISSIONS_PROGRAM " --quiet -C nowhere", 1, {},
       {"in nowhere;", "exit status 1\n"}, "missions: "},
      {"the editor", PELLORK_PROGRAM " -C 'ROOT/Game 2'", 0, {"Game 2"}, {"<E] dit a Mission"},
       ""},
      {"the report of two games", SHOW_PROGRAM " -C TW1 'Game 2'", 0, {},
       {"Game ROOT/TW1\nToday: ", "\nGame ROOT/Game 2\nToday: "}, ""},
      {"the report of a broken game and another", SHOW_PROGRAM " -C nowhere -C TW1", 1, {},
       {"Game ROOT/TW1\n"}, "corvane-show: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir root;
    MakeGames(root);
    const std::string full = std::filesystem::canonical(root.path()).string();
    const auto rooted = [&full](std::string text) {
      for (size_t at; (at = text.find("ROOT")) != std::string::npos;) text.replace(at, 4, full);
      return text;
    };
    const Result r = RunIn(root, rooted(c.arguments));
    EXPECT_EQ(r.status, c.status) << r.err;
    size_t at = 0;
    for (const std::string& part : c.out) {
      at = r.out.find(rooted(part), at);
      ASSERT_NE(at, std::string::npos) << rooted(part) << " in:\n" << r.out;
    }
    EXPECT_EQ(r.err.rfind(rooted(c.err), 0), 0u) << r.err;
    EXPECT_EQ(r.err.empty(), c.err.empty()) << r.err;
    // Nothing in the directory the program started in, nothing in the
    // broken game; each game that ran has its file and its own lock.
    EXPECT_FALSE(root.Exists("Missions.Dat") || root.Exists("Missions.Lck"));
    EXPECT_FALSE(root.Exists("broken/Missions.Dat"));
    for (const char* game : {"TW1", "Game 2"}) {
      const bool started =
          std::find(c.started.begin(), c.started.end(), game) != c.started.end();
      EXPECT_EQ(root.Exists(std::string(game) + "/Missions.Dat"), started) << game;
    }
  }
}

// cron mails what a job writes. With --log the log goes to its file, to
// which each run appends; standard output gets nothing, and standard error
// only the notes and errors, which the log has too: a night without an error
// mails nothing.
TEST(MissionsProgram, TheLogFileTakesTheLinesAndStandardErrorTheErrors) {
  testing::TempDir root;
  MakeGames(root);
  WriteMissions(*NewDirectoryFileSystem(root.path() + "/TW1"), {});  // no creation
  const std::string full = std::filesystem::canonical(root.path()).string();
  const Result quiet_night = RunIn(root, MISSIONS_PROGRAM " --log missions.log -C TW1");
  EXPECT_EQ(quiet_night.status, 0) << quiet_night.err;
  EXPECT_EQ(quiet_night.out + quiet_night.err, "");
  const std::string first = root.ReadText("missions.log");

  const Result r = RunIn(root, MISSIONS_PROGRAM " --quiet --log missions.log -C TW1 -C broken");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  static const std::regex error("missions: " + full + "/broken: [^\n]*TWSMF\\.DAT[^\n]*\n");
  EXPECT_TRUE(std::regex_match(r.err, error)) << r.err;
  const std::string log = root.ReadText("missions.log");
  ASSERT_EQ(log.rfind(first, 0), 0u) << log;
  EXPECT_NE(first.find("\nCorvane ── a player mission generator for\n"), std::string::npos)
      << first;
  EXPECT_EQ(Masked(log.substr(first.size())),
            "run: started <time> in <dir>; FORCE: no; dry run: no\n"
            "run: creation skipped, roll above 0%\n"
            "run: ended <time>; created 0, completed 0, ended 0, failed 0, terminated 0; exit "
            "status 0\n"
            "run: started <time> in <dir>; FORCE: no; dry run: no\n" +
                r.err +
                "run: ended <time>; created 0, completed 0, ended 0, failed 0, terminated 0; "
                "exit status 1\n"
                "run: all games ended <time>; 2 games, 1 failed (" +
                full + "/broken); exit status 1\n");
}
}  // namespace
}  // namespace corvane
