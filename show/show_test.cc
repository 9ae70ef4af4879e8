// corvane-show's report on a small game: four missions, a few messages and
// announcement lines, three players; and on directories with files missing
// or short.
#include <gtest/gtest.h>

#include <map>

#include "platform/ansi_console.h"
#include "platform/error.h"
#include "platform/test_support.h"
#include "common/counted_string.h"
#include "common/day_number.h"
#include "common/host_files.h"
#include "common/startup.h"
#include "common/subspace.h"
#include "show/render.h"
#include "show/report.h"

namespace corvane {
namespace {

using testing::Bytes;

const int32_t kToday = DayNumber("12-12-2026");  // the fixed clock's day

MissionRecord Mission(uint8_t type, uint8_t sub, uint8_t recipient, const Target& target,
                      uint8_t length, int32_t start_day) {
  MissionRecord m = BlankMissionRecord(kGeneratorBlankExperience);
  m.missionType = type;
  m.missionSubType = sub;
  m.recipient = recipient;
  m.target = target;
  m.missionLength = length;
  m.startDay = start_day;
  m.experienceReward = 250;
  m.alignmentReward = 40;
  m.creditReward = 55000;
  return m;
}

class ShowTest : public ::testing::Test {
 protected:
  ShowTest() : files(NewDirectoryFileSystem(dir.path())) {}

  // Players 2 Zyra and 3 Käl (a code page 437 name) are active, 7 Old is not.
  void MakeTwData() {
    dir.Write(kTwDataFileName, Bytes(PortTableOffset(255) + 2, 0));
    auto twdata = files->OpenOrCreate(kTwDataFileName);
    const std::pair<int, const char*> players[] = {{2, "Zyra"}, {3, "K\x84l"}, {7, "Old"}};
    for (const auto& [p, name] : players) {
      twdata->Write(PlayerOffset(p), WriteCountedString(name, player_field::kNameCapacity));
      const uint8_t status[] = {static_cast<uint8_t>(p == 7 ? 0 : 1)};
      twdata->Write(PlayerOffset(p) + player_field::kStatus, status);
      WritePlayerExperience(*twdata, p, static_cast<int16_t>(100 * p));
      WritePlayerAlignment(*twdata, p, static_cast<int16_t>(-10 * p));
      WritePlayerCredits(*twdata, p, EncodeReal48(1500.0 * p));
    }
    WriteSectorFighters(*twdata, 42, 300);
  }

  void MakeMissions(const std::map<int, MissionRecord>& slots) {
    auto missions = files->OpenOrCreate(kMissionsFileName);
    FillNewMissionFile(*missions, kGeneratorBlankExperience);
    for (const auto& [slot, record] : slots) WriteMissionRecord(*missions, slot, record);
  }

  void Send(const std::string& text, int16_t to, int16_t flag) {
    auto messages = files->OpenOrCreate(kMessagesFileName);
    SendSubspaceMessage(*messages, clock, text, to, flag);
  }

  // The whole game of most tests.
  void MakeGame() {
    MakeTwData();
    MakeMissions({
        {2, Mission(1, kFerrengi, 2, NameTarget("Vuji Faevvus"), 5, kToday - 2)},
        {5, Mission(1, kFighters, 0, SectorTarget(42), 10, 0)},
        {9, Mission(1, kFerrengi, 7, NameTarget("Axia Najapi"), 5, kToday)},
        {12, Mission(3, kPort, 3, SectorTarget(42), 5, kToday - 10)},
    });
    Send("~EThank you for destroying Zed!", 3, 1);
    Send("~5For completing this mission, you receive~2 250~5 experience points,", 3, 0);
    Send("~5and your alignment went up by~2 40~5.", 3, 0);
    Send("~5You receive~2 55000~5 credits as a reward!", 3, 0);
    Send("~EThere is a Ferrengi Dreadnought piloted by Vuji Faevvus now", 2, 1);
    dir.Write("TWOPENG.DAT", std::string("~CThe Federation ~5welcomes you.\r\n"
                                         "Zyra~6 DESTROYED ~1Ping\x07!\r\n"));
  }

  Report Build(ShowOptions options = {}) { return BuildReport(*files, clock, options); }

  testing::TempDir dir;
  std::unique_ptr<FileSystem> files;
  testing::FixedClock clock;
};

TEST_F(ShowTest, PlainTextOfAGame) {
  MakeGame();
  EXPECT_EQ(RenderText(Build(), {}, true),
            "Today: 2026-12-12, day 13495\n"
            "\n"
            "Parameters\n"
            "  creation percentage 25, base generation value 100\n"
            "\n"
            "Missions (4 active)\n"
            "  slot 2: Ferrengi for #2 Zyra, target Vuji Faevvus\n"
            "    reward 250 experience, 40 alignment, 55000 credits; 5 days; started 2026-12-10, "
            "last day 2026-12-15, 3 days left\n"
            "  slot 5: Fighters for everyone, target sector 42: 300 fighters\n"
            "    reward 250 experience, 40 alignment, 55000 credits; 10 days; never expires\n"
            "  slot 9: Ferrengi for #7 (not an active player), target Axia Najapi\n"
            "    reward 250 experience, 40 alignment, 55000 credits; 5 days; started 2026-12-12, "
            "last day 2026-12-17, 5 days left\n"
            "    warning: the recipient is not an active player: the next run terminates it\n"
            "  slot 12: Rescue: Port for #3 Käl, target sector 42: 300 fighters\n"
            "    reward 250 experience, 40 alignment, 55000 credits; 5 days; started 2026-12-02, "
            "last day 2026-12-07, time is up: the next run fails it\n"
            "\n"
            "Subspace messages (the last 5)\n"
            "  12/12/38 02:30:15 PM  to #3 Käl: Thank you for destroying Zed!\n"
            "  12/12/38 02:30:15 PM  to #3 Käl: For completing this mission, you receive 250 "
            "experience points,\n"
            "  12/12/38 02:30:15 PM  to #3 Käl: and your alignment went up by 40.\n"
            "  12/12/38 02:30:15 PM  to #3 Käl: You receive 55000 credits as a reward!\n"
            "  12/12/38 02:30:15 PM  to #2 Zyra: There is a Ferrengi Dreadnought piloted by "
            "Vuji Faevvus now\n"
            "\n"
            "Announcements (the last 2 lines)\n"
            "  The Federation welcomes you.\n"
            "  Zyra DESTROYED Ping•!\n"
            "\n"
            "Players (2 active)\n"
            "    #  name                                       experience alignment       credits\n"
            "    2  Zyra                                             200       -20          3000\n"
            "    3  Käl                                              300       -30          4500\n");
  // Without --players, no players; with fewer lines asked, the last ones.
  ShowOptions options;
  options.messages = 1;
  options.announcements = 1;
  const std::string text = RenderText(Build(options), {}, false);
  EXPECT_EQ(text.find("Players"), std::string::npos) << text;
  EXPECT_NE(text.find("Subspace messages (the last 1)\n  12/12/38 02:30:15 PM  to #2 Zyra:"),
            std::string::npos) << text;
  EXPECT_NE(text.find("(the last line)\n  Zyra DESTROYED"), std::string::npos) << text;
}

TEST_F(ShowTest, OnATerminalTheColourCodesBecomeColours) {
  MakeGame();
  const std::string text = RenderText(Build(), {.colors = true}, false);
  EXPECT_EQ(text.find('~'), std::string::npos) << text;
  EXPECT_NE(text.find(AnsiColorSequence(14) + "Thank you for destroying Zed!\x1b[0m\n"),
            std::string::npos) << text;
  EXPECT_NE(text.find(AnsiColorSequence(12) + "The Federation " + AnsiColorSequence(5) +
                      "welcomes you."),
            std::string::npos) << text;
}

TEST_F(ShowTest, CodePage437BytesWithNoControls) {
  MakeGame();
  const std::string text = RenderText(Build(), {.cp437 = true}, true);
  EXPECT_NE(text.find("to #3 K\x84l: "), std::string::npos);
  EXPECT_NE(text.find("Ping\xFE!"), std::string::npos);  // the bell byte from the file
  for (char c : text) EXPECT_TRUE(static_cast<uint8_t>(c) >= 0x20 || c == '\n') << int(c);

  const std::string bulletin = RenderBulletin(Build());
  EXPECT_NE(bulletin.find(std::string(60, '\xCD') + "\x1b[0m\r\n"), std::string::npos);
  EXPECT_EQ(bulletin.find("\xE2\x95\x90"), std::string::npos);  // no UTF-8 "═"
}

TEST_F(ShowTest, TheBulletinNamesNoPersonalRecipient) {
  MakeGame();
  const std::string bulletin = RenderBulletin(Build());
  auto has = [&](const std::string& text) { return bulletin.find(text) != std::string::npos; };
  EXPECT_TRUE(has("Fighters: " + AnsiColorSequence(kYellow) + "sector 42")) << bulletin;
  EXPECT_TRUE(has("reward 250 experience, 40 alignment, 55000 credits, no time limit")) << bulletin;
  EXPECT_TRUE(has("and 3 personal missions under way")) << bulletin;
  EXPECT_FALSE(has("Zyra")) << bulletin;  // a recipient and a destroyer, nowhere paid
  EXPECT_FALSE(has("Vuji")) << bulletin;
  // The completion: who was paid and what.
  EXPECT_TRUE(has("K\x84l")) << bulletin;
  EXPECT_TRUE(has("Thank you for destroying Zed!")) << bulletin;
  EXPECT_TRUE(has("paid 250 experience, 40 alignment, 55000 credits")) << bulletin;
}

TEST_F(ShowTest, MissingAndShortFilesAreNotedAndLeftAlone) {
  const Report empty = Build();
  EXPECT_EQ(empty.notes,
            (std::vector<std::string>{"TWDATA.DAT is missing.", "MISSIONS.DAT is missing.",
                                      "TWSMF.DAT is missing.", "TWOPENG.DAT is missing."}));
  EXPECT_TRUE(dir.Names().empty());
  EXPECT_NE(RenderText(empty, {}, true).find("Missions (0 active)\n  none\n"), std::string::npos);

  dir.Write("TWData.Dat", Bytes(1000, 0));
  dir.Write("Missions.Dat", Bytes(100, 1));
  dir.Write("TWSMF.Dat", Bytes(186 + 10, 0));
  dir.Write("TWOpenG.Dat", std::string(""));
  const Report shorts = Build();
  EXPECT_EQ(shorts.notes,
            (std::vector<std::string>{
                "TWDATA.DAT is 1000 bytes long, shorter than the game's fields: what is missing "
                "reads as 0.",
                "MISSIONS.DAT is 100 bytes long, not 3060: the next run makes it anew, without "
                "missions.",
                "TWSMF.DAT ends in a part of a message, 10 bytes, not shown."}));
  EXPECT_FALSE(shorts.parameters);
  EXPECT_EQ(shorts.messages.size(), 1u);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"Missions.Dat", "TWData.Dat", "TWOpenG.Dat",
                                                   "TWSMF.Dat"}));
  EXPECT_EQ(dir.Read("Missions.Dat"), Bytes(100, 1));
  EXPECT_EQ(dir.Read("TWSMF.Dat").size(), 196u);
}

TEST_F(ShowTest, APlayerFilter) {
  MakeGame();
  for (const char* player : {"3", "k\xC3\xA4L"}) {
    SCOPED_TRACE(player);
    ShowOptions options;
    options.player = player;
    const Report report = Build(options);
    ASSERT_EQ(report.messages.size(), 4u);
    for (const MessageEntry& m : report.messages) EXPECT_EQ(m.recipient, 3);
    EXPECT_NE(RenderText(report, {}, false).find("Subspace messages (the last 4 to #3)"),
              std::string::npos);
  }
  for (const char* player : {"nobody", "Old", "151", "0", "99999999999"}) {
    SCOPED_TRACE(player);
    ShowOptions options;
    options.player = player;
    try {
      Build(options);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kInvalid);
      EXPECT_NE(std::string(e.what()).find("--player"), std::string::npos);
    }
  }
}

// One record of each kind the generator would end or never complete, and
// its warning.
TEST_F(ShowTest, EveryWarning) {
  MakeTwData();
  const struct {
    MissionRecord record;
    const char* warning;
  } cases[] = {
      {Mission(1, kFighters, 2, SectorTarget(10), 5, kToday),
       "invalid data: the next run terminates it"},
      {Mission(1, kFerrengi, 7, NameTarget("X"), 5, kToday),
       "the recipient is not an active player: the next run terminates it"},
      {Mission(1, kPort, 2, SectorTarget(4), 5, kToday),
       "can never be completed; fails when its time is up"},
      {Mission(3, 9, 2, SectorTarget(42), 5, kToday),
       "terminated as invalid data when its time is up"},
      {Mission(1, 7, 2, SectorTarget(42), 5, kToday),
       "can never be completed; terminated as invalid data when its time is up"},
      {Mission(1, 7, 2, SectorTarget(42), 5, kToday - 6),
       "invalid data: the next run terminates it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.warning);
    MakeMissions({{1, c.record}});
    const std::string text = RenderText(Build(), {}, false);
    EXPECT_NE(text.find("\n    warning: " + std::string(c.warning) + "\n"), std::string::npos)
        << text;
  }
}

TEST_F(ShowTest, JsonParsedBack) {
  MakeGame();
  const nlohmann::json json = nlohmann::json::parse(ReportJson(Build()).dump());
  EXPECT_EQ(json["today"], "2026-12-12");
  EXPECT_EQ(json["parameters"]["creationPercentage"], 25);
  ASSERT_EQ(json["missions"].size(), 4u);
  const auto& first = json["missions"][0];
  EXPECT_EQ(first["slot"], 2);
  EXPECT_EQ(first["kind"], "Ferrengi");
  EXPECT_EQ(first["recipientName"], "Zyra");
  EXPECT_EQ(first["target"], "Vuji Faevvus");
  EXPECT_EQ(first["startDate"], "2026-12-10");
  EXPECT_EQ(first["daysLeft"], 3);
  EXPECT_TRUE(first["warning"].is_null());
  EXPECT_TRUE(json["missions"][1]["daysLeft"].is_null());  // never expires
  EXPECT_TRUE(json["missions"][1]["recipientName"].is_null());
  EXPECT_EQ(json["missions"][2]["warning"],
            "the recipient is not an active player: the next run terminates it");
  EXPECT_EQ(json["missions"][3]["recipientName"], "Käl");
  EXPECT_EQ(json["missions"][3]["expired"], true);
  EXPECT_EQ(json["messages"][0]["text"], "Thank you for destroying Zed!");
  EXPECT_EQ(json["messages"][0]["coded"], "~EThank you for destroying Zed!");
  EXPECT_EQ(json["announcements"][1]["text"], "Zyra DESTROYED Ping•!");
  EXPECT_EQ(json["players"][1]["credits"], 4500);
  EXPECT_EQ(json["completions"][0]["recipient"], 3);
  EXPECT_EQ(json["completions"][0]["credits"], 55000);
}

}  // namespace
}  // namespace corvane
