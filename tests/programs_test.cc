// The built programs, run as a sysop's batch would run them: in a game
// directory, with standard output going to a log.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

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

TEST(MissionsProgram, ForcedRunIntoALogShowsThePlainScreen) {
  testing::TempDir dir;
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
  dir.Write("MISSIONS.DAT", testing::Bytes{});
  dir.Write("missions.dat", testing::Bytes{});
  const Result r = RunIn(dir, PELLORK_PROGRAM);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Pellork: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("MISSIONS.DAT"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace corvane
