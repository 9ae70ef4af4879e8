// The built programs, run as a sysop's batch would run them: in a game
// directory, with standard output going to a log.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/test_support.h"

namespace corvane {
namespace {

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `command` in dir with standard input from `input` (a file of dir, or
// /dev/null) and its output into files beside the game's.
Result RunIn(const testing::TempDir& dir, const std::string& command,
             const std::string& input = "/dev/null") {
  const std::string line = "cd '" + dir.path() + "' && " + command + " < " + input +
                           " > run.out 2> run.err";
  const int raw = std::system(line.c_str());
  Result result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = dir.ReadText("run.out");
  result.err = dir.ReadText("run.err");
  return result;
}

// A game directory as far as the programs can tell: a TWDATA.DAT that is not
// empty (player 1's block and no player active).
void MakeGame(const testing::TempDir& dir) { dir.Write("TWDATA.DAT", testing::Bytes(400, 0)); }

TEST(MissionsProgram, ForcedRunIntoALogShowsThePlainScreen) {
  testing::TempDir dir;
  MakeGame(dir);
  const Result r = RunIn(dir, std::string(MISSIONS_PROGRAM) + " force");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "Corvane ── a player mission generator for\n"
            "Trade Wars 2002.  Corvane release 1.0, December 2026.\n"
            "Initializing new MISSIONS.DAT...\n"
            "\n"
            "Counting Players...\n"
            "Analyzing Missions... 50\n"
            "Creating New Mission...\n"
            "Done──One Mission initialized.\n");
  EXPECT_EQ(dir.Read("Missions.Dat").size(), 3060u);
  // With no players the mission is a public one, announced, or a rescue for
  // player 2, briefed by subspace message.
  EXPECT_NE(dir.Exists("TWOpenG.Dat"), dir.Read("TWSMF.Dat").size() > 0);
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
            "Corvane ── a player mission generator for\n"
            "Trade Wars 2002.  Corvane release 1.0, December 2026.\n"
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
TEST(BothPrograms, CommandLineWordsTouchNoFile) {
  const struct {
    const char* program;
    const char* words;
    int status;
    const char* out_start;
    const char* err_start;
  } cases[] = {
      {MISSIONS_PROGRAM, "--help", 0, "Usage: missions [FORCE]\n", ""},
      {MISSIONS_PROGRAM, "-h", 0, "Usage: missions [FORCE]\n", ""},
      {MISSIONS_PROGRAM, "'/?'", 0, "Usage: missions [FORCE]\n", ""},
      {MISSIONS_PROGRAM, "--version", 0, "Corvane release 1.0, December 2026.\n", ""},
      {MISSIONS_PROGRAM, "help", 2, "", "missions: not understood: help\nUsage: missions"},
      {MISSIONS_PROGRAM, "FROCE", 2, "", "missions: not understood: FROCE\nUsage: missions"},
      {PELLORK_PROGRAM, "--help", 0, "Usage: Pellork\n", ""},
      {PELLORK_PROGRAM, "--version", 0, "Corvane release 1.0, December 2026.\n", ""},
      {PELLORK_PROGRAM, "FORCE", 2, "", "Pellork: not understood: FORCE\nUsage: Pellork"},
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
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"TWDATA.DAT", "run.err", "run.out"}));
    EXPECT_EQ(dir.Read("TWDATA.DAT"), twdata);
  }
}

// In a directory without the game's TWDATA.DAT (or with an empty one) both
// programs stop before they create or write anything.
TEST(BothPrograms, RefuseADirectoryThatIsNoGame) {
  for (const char* program : {MISSIONS_PROGRAM " FORCE", PELLORK_PROGRAM}) {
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
      EXPECT_EQ(r.out, "");
      EXPECT_NE(r.err.find("does not look like a game directory"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(std::filesystem::canonical(dir.path()).string()), std::string::npos)
          << r.err;
      EXPECT_NE(r.err.find("TWDATA.DAT"), std::string::npos) << r.err;
      EXPECT_EQ(dir.Names(), names);
      if (empty_twdata) {
        EXPECT_EQ(dir.Read("TWDATA.DAT").size(), 0u);
      }
    }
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

}  // namespace
}  // namespace corvane
