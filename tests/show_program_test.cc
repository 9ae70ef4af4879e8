// The built corvane-show on a game directory: its options, its errors, and
// that it leaves every file as it found it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>
#include <string>

#include "testing/test_support.h"
#include "tests/shell_run.h"
#include "common/counted_string.h"
#include "common/host_files.h"
#include "common/mission_file.h"
#include "common/startup.h"

namespace corvane {
namespace {

using testing::Result;

// Runs corvane-show with `arguments` from `dir`, its output into a directory
// of its own, so that the game directory holds the game's files only. The
// locale is a UTF-8 one unless `locale` says otherwise.
Result Show(const testing::TempDir& dir, const std::string& arguments,
            const std::string& locale = "C.UTF-8") {
  testing::TempDir output;
  return testing::RunShell("cd '" + dir.path() + "' && LC_ALL=" + locale + " " + SHOW_PROGRAM +
                               " " + arguments,
                           output);
}

void MakeGame(const testing::TempDir& dir) {
  auto files = NewDirectoryFileSystem(dir.path());
  auto twdata = files->OpenOrCreate(kTwDataFileName);
  const uint8_t active[] = {kActivePlayerStatus};
  for (const auto& [p, name] : {std::pair(2, "Captain Zyra"), std::pair(3, "Zyr Morn")}) {
    twdata->Write(PlayerOffset(p), WriteCountedString(name, player_field::kNameCapacity));
    twdata->Write(PlayerOffset(p) + player_field::kStatus, active);
  }
  auto missions = files->OpenOrCreate(kMissionsFileName);
  FillNewMissionFile(*missions, kGeneratorBlankExperience);
  MissionRecord m = BlankMissionRecord(kGeneratorBlankExperience);
  m.missionType = kSearchAndDestroy;
  m.missionSubType = kFerrengi;
  m.missionLength = 5;
  m.recipient = 2;
  m.target = NameTarget("Vuji Faevvus");
  WriteMissionRecord(*missions, 4, m);
  files->OpenOrCreate(kMessagesFileName);
  dir.Write("TWOPENG.DAT", std::string("~CWelcome.\r\n"));
}

TEST(ShowProgram, ReadsAndChangesNothing) {
  testing::TempDir dir;
  MakeGame(dir);
  namespace fs = std::filesystem;
  std::map<std::string, std::pair<testing::Bytes, fs::file_time_type>> before;
  for (const std::string& name : dir.Names()) {
    before[name] = {dir.Read(name), fs::last_write_time(fs::path(dir.path()) / name)};
  }
  const Result plain = Show(dir, "--players");
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.err, "");
  EXPECT_NE(plain.out.find("  slot 4: Ferrengi for #2 Captain Zyra, target Vuji Faevvus\n"),
            std::string::npos) << plain.out;
  EXPECT_NE(plain.out.find("\n  Welcome.\n"), std::string::npos) << plain.out;  // a log: no codes
  EXPECT_EQ(plain.out.find('\x1b'), std::string::npos);

  const Result json = Show(dir, "--json --messages 3 .");
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json parsed = nlohmann::json::parse(json.out);
  EXPECT_EQ(parsed["missions"][0]["target"], "Vuji Faevvus");
  EXPECT_EQ(parsed["announcements"][0]["coded"], "~CWelcome.");

  std::map<std::string, std::pair<testing::Bytes, fs::file_time_type>> after;
  for (const std::string& name : dir.Names()) {
    after[name] = {dir.Read(name), fs::last_write_time(fs::path(dir.path()) / name)};
  }
  EXPECT_TRUE(after == before);
}

// On a terminal (a pseudo-terminal of script(1)), the game's colour codes
// become colours.
TEST(ShowProgram, OnATerminalTheColourCodesAreColours) {
  if (std::system("command -v script > /dev/null") != 0) GTEST_SKIP() << "no script(1)";
  testing::TempDir dir;
  MakeGame(dir);
  const Result r = Show(dir, "");  // the same run into a file: no escapes
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  testing::TempDir output;
  const std::string line = "cd '" + dir.path() + "' && script -qec '" + SHOW_PROGRAM +
                           " --cp437' /dev/null > '" + output.path() + "/out' 2>&1";
  ASSERT_EQ(std::system(line.c_str()), 0);
  const std::string out = output.ReadText("out");
  EXPECT_NE(out.find("\x1b[0m\x1b[1m\x1b[31mWelcome.\x1b[0m"), std::string::npos) << out;
  EXPECT_EQ(testing::NonClassicAnsi(out), std::vector<std::string>{});
  EXPECT_EQ(out.find("~C"), std::string::npos) << out;
}

TEST(ShowProgram, ALocaleWithoutUtf8GetsCodePage437) {
  testing::TempDir dir;
  MakeGame(dir);
  dir.Write("TWOPENG.DAT", std::string("\xC4\xC4 Welcome.\r\n"));
  const Result utf8 = Show(dir, "");
  const Result cp437 = Show(dir, "", "C");
  EXPECT_EQ(utf8.status, 0) << utf8.err;
  EXPECT_EQ(cp437.status, 0) << cp437.err;
  EXPECT_EQ(cp437.out, Show(dir, "--cp437").out);
  EXPECT_NE(cp437.out.find("\n  \xC4\xC4 Welcome.\n"), std::string::npos) << cp437.out;
  EXPECT_NE(utf8.out.find("\n  \u2500\u2500 Welcome.\n"), std::string::npos) << utf8.out;
}

// The same command-line front as the other programs: -h, --help and /?
// print the usage, --version the release, and touch no file.
TEST(ShowProgram, HelpVersionAndTheBulletin) {
  testing::TempDir dir;
  MakeGame(dir);
  for (const char* help_word : {"--help", "-h", "/?", "--players /? ."}) {
    SCOPED_TRACE(help_word);
    const Result help = Show(dir, help_word);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: corvane-show [-C DIR]... [--messages N]", 0), 0u) << help.out;
    for (const char* option : {"--messages N", "--announcements N", "--player P", "--players",
                               "--json", "--bulletin FILE", "--history", "--since DATE",
                               "--cp437", "--version", "/?"}) {
      EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(help.out.find("INT"), std::string::npos) << help.out;
  }
  const Result version = Show(dir, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(version.out, std::string("corvane-show ") + kVersionWords + "\n");

  testing::TempDir elsewhere;
  const Result bulletin = Show(dir, "--bulletin '" + elsewhere.path() + "/MISSIONS.ANS'");
  EXPECT_EQ(bulletin.status, 0) << bulletin.err;
  EXPECT_EQ(bulletin.out, "");
  EXPECT_NE(elsewhere.ReadText("MISSIONS.ANS").find("and 1 personal mission under way\x1b[0m\r\n"),
            std::string::npos);
  const std::string plain = elsewhere.ReadText("MISSIONS.ASC");
  EXPECT_NE(plain.find("\r\n  and 1 personal mission under way\r\n"), std::string::npos) << plain;
  EXPECT_EQ(plain.find('\x1b'), std::string::npos) << plain;
  // Written whole, then put in place: nothing else is left beside them.
  EXPECT_EQ(elsewhere.Names(), (std::vector<std::string>{"MISSIONS.ANS", "MISSIONS.ASC"}));
}

// With several games, a bulletin and its twin per game, named for the game's
// directory; two games of one name would share one, and are refused first.
TEST(ShowProgram, ABulletinPerGame) {
  testing::TempDir root;
  for (const char* game : {"TW1", "TW2", "other/TW1"}) {
    std::filesystem::create_directories(root.path() + "/" + game);
    testing::TempDir made;
    MakeGame(made);
    for (const std::string& name : made.Names()) {
      root.Write(std::string(game) + "/" + name, made.Read(name));
    }
  }
  testing::TempDir out;
  const Result two = Show(root, "-C TW1 -C TW2 --bulletin '" + out.path() + "/news.ans'");
  EXPECT_EQ(two.status, 0) << two.err;
  EXPECT_EQ(out.Names(), (std::vector<std::string>{"news-TW1.ans", "news-TW1.asc",
                                                   "news-TW2.ans", "news-TW2.asc"}));
  testing::TempDir none;
  const Result same = Show(root, "-C TW1 -C other/TW1 --bulletin '" + none.path() + "/news.ans'");
  EXPECT_EQ(same.status, 2);
  EXPECT_NE(same.err.find("--bulletin: "), std::string::npos) << same.err;
  EXPECT_TRUE(none.Names().empty());
}

// --history lists the mission history newest first, of one player with
// --player, from a day on with --since; it reads the history and writes
// nothing.
TEST(ShowProgram, TheHistoryListed) {
  testing::TempDir dir;
  MakeGame(dir);
  const std::string history =
      "time,slot,event,kind,sector,pilot,recipient,recipient_name,player,player_name,experience,"
      "alignment,credits,days,reward_experience,reward_alignment,reward_credits,detail\r\n"
      "2026-10-31 04:10:00,4,created,Ferrengi,,Vuji Faevvus,2,Captain Zyra,,,,,,5,250,40,55000,\r\n"
      "2026-11-02 04:10:00,4,completed,Ferrengi,,Vuji Faevvus,2,Captain Zyra,2,Captain Zyra,250,"
      "40,55000,5,250,40,55000,\r\n"
      "2026-11-03 04:10:00,7,created,Fighters,42,,3,Zyr Morn,,,,,,5,250,40,55000,\r\n";
  dir.Write("Missions.Hst", history);
  const Result zyra = Show(dir, "--history --player 'captain zyra'");
  EXPECT_EQ(zyra.status, 0) << zyra.err;
  EXPECT_EQ(zyra.out,
            "Mission history, newest first, of #2\n"
            "  2026-11-02 04:10:00  slot 4  completed Ferrengi Vuji Faevvus for #2 Captain\n"
            "    Zyra: paid #2 Captain Zyra 250 experience, 40 alignment, 55000 credits\n"
            "  2026-10-31 04:10:00  slot 4  created Ferrengi Vuji Faevvus for #2 Captain\n"
            "    Zyra: 5 days, 250 experience, 40 alignment, 55000 credits\n");
  const Result json = Show(dir, "--history --json --since 2026-11-01");
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json parsed = nlohmann::json::parse(json.out);
  ASSERT_EQ(parsed["history"].size(), 2u);
  EXPECT_EQ(parsed["history"][0]["recipientName"], "Zyr Morn");
  EXPECT_EQ(parsed["history"][1]["credits"], 55000);
  EXPECT_EQ(dir.ReadText("Missions.Hst"), history);
  // The report's hall of fame counts from the same day.
  const Result report = Show(dir, "--since 2026-11-03");
  EXPECT_NE(report.out.find("Hall of fame from 2026-11-03 to "), std::string::npos) << report.out;
  EXPECT_NE(report.out.find("  Most missions completed\n    none yet\n"), std::string::npos);
}

TEST(ShowProgram, BadOptionsAndValuesExitWithStatus2) {
  testing::TempDir dir;
  MakeGame(dir);
  for (const char* arguments : {"--bogus", "--messages", "--messages -1", "--messages x",
                                "--announcements 1.5", "--player nobody", "--player 151",
                                "--player 99", "--player zyr", ". other", "--since 2026-13-01",
                                "--since yesterday", "--history --bulletin b.ans"}) {
    SCOPED_TRACE(arguments);
    const Result r = Show(dir, arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("corvane-show: ", 0), 0u) << r.err;
  }
  // Our own words, naming the option and what it takes.
  for (const char* option : {"--messages abc", "--announcements 1000001"}) {
    const std::string name = std::string(option).substr(0, std::string(option).find(' '));
    EXPECT_EQ(Show(dir, option).err.rfind("corvane-show: " + name +
                                              " takes a number from 0 to 1000000\nUsage: ",
                                          0),
              0u)
        << option;
  }
  const Result several = Show(dir, "--player zyr");
  EXPECT_EQ(several.err,
            "corvane-show: --player: \"zyr\" fits 2 players; give one's number:\n"
            "  #2 Captain Zyra\n  #3 Zyr Morn\n");
  // A part of a name, in any letter case; a whole name wins.
  for (const char* player : {"zyra", "CAPTAIN", "2", "'zyr morn'"}) {
    SCOPED_TRACE(player);
    const Result one = Show(dir, std::string("--player ") + player);
    EXPECT_EQ(one.status, 0) << one.err;
  }
  const Result missing = Show(dir, "no-such-directory");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("no-such-directory"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace corvane
