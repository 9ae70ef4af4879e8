// corvane-show's report on a small game: four missions, a few messages and
// announcement lines, three players; and on directories with files missing
// or short.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <map>
#include <regex>
#include <tuple>

#include <nlohmann/json.hpp>

#include "platform/ansi_console.h"
#include "platform/error.h"
#include "testing/test_support.h"
#include "common/counted_string.h"
#include "common/day_number.h"
#include "common/host_files.h"
#include "common/mission_kinds.h"
#include "common/startup.h"
#include "common/subspace.h"
#include "show/command_line.h"
#include "show/render.h"
#include "show/report.h"

namespace corvane {
namespace {

using testing::Bytes;

// Day number of the fixed clock's date. Start days are set relative to it: kToday - 2 with a
// length of 5 gives "started 2026-12-10, last day 2026-12-15, 3 days left" in the expected text.
const int32_t kToday = DayNumber("12-12-2026");  // the fixed clock's day

// Starts from the blank record the generator writes, so every field not set here keeps its blank
// value. It then fixes the rewards at 250 experience, 40 alignment and 55000 credits, which every
// expected "reward" line and the hall of fame sums rely on.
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

// Every helper writes through the same in-memory directory that Build reads. The fixed clock
// stamps every sent message, so each one shows as "2026-12-12 02:30:15 PM".
class ShowTest : public ::testing::Test {
 protected:
  // files is taken from dir in the initializer list. This works only because dir is declared
  // before files, so it is built first; reordering the members would hand out a pointer into an
  // unbuilt object.
  ShowTest() : files(&dir.files()) {}

  // Players 2 Zyra and 3 Käl (a code page 437 name) are active, 7 Old is not.
  void MakeTwData() {
    // A zero-filled file just long enough to reach two bytes past PortTableOffset(255). Every
    // player and sector offset written below therefore exists, and any field not written reads as
    // 0.
    dir.Write(kTwDataFileName, Bytes(PortTableOffset(255) + 2, 0));
    auto twdata = files->OpenOrCreate(kTwDataFileName);
    const std::pair<int, const char*> players[] = {{2, "Zyra"}, {3, "K\x84l"}, {7, "Old"}};
    for (const auto& [p, name] : players) {
      twdata->Write(PlayerOffset(p), WriteCountedString(name, player_field::kNameCapacity));
      // Status 0 leaves player 7 inactive. That is why slot 9, whose recipient is 7, shows "not an
      // active player", and why the "Old" filter is rejected.
      const uint8_t status[] = {static_cast<uint8_t>(p == 7 ? 0 : 1)};
      twdata->Write(PlayerOffset(p) + player_field::kStatus, status);
      // Values scale with the player number. Player 2 gets 200 experience, -20 alignment and 3000
      // credits; player 3 gets 300, -30 and 4500, matching the Players table and
      // json["players"][1]["credits"].
      WritePlayerExperience(*twdata, p, static_cast<int16_t>(100 * p));
      WritePlayerAlignment(*twdata, p, static_cast<int16_t>(-10 * p));
      WritePlayerCredits(*twdata, p, EncodeReal48(1500.0 * p));
    }
    // The 300 fighters in sector 42 are what slots 5 and 12 report as "300 fighters". Sector 43
    // gets none, which the Rescue case in EveryWarning relies on.
    WriteSectorFighters(*twdata, 42, 300);
  }

  // The mission file is filled with blank records first, then only the given slots are
  // overwritten. The other slots stay blank and are not counted among the active missions.
  void MakeMissions(const std::map<int, MissionRecord>& slots) {
    auto missions = files->OpenOrCreate(kMissionsFileName);
    FillNewMissionFile(*missions, kGeneratorBlankExperience);
    for (const auto& [slot, record] : slots) WriteMissionRecord(*missions, slot, record);
  }

  // Each call adds one message to the message file in call order. The report's message list
  // follows that order, as the expected text shows.
  void Send(const std::string& text, int16_t to, int16_t flag) {
    auto messages = files->OpenOrCreate(kMessagesFileName);
    SendSubspaceMessage(*messages, clock, text, to, flag);
  }

  // The whole game of most tests.
  void MakeGame() {
    MakeTwData();
    // Slot 2 is current for Zyra, and slot 5 is public (recipient 0) with start day 0, shown as
    // "never expires". Slot 9 goes to inactive player 7. Slot 12 began 10 days ago with 5 days, so
    // its time is up.
    MakeMissions({
        {2, Mission(1, kFerrengi, 2, NameTarget("Vuji Faevvus"), 5, kToday - 2)},
        {5, Mission(1, kFighters, 0, SectorTarget(42), 10, 0)},
        {9, Mission(1, kFerrengi, 7, NameTarget("Axia Najapi"), 5, kToday)},
        {12, Mission(3, kPort, 3, SectorTarget(42), 5, kToday - 10)},
    });
    // A thank-you line followed by the three reward lines to the same recipient. The report joins
    // them into Käl's one completion with 250, 40 and 55000.
    Send("~EThank you for destroying Zed!", 3, 1);
    Send("~5For completing this mission, you receive~2 250~5 experience points,", 3, 0);
    Send("~5and your alignment went up by~2 40~5.", 3, 0);
    Send("~5You receive~2 55000~5 credits as a reward!", 3, 0);
    // A lone line to Zyra that no reward lines follow, so it never counts as a completion.
    Send("~EThere is a Ferrengi Dreadnought piloted by Vuji Faevvus now", 2, 1);
    // Three announcement lines with colour codes, a control byte before the date and one after
    // "Ping". The expected text shows the date turned into 2026-12-12 and the later byte drawn as
    // a character.
    dir.Write("TWOPENG.DAT",
              std::string("~CThe Federation ~5welcomes you.\r\n"
                          "~CThe Federation ~5sent this universal subspace message on ~2\x08"
                          "12/12/38~5 :\r\n"
                          "Zyra~6 DESTROYED ~1Ping\x07!\r\n"));
    // Käl won twice; Zyra's mission was only created.
    WriteHistory({
        "2026-12-10 04:10:00,2,created,Ferrengi,,Vuji Faevvus,2,Zyra,,,,,,5,250,40,55000,",
        "2026-12-11 04:10:00,1,completed,Fighters,42,,3,K\xC3\xA4l,3,K\xC3\xA4l,250,40,55000,5,"
        "250,40,55000,",
        "2026-12-12 04:10:00,4,completed,Ferrengi,,Zed,3,K\xC3\xA4l,3,K\xC3\xA4l,100,40,55000,5,"
        "250,40,55000,limit reached",
    });
  }

  // Missions.Hst with its header and these lines.
  void WriteHistory(const std::vector<std::string>& lines) {
    // HistoryFile puts the history header in front of the lines, so only data lines need to be
    // given.
    dir.Write("Missions.Hst", testing::HistoryFile(lines));
  }

  // Default options show all sections with their default counts: 5 messages, 3 announcement lines
  // and 1 completion in the expected text.
  Report Build(ShowOptions options = {}) { return BuildReport(*files, clock, options); }

  testing::MemoryDir dir;
  FileSystem* files;
  testing::FixedClock clock;
};

TEST_F(ShowTest, PlainTextOfAGame) {
  MakeGame();
  // The third argument asks for the Players section. Message lines that are too long wrap onto a
  // line indented four spaces. Only one completion is listed because Zyra's line is not followed
  // by reward lines. Latest winners are listed newest first.
  EXPECT_EQ(RenderText(Build(), {}, true),
            "Today: 2026-12-12, day 13495\n"
            "\n"
            "Parameters\n"
            "  creation percentage 25, base generation value 100\n"
            "\n"
            "Missions (4 active)\n"
            "  slot 2: Ferrengi for #2 Zyra, target Vuji Faevvus\n"
            "    reward 250 experience, 40 alignment, 55000 credits; 5 days\n"
            "    started 2026-12-10, last day 2026-12-15, 3 days left\n"
            "  slot 5: Fighters in sector 42 for everyone: 300 fighters\n"
            "    reward 250 experience, 40 alignment, 55000 credits; 10 days\n"
            "    never expires\n"
            "    warning: for everyone, but nobody can be paid when it is completed\n"
            "  slot 9: Ferrengi for #7 (not an active player), target Axia Najapi\n"
            "    reward 250 experience, 40 alignment, 55000 credits; 5 days\n"
            "    started 2026-12-12, last day 2026-12-17, 5 days left\n"
            "    warning: the recipient is not an active player: the next run terminates it\n"
            "  slot 12: Rescue: Port in sector 42 for #3 Käl: 300 fighters\n"
            "    reward 250 experience, 40 alignment, 55000 credits; 5 days\n"
            "    started 2026-12-02, last day 2026-12-07, time is up: the next run fails it\n"
            "\n"
            "Subspace messages (the last 5)\n"
            "  2026-12-12 02:30:15 PM  to #3 Käl: Thank you for destroying Zed!\n"
            "  2026-12-12 02:30:15 PM  to #3 Käl: For completing this mission, you receive\n"
            "    250 experience points,\n"
            "  2026-12-12 02:30:15 PM  to #3 Käl: and your alignment went up by 40.\n"
            "  2026-12-12 02:30:15 PM  to #3 Käl: You receive 55000 credits as a reward!\n"
            "  2026-12-12 02:30:15 PM  to #2 Zyra: There is a Ferrengi Dreadnought piloted\n"
            "    by Vuji Faevvus now\n"
            "\n"
            "Announcements (the last 3 lines)\n"
            "  The Federation welcomes you.\n"
            "  The Federation sent this universal subspace message on 2026-12-12 :\n"
            "  Zyra DESTROYED Ping•!\n"
            "\n"
            "Missions lately completed or ended (the last 1)\n"
            "  2026-12-12 02:30:15 PM  paid #3 Käl: Thank you for destroying Zed!\n"
            "    250 experience, 40 alignment, 55000 credits\n"
            "\n"
            "Hall of fame on 2026-12-12\n"
            "  Most missions completed\n"
            "    1. Käl (#3)  2 missions, 110000 credits\n"
            "  Most credits won from missions\n"
            "    1. Käl (#3)  110000 credits from 2 missions\n"
            "  Largest single rewards\n"
            "    1. 2026-12-11  Käl (#3)  55000 credits for Fighters in sector 42\n"
            "    2. 2026-12-12  Käl (#3)  55000 credits for Ferrengi Zed\n"
            "  Latest winners\n"
            "    2026-12-12  Käl (#3)  55000 credits for Ferrengi Zed\n"
            "    2026-12-11  Käl (#3)  55000 credits for Fighters in sector 42\n"
            "\n"
            "Players (2 active)\n"
            "   # name                                      experience alignment     credits\n"
            "   2 Zyra                                             200       -20        3000\n"
            "   3 Käl                                              300       -30        4500\n");
  // Without --players, no players; with fewer lines asked, the last ones.
  ShowOptions options;
  options.messages = 1;
  options.announcements = 1;
  const std::string text = RenderText(Build(options), {}, false);
  EXPECT_EQ(text.find("Players"), std::string::npos) << text;
  EXPECT_NE(text.find("Subspace messages (the last 1)\n  2026-12-12 02:30:15 PM  to #2 Zyra:"),
            std::string::npos) << text;
  EXPECT_NE(text.find("(the last line)\n  Zyra DESTROYED"), std::string::npos) << text;
}

TEST_F(ShowTest, OnATerminalTheColourCodesBecomeColours) {
  MakeGame();
  // Each colour code becomes an ANSI sequence chosen by the letter after "~": E gives 14, C gives
  // 12 and 5 gives 5. Lines end with a reset, and no "~" is left anywhere.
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
  // In code page 437 mode, names keep their raw byte 0x84 instead of UTF-8. The control byte from
  // the announcement file becomes 0xFE. The loop checks that every byte is printable or a newline.
  const std::string text = RenderText(Build(), {.cp437 = true}, true);
  EXPECT_NE(text.find("to #3 K\x84l: "), std::string::npos);
  EXPECT_NE(text.find("Ping\xFE!"), std::string::npos);  // the bell byte from the file
  for (char c : text) EXPECT_TRUE(static_cast<uint8_t>(c) >= 0x20 || c == '\n') << int(c);

  // The bulletin also writes code page 437 bytes: its rule is 60 bytes of 0xCD, and no UTF-8
  // sequence appears.
  const std::string bulletin = RenderBulletin(Build());
  EXPECT_NE(bulletin.find(std::string(60, '\xCD') + "\x1b[0m\r\n"), std::string::npos);
  EXPECT_EQ(bulletin.find("\xE2\x95\x90"), std::string::npos);  // no UTF-8 "═"
}

TEST_F(ShowTest, TheBulletinNamesNoPersonalRecipient) {
  MakeGame();
  const std::string bulletin = RenderBulletin(Build());
  auto has = [&](const std::string& text) { return bulletin.find(text) != std::string::npos; };
  // The public Fighters mission is named by its sector. Because nobody can be paid for it, its
  // reward shows as "no reward" and never as the 55000 credits stored in its record.
  EXPECT_TRUE(has("Fighters: " + AnsiColorSequence(kYellow, true) + "sector 42")) << bulletin;
  // Nobody can be paid for clearing the public Fighters mission's sector.
  EXPECT_TRUE(has("no reward, no time limit")) << bulletin;
  EXPECT_FALSE(has("55000 credits, no time limit")) << bulletin;
  // The three personal missions, slots 2, 9 and 12, are only counted. That is why neither Zyra nor
  // her target Vuji appears, even though an announcement line names Zyra.
  EXPECT_TRUE(has("and 3 personal missions under way")) << bulletin;
  EXPECT_FALSE(has("Zyra")) << bulletin;  // a recipient and a destroyer, nowhere paid
  EXPECT_FALSE(has("Vuji")) << bulletin;
  // The completion: who was paid and what.
  EXPECT_TRUE(has("K\x84l")) << bulletin;
  EXPECT_TRUE(has("Thank you for destroying Zed!")) << bulletin;
  EXPECT_TRUE(has("paid 250 experience, 40 alignment, 55000 credits")) << bulletin;
  // The hall of fame under its dated heading: the winners only.
  EXPECT_TRUE(has("  Hall of fame on 2026-12-12\x1b[0m\r\n")) << bulletin;
  // The winner's name is printed in bright yellow, built as a reset, bold and colour 33, and it is
  // written in code page 437 bytes.
  EXPECT_TRUE(has("1. \x1b[0m\x1b[1m\x1b[33mK\x84l (#3)")) << bulletin;
}

TEST_F(ShowTest, MissingAndShortFilesAreNotedAndLeftAlone) {
  // With an empty directory, each of the five files gets its own note, in this order. The report
  // still renders, with "none" under the missions.
  const Report empty = Build();
  EXPECT_EQ(empty.notes,
            (std::vector<std::string>{"TWDATA.DAT is missing.", "MISSIONS.DAT is missing.",
                                      "TWSMF.DAT is missing.", "TWOPENG.DAT is missing.",
                                      "MISSIONS.HST is missing: no run has recorded a mission "
                                      "yet."}));
  // Building the report created no file.
  EXPECT_TRUE(dir.Names().empty());
  EXPECT_NE(RenderText(empty, {}, true).find("Missions (0 active)\n  none\n"), std::string::npos);

  // Names in mixed case are found all the same, and the notes still use the upper-case names. The
  // empty announcement file adds no note.
  dir.Write("TWData.Dat", Bytes(1000, 0));
  dir.Write("Missions.Dat", Bytes(100, 1));
  // Here 186 bytes make one whole message, since messages.size() is 1 below. The 10 bytes left
  // over are the partial message the note names.
  dir.Write("TWSMF.Dat", Bytes(186 + 10, 0));
  dir.Write("TWOpenG.Dat", std::string(""));
  // The history line is cut inside its time, so it cannot be read and is counted as skipped.
  dir.Write("MISSIONS.HST", std::string(kHistoryHeader) + "\r\n2026-12-12 04:1");
  const Report shorts = Build();
  EXPECT_EQ(shorts.notes,
            (std::vector<std::string>{
                "TWDATA.DAT is 1000 bytes long, shorter than the game's fields: what is missing "
                "reads as 0.",
                "MISSIONS.DAT is 100 bytes long, not 3060: the next run makes it anew, without "
                "missions.",
                "TWSMF.DAT ends in a part of a message, 10 bytes, not shown.",
                "MISSIONS.HST has 1 line that could not be read; it was skipped."}));
  // No parameters come from a mission file of the wrong size.
  EXPECT_FALSE(shorts.parameters);
  EXPECT_EQ(shorts.messages.size(), 1u);
  // The directory keeps exactly the same names, and the mission and message files keep the same
  // bytes. Even files the next run would rebuild are left untouched.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"MISSIONS.HST", "Missions.Dat", "TWData.Dat",
                                                   "TWOpenG.Dat", "TWSMF.Dat"}));
  EXPECT_EQ(dir.Read("Missions.Dat"), Bytes(100, 1));
  EXPECT_EQ(dir.Read("TWSMF.Dat").size(), 196u);
}

TEST_F(ShowTest, APlayerFilter) {
  MakeGame();
  {
    auto twdata = files->OpenOrCreate(kTwDataFileName);
    // Player 4 is added with a name that contains "Zyra". This lets the cases check that a
    // whole-name match beats a substring match, and it gives the ambiguous "yr" two candidates.
    twdata->Write(PlayerOffset(4), WriteCountedString("Captain Zyra", player_field::kNameCapacity));
    const uint8_t active[] = {kActivePlayerStatus};
    twdata->Write(PlayerOffset(4) + player_field::kStatus, active);
  }
  // Player 4 needs a message of its own, because every case asserts a non-empty message list.
  Send("~EThe captain's own line", 4, 1);
  const struct {
    const char* player;
    int number;
  } cases[] = {
      {"3", 3},
      {"k\xC3\xA4L", 3},          // a whole name, in other letter case
      {"\xC3\xA4", 3},            // a part of one, an accented letter
      {"\xC3\x84", 3},            // and its capital
      {"zyra", 2},                // a whole name wins over one that holds it
      {"CAPTAIN", 4},
      {"ain z", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.player);
    ShowOptions options;
    options.player = c.player;
    const Report report = Build(options);
    EXPECT_EQ(report.playerFilter, c.number);
    ASSERT_FALSE(report.messages.empty());
    // Every kept message goes to the chosen player, not just one of them.
    for (const MessageEntry& m : report.messages) EXPECT_EQ(m.recipient, c.number);
  }
  // With the filter, the heading adds "to #3" and counts Käl's 4 messages.
  EXPECT_NE(RenderText(Build({.player = "3"}), {}, false).find("Subspace messages (the last 4 to #3)"),
            std::string::npos);

  const struct {
    const char* player;
    const char* message;
  } errors[] = {
      {"nobody", "--player: no active player's name holds \"nobody\""},
      {"Old", "--player: no active player's name holds \"Old\""},  // not active
      {"7", "--player: 7 is no active player's number"},
      {"99", "--player: 99 is no active player's number"},
      {"151", "--player: 151 is no active player's number"},
      {"0", "--player: 0 is no active player's number"},
      {"99999999999", "--player: 99999999999 is no active player's number"},
      {"yr", "--player: \"yr\" fits 2 players; give one's number:\n  #2 Zyra\n  #4 Captain Zyra"},
      {"", "--player: \"\" fits 3 players; give one's number:\n  #2 Zyra\n  #3 K\xC3\xA4l\n"
           "  #4 Captain Zyra"},
  };
  for (const auto& c : errors) {
    SCOPED_TRACE(c.player);
    ShowOptions options;
    options.player = c.player;
    // Every case must throw an Error of kind kInvalid with exactly this text. ADD_FAILURE marks a
    // case that returns normally.
    try {
      Build(options);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kInvalid);
      EXPECT_EQ(std::string(e.what()), c.message);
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
      {Mission(3, kPort, 2, SectorTarget(43), 5, kToday),
       "no fighters left: the next run counts it completed"},
      {Mission(1, kFighters, 0, SectorTarget(42), 5, kToday),
       "for everyone, but nobody can be paid when it is completed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.warning);
    MakeMissions({{1, c.record}});
    std::string text = RenderText(Build(), {}, false);
    // Joins wrapped warnings back into one line. A newline and six spaces, 7 characters, start
    // each continuation; replacing them with one space lets the whole warning be found at once.
    for (size_t at; (at = text.find("\n      ")) != std::string::npos;) text.replace(at, 7, " ");
    EXPECT_NE(text.find("\n    warning: " + std::string(c.warning) + "\n"), std::string::npos)
        << text;
  }
}

TEST_F(ShowTest, JsonParsedBack) {
  MakeGame();
  // The JSON must parse. The checks then read back the same values the plain text shows.
  const nlohmann::json json = nlohmann::json::parse(ReportJson(Build()));
  EXPECT_EQ(json["today"], "2026-12-12");
  EXPECT_EQ(json["parameters"]["creationPercentage"], 25);
  ASSERT_EQ(json["missions"].size(), 4u);
  const auto& first = json["missions"][0];
  EXPECT_EQ(first["slot"], 2);
  EXPECT_EQ(first["kind"], "Ferrengi");
  EXPECT_EQ(first["recipientName"], "Zyra");
  EXPECT_EQ(first["target"], "Vuji Faevvus");
  // A name target has a null sector, while a sector target gives its number and puts the fighter
  // count in "target".
  EXPECT_TRUE(first["sector"].is_null());
  EXPECT_EQ(json["missions"][3]["sector"], 42);
  EXPECT_EQ(json["missions"][3]["target"], "300 fighters");
  EXPECT_EQ(first["startDate"], "2026-12-10");
  EXPECT_EQ(first["daysLeft"], 3);
  EXPECT_TRUE(first["warning"].is_null());
  // Slot 5 never expires, so daysLeft is null. Being public, it has no recipient name and sets
  // paysNobody.
  EXPECT_TRUE(json["missions"][1]["daysLeft"].is_null());  // never expires
  EXPECT_TRUE(json["missions"][1]["recipientName"].is_null());
  EXPECT_EQ(json["missions"][1]["paysNobody"], true);
  EXPECT_EQ(json["missions"][0]["paysNobody"], false);
  EXPECT_EQ(json["missions"][2]["warning"],
            "the recipient is not an active player: the next run terminates it");
  EXPECT_EQ(json["missions"][3]["recipientName"], "Käl");
  EXPECT_EQ(json["missions"][3]["expired"], true);
  // "text" has its colour codes removed and "coded" keeps the raw line. For the announcement,
  // "coded" also shows the control byte as a character, where "text" has the converted date.
  EXPECT_EQ(json["messages"][0]["text"], "Thank you for destroying Zed!");
  EXPECT_EQ(json["messages"][0]["coded"], "~EThank you for destroying Zed!");
  EXPECT_EQ(json["announcements"][1]["text"],
            "The Federation sent this universal subspace message on 2026-12-12 :");
  EXPECT_EQ(json["announcements"][1]["coded"],
            "~CThe Federation ~5sent this universal subspace message on ~2◘12/12/38~5 :");
  EXPECT_EQ(json["announcements"][2]["text"], "Zyra DESTROYED Ping•!");
  EXPECT_EQ(json["players"][1]["credits"], 4500);
  // The game's credits are a real number holding whole ones: integers.
  EXPECT_TRUE(json["players"][1]["credits"].is_number_integer());
  EXPECT_EQ(json["messages"][0]["calendarDate"], "2026-12-12");
  // "date" is the message's game-format date; "calendarDate" is the same day on the calendar.
  EXPECT_EQ(json["messages"][0]["date"], "12/12/38");
  EXPECT_EQ(json["completions"][0]["recipient"], 3);
  EXPECT_EQ(json["completions"][0]["credits"], 55000);
  const auto& fame = json["hallOfFame"];
  // "since" is null here.
  EXPECT_TRUE(fame["since"].is_null());
  EXPECT_EQ(fame["mostCompleted"], nlohmann::json::parse(
                                       R"([{"player": 3, "name": "Käl", "completed": 2,
                                            "credits": 110000}])"));
  // latestWinners[0] is the newest history line, the one with pilot Zed, and it keeps that line's
  // own 100 experience and its detail text.
  EXPECT_EQ(fame["latestWinners"][0]["pilot"], "Zed");
  EXPECT_EQ(fame["latestWinners"][0]["experience"], 100);
  EXPECT_EQ(fame["latestWinners"][0]["detail"], "limit reached");
  EXPECT_TRUE(fame["latestWinners"][0]["sector"].is_null());
  EXPECT_EQ(fame["largestRewards"].size(), 2u);
}

// The game may shorten TWSMF.DAT while it is read: what can no longer be read
// is a note, never a message made of whatever the memory held.
TEST_F(ShowTest, MessagesCutShortWhileReadAreANote) {
  MakeGame();
  // Wraps the real file system and cuts only the message file, whose name is compared ignoring
  // case. Every other file reads normally.
  class Shrinking : public testing::ForwardingFileSystem {
   public:
    using ForwardingFileSystem::ForwardingFileSystem;
    std::unique_ptr<File> OpenForReading(std::string_view name) override {
      class Cut : public testing::ForwardingFile {
       public:
        using ForwardingFile::ForwardingFile;
        size_t Read(uint64_t offset, std::span<uint8_t> out) override {
          // The file ends within its second message.
          const uint64_t end = message_field::kSize + 20;
          if (offset >= end) return 0;
          return base().Read(offset, out.first(std::min<uint64_t>(out.size(), end - offset)));
        }
      };
      std::unique_ptr<File> file = ForwardingFileSystem::OpenForReading(name);
      if (!SameNameIgnoringCase(name, kMessagesFileName)) return file;
      return std::make_unique<Cut>(std::move(file));
    }
  };
  Shrinking shrinking(*files);
  const Report report = BuildReport(shrinking, clock, {});
  // Only the first message is whole. The cut one is dropped with a note rather than shown with
  // bytes that were never read.
  ASSERT_EQ(report.messages.size(), 1u);
  EXPECT_EQ(report.messages[0].text, "~EThank you for destroying Zed!");
  EXPECT_EQ(report.notes, (std::vector<std::string>{
                              "TWSMF.DAT became shorter while it was read: 1 messages read, the "
                              "rest not shown."}));
}

// Each line as a terminal shows it: escape sequences left out, each UTF-8
// character one column, each byte one in code page 437.
std::vector<std::string> ShownLines(const std::string& out, bool cp437) {
  // Only lines ended by '\n' are returned. Text after the last newline is not counted.
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < out.size(); ++i) {
    // Skips an escape sequence up to its final 'm', so colours take no columns.
    if (out[i] == '\x1b') {
      i = out.find('m', i);
      continue;
    }
    if (out[i] == '\r') continue;
    if (out[i] == '\n') {
      lines.push_back(line);
      line.clear();
      continue;
    }
    // In UTF-8 the continuation bytes (10xxxxxx) are not counted, so each character counts once.
    // In code page 437 each byte is one column.
    if (cp437 || (static_cast<uint8_t>(out[i]) & 0xC0) != 0x80) line += out[i];
  }
  return lines;
}

// Long names, long messages and announcements, long words: every line fits
// in 80 columns (79, so that no terminal wraps one by itself), and no word
// shorter than a line is split.
TEST_F(ShowTest, EveryLineFitsAndNoWordIsSplit) {
  // A 41-letter name, and at 479 to 481 the lowest credits, experience and alignment, give the
  // widest name and number columns.
  const std::string longest_name(41, 'N');
  {
    MakeGame();
    auto twdata = files->OpenOrCreate(kTwDataFileName);
    twdata->Write(PlayerOffset(5), WriteCountedString(longest_name, player_field::kNameCapacity));
    const uint8_t active[] = {kActivePlayerStatus};
    twdata->Write(PlayerOffset(5) + player_field::kStatus, active);
    WritePlayerCredits(*twdata, 5, EncodeReal48(-2147483648.0));
    WritePlayerExperience(*twdata, 5, -32768);
    WritePlayerAlignment(*twdata, 5, -32768);
  }
  // Mission in slot 50 with a 25-letter target and 31 days, so the mission lines are as long as
  // possible.
  MakeMissions({{50, Mission(1, kFerrengi, 5, NameTarget(std::string(25, 'P')), 31, kToday)}});
  std::vector<std::string> words;
  std::string message = "~E";
  // Builds a message of at least 140 characters from distinct words. Every third word carries a
  // "-2026-12-12" suffix, so some words are long, and every fourth is followed by a colour code,
  // so codes sit between words.
  for (int i = 0; message.size() < 140; ++i) {
    words.push_back("word" + std::to_string(i * 7919) + (i % 3 == 0 ? "-2026-12-12" : ""));
    message += words.back() + (i % 4 == 0 ? " ~5" : " ");
  }
  Send(message, 5, 1);
  // A 100-letter word cannot fit on any line, so it alone may be split.
  const std::string long_word(100, 'W');  // longer than a line: split
  Send("~E" + long_word, 5, 0);
  // The announcement repeats the message without colour codes and adds the long word, so
  // announcement lines wrap too.
  dir.Write("TWOPENG.DAT", StripColorCodes(message) + long_word + "\r\n");
  const std::string pilot(25, 'P');
  // A history line with the extreme rewards and the long names stresses the hall of fame columns.
  WriteHistory({"2026-12-12 04:10:00,50,completed,Ferrengi,," + pilot + ",5," + longest_name +
                ",5," + longest_name + ",-32768,-32768,-2147483648,255,-32768,-32768,-2147483648,"});

  const Report report = Build();
  struct Output {
    const char* name;
    std::string text;
    bool cp437;
  } outputs[] = {
      {"plain", RenderText(report, {}, true), false},
      {"colours", RenderText(report, {.colors = true}, true), false},
      {"code page 437", RenderText(report, {.colors = true, .cp437 = true}, true), true},
      {"bulletin", RenderBulletin(report), true},
  };
  for (const Output& o : outputs) {
    SCOPED_TRACE(o.name);
    for (const std::string& line : ShownLines(o.text, o.cp437)) {
      EXPECT_LE(line.size(), 79u) << line;
    }
  }
  const std::string& plain = outputs[0].text;
  // Every word is found whole in the plain text, so none of them was split at a wrap.
  for (const std::string& word : words) EXPECT_NE(plain.find(word), std::string::npos) << word;
  // Right-aligned columns: even the widest values keep the name and the numbers on one row.
  EXPECT_NE(plain.find(longest_name + "     -32768    -32768 -2147483648\n"), std::string::npos)
      << plain;
}

// A BBS terminal knows the classic colours only: bright ones by bold.
TEST_F(ShowTest, TheBulletinAndCodePage437AreClassicAnsi) {
  MakeGame();
  const Report report = Build();
  const std::string bulletin = RenderBulletin(report);
  // NonClassicAnsi returns every sequence outside the classic set, so an empty list means none was
  // used. The next check shows bright cyan written as bold plus 36.
  EXPECT_EQ(testing::NonClassicAnsi(bulletin), std::vector<std::string>{});
  EXPECT_NE(bulletin.find("\x1b[0m\x1b[1m\x1b[36m  Fighters: \x1b[0m\x1b[1m\x1b[33msector 42"),
            std::string::npos) << bulletin;
  EXPECT_EQ(testing::NonClassicAnsi(RenderText(report, {.colors = true, .cp437 = true}, true)),
            std::vector<std::string>{});
}

// The plain twin, for callers without ANSI: the ANSI file's lines without an
// escape sequence and the game's colour codes, and nothing a terminal could
// take for a control: a pilot named with control bytes shows them as 0xFE.
TEST_F(ShowTest, ThePlainBulletinIsTheAnsiOneWithoutEscapes) {
  MakeGame();
  // A target name with control bytes and a literal "~2". The plain bulletin shows each control
  // byte as 0xFE and keeps "~2" as text rather than treating it as a colour code.
  MakeMissions({{3, Mission(1, kFerrengi, 0, NameTarget("Vo\x01id\x7f~2Ka"), 5, kToday)}});
  const Report report = Build();
  const std::string plain = RenderPlainBulletin(report);
  EXPECT_NE(plain.find("  Ferrengi: destroy Vo\xFEid\xFE~2Ka\r\n"), std::string::npos) << plain;
  EXPECT_NE(plain.find("    Thank you for destroying Zed!\r\n"), std::string::npos) << plain;
  // Each byte must be part of a CR LF pair or be printable and not DEL, so a lone CR or LF fails.
  for (size_t i = 0; i < plain.size(); ++i) {
    const auto byte = static_cast<uint8_t>(plain[i]);
    const bool line_end = (byte == '\r' && i + 1 < plain.size() && plain[i + 1] == '\n') ||
                          (byte == '\n' && i > 0 && plain[i - 1] == '\r');
    EXPECT_TRUE(line_end || (byte >= 0x20 && byte != 0x7F)) << "byte " << int(byte) << " at " << i;
  }
  // Removing every ESC [ digits and semicolons m sequence from the ANSI bulletin must leave
  // exactly the plain one.
  static const std::regex escape("\x1b\\[[0-9;]*m");
  EXPECT_EQ(std::regex_replace(RenderBulletin(report), escape, ""), plain);
}

// When a public Ferrengi or Alien mission completes, the destroyer gets the
// thank-you and the reward lines a personal mission's recipient gets: the
// bulletin and the report name the winner.
TEST_F(ShowTest, ThePaidDestroyerOfAPublicMissionIsNamed) {
  MakeGame();
  // Zyra gets the thank-you and reward lines for the Axia Najapi mission. These reward lines use
  // numbers unlike the earlier ones, so the checks prove they are parsed from these very lines.
  Send("~EThank you for destroying Axia Najapi!", 2, 1);
  Send("~5For completing this mission, you receive~2 101~5 experience points,", 2, 0);
  Send("~5and your alignment went up by~2 351~5.", 2, 0);
  Send("~5You receive~2 352220~5 credits as a reward!", 2, 0);
  const Report report = Build();
  // The list now holds Käl's earlier completion and this one, newest last.
  ASSERT_EQ(report.completions.size(), 2u);
  const CompletionEntry& c = report.completions.back();
  EXPECT_EQ(c.recipient, 2);
  EXPECT_EQ(c.recipientName, "Zyra");
  EXPECT_EQ(c.what, "~EThank you for destroying Axia Najapi!");
  EXPECT_EQ(std::tuple(c.experience, c.alignment, c.credits), std::tuple(101, 351, 352220));
  // StripColorCodes removes the game's "~" codes but leaves the ANSI sequences, which the expected
  // text still contains.
  const std::string bulletin = StripColorCodes(RenderBulletin(report));
  EXPECT_NE(bulletin.find("2026-12-12  \x1b[0m\x1b[1m\x1b[33mZyra\x1b[0m\r\n"
                          "\x1b[0m\x1b[1m\x1b[33m    Thank you for destroying Axia Najapi!"),
            std::string::npos) << bulletin;
  EXPECT_NE(bulletin.find("paid 101 experience, 351 alignment, 352220 credits"), std::string::npos);
  const std::string text = RenderText(report, {}, false);
  EXPECT_NE(text.find("  2026-12-12 02:30:15 PM  paid #2 Zyra: Thank you for destroying Axia "
                      "Najapi!\n    101 experience, 351 alignment, 352220 credits\n"),
            std::string::npos) << text;
}

// A personal mission whose pilot another destroyed first ends unpaid: the
// report lists it so, the bulletin of completions leaves it out.
TEST_F(ShowTest, AMissionEndedByAnothersKillIsListedUnpaid) {
  MakeGame();
  // One line names Käl as the destroyer and the other names none. The report shows the second as
  // "someone else".
  Send(DestroyedFirstLine("K\x84l", "Vuji Faevvus"), 2, 1);
  Send(DestroyedFirstLine("", "Axia Najapi"), 3, 1);
  const Report report = Build();
  const std::string text = RenderText(report, {}, false);
  // Ended missions come after the paid one in message order. They show "nothing paid, nothing
  // lost", and their long first line wraps as usual.
  EXPECT_NE(text.find("Missions lately completed or ended (the last 3)\n"
                      "  2026-12-12 02:30:15 PM  paid #3 Käl: Thank you for destroying Zed!\n"
                      "    250 experience, 40 alignment, 55000 credits\n"
                      "  2026-12-12 02:30:15 PM  ended for #2 Zyra: Vuji Faevvus destroyed by Käl\n"
                      "    nothing paid, nothing lost\n"
                      "  2026-12-12 02:30:15 PM  ended for #3 Käl: Axia Najapi destroyed by someone\n"
                      "    else\n"
                      "    nothing paid, nothing lost\n"),
            std::string::npos)
      << text;
  // The bulletin lists paid completions only, so neither pilot's name appears.
  const std::string bulletin = RenderBulletin(report);
  EXPECT_EQ(bulletin.find("Vuji"), std::string::npos) << bulletin;
  EXPECT_EQ(bulletin.find("Axia"), std::string::npos) << bulletin;
  const nlohmann::json json = nlohmann::json::parse(ReportJson(report));
  EXPECT_EQ(json["completions"][0]["ended"], false);
  EXPECT_EQ(json["completions"][1]["ended"], true);
  EXPECT_EQ(json["completions"][1]["destroyedBy"], "Käl");
  // An ended entry carries zero rewards, and destroyedBy is null when the line names no destroyer.
  EXPECT_EQ(json["completions"][1]["experience"], 0);
  EXPECT_TRUE(json["completions"][2]["destroyedBy"].is_null());
}

// What the report found of the completions before it read from the end of
// TWSMF.DAT: every message from the start, each reward line after the
// thank-you lines. The reading from the end must find the same.
std::vector<CompletionEntry> CompletionsReadFromTheStart(const std::vector<SubspaceMessage>& all,
                                                         size_t wanted) {
  // Reference model: a single pass from the first message. An experience line opens an entry.
  // Alignment and credit lines fill that entry while they go to its recipient. Any other line to
  // that recipient, or any line to someone else, closes it. For example, thank-you, 250, 40 and
  // 55000 lines to 3 make one entry {3, 250, 40, 55000}; a line to 2 after the 250 leaves
  // alignment and credits at 0.
  std::vector<CompletionEntry> found;
  std::map<int, std::string> thanks;  // the last thank-you line to each recipient
  std::string last_thanks;            // and to anyone
  std::optional<size_t> open;         // the completion whose reward lines follow
  // Returns the number after the prefix, or nullopt if the text lacks the prefix. atoi skips the
  // leading space and stops at the following "~": " 250~5 experience" gives 250.
  const auto number = [](const std::string& text, std::string_view prefix) {
    return text.starts_with(prefix) ? std::optional<int>(std::atoi(text.c_str() + prefix.size()))
                                    : std::nullopt;
  };
  for (const SubspaceMessage& m : all) {
    const int r = m.recipient;
    // A thank-you line is remembered for its recipient and for anyone. It also runs through the
    // chain below, where it closes an open entry.
    if (m.text.starts_with("~EThank you for ")) thanks[r] = last_thanks = m.text;
    CompletionEntry ended;
    if (ReadDestroyedFirstLine(m.text, ended.destroyer, ended.pilot)) {
      ended.recipient = r;
      ended.what = m.text;
      ended.ended = true;
      found.push_back(ended);
      open.reset();
    } else if (auto experience = number(m.text, "~5For completing this mission, you receive~2")) {
      auto own = thanks.find(r);
      // Uses the recipient's own last thank-you if there is one, else the last one to anyone.
      // Erasing it stops a later reward line to the same recipient from reusing it.
      found.push_back({"", "", r, "", own != thanks.end() ? own->second : last_thanks,
                       *experience, 0, 0, false, "", ""});
      thanks.erase(r);
      open = found.size() - 1;
    } else if (open && found[*open].recipient == r) {
      if (auto alignment = number(m.text, "~5and your alignment went up by~2")) {
        found[*open].alignment = *alignment;
      } else if (auto credits = number(m.text, "~5You receive~2")) {
        found[*open].credits = *credits;
      } else {
        open.reset();
      }
    } else {
      open.reset();
    }
  }
  // Keeps only the last `wanted` entries, as the report keeps its latest completions.
  if (found.size() > wanted) found.erase(found.begin(), found.end() - static_cast<long>(wanted));
  return found;
}

// Reward lines of runs, shuffled with the game's own lines to the same
// players: thank-you lines, reward lines, the end of a mission another won,
// others, to players 0 (everyone), 2 and 3, in every order.
TEST_F(ShowTest, CompletionsReadFromTheEndAreThoseOfTheWholeFile) {
  MakeTwData();
  // A fixed-seed linear congruential generator, so the 150 sequences are the same on every run.
  // draw(n) gives 0 to n-1 from the generator's higher bits.
  uint32_t state = 12345;
  const auto draw = [&state](uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % n;
  };
  for (int sequence = 0; sequence < 150; ++sequence) {
    SCOPED_TRACE(sequence);
    // Each sequence starts from an empty message file.
    dir.Remove(kMessagesFileName);
    std::vector<SubspaceMessage> all;
    // Between 1 and 40 messages, each to 0, 2 or 3. Each message's text is picked from six kinds,
    // and its number is i + 1, so every line's values are distinct.
    for (int i = 0, length = 1 + static_cast<int>(draw(40)); i < length; ++i) {
      const auto to = static_cast<int16_t>(std::array{0, 2, 3}[draw(3)]);
      const std::string value = std::to_string(i + 1);
      const std::string texts[] = {
          "~EThank you for destroying Pilot " + value + "!",
          "~5For completing this mission, you receive~2 " + value + "~5 experience points,",
          "~5and your alignment went up by~2 " + value + "~5.",
          "~5You receive~2 " + value + "~5 credits as a reward!",
          DestroyedFirstLine(draw(2) ? "Zyra" : "", "Pilot " + value),
          "~EThe game says " + value,
      };
      const std::string& text = texts[draw(6)];
      Send(text, to, 0);
      all.push_back({text, to, 0, "", ""});
    }
    // A count of 2 makes the end-first search stop early. A count of 10 usually needs the whole
    // sequence.
    for (const int wanted : {2, 10}) {
      ShowOptions options;
      options.completions = wanted;
      const std::vector<CompletionEntry> expected = CompletionsReadFromTheStart(all, wanted);
      const std::vector<CompletionEntry> found = Build(options).completions;
      ASSERT_EQ(found.size(), expected.size()) << "wanted " << wanted;
      for (size_t i = 0; i < found.size(); ++i) {
        // Compares every field the model fills, leaving out names that the model does not set.
        const auto fields = [](const CompletionEntry& c) {
          return std::tie(c.recipient, c.what, c.experience, c.alignment, c.credits, c.ended,
                          c.destroyer, c.pilot);
        };
        EXPECT_TRUE(fields(found[i]) == fields(expected[i])) << "wanted " << wanted << ", " << i;
      }
    }
  }
}

// The report reads TWSMF.DAT from its end in blocks, as far as what it shows
// needs: the last messages and completions, not the whole file; and never
// further back than kCompletionSearch messages for completions it lacks.
TEST_F(ShowTest, OnlyTheEndOfTheMessageFileIsRead) {
  MakeTwData();
  class Counting : public testing::ForwardingFileSystem {
   public:
    using ForwardingFileSystem::ForwardingFileSystem;
    std::unique_ptr<File> OpenForReading(std::string_view name) override {
      class Counted : public testing::ForwardingFile {
       public:
        // Adds every byte read from the message file into the shared counter, so the test can
        // compare what was read against its size.
        Counted(std::unique_ptr<File> base, uint64_t& read)
            : ForwardingFile(std::move(base)), read_(read) {}
        size_t Read(uint64_t offset, std::span<uint8_t> out) override {
          const size_t n = base().Read(offset, out);
          read_ += n;
          return n;
        }

       private:
        uint64_t& read_;
      };
      std::unique_ptr<File> file = ForwardingFileSystem::OpenForReading(name);
      if (!SameNameIgnoringCase(name, kMessagesFileName)) return file;
      return std::make_unique<Counted>(std::move(file), read);
    }
    uint64_t read = 0;
  };
  // Messages of no one's (blank records) before a completion and 30 lines.
  const uint64_t blank = kCompletionSearch + 1000;
  dir.Write(kMessagesFileName, Bytes(blank * message_field::kSize, 0));
  Send("~EThank you for destroying Zed!", 3, 1);
  Send("~5For completing this mission, you receive~2 250~5 experience points,", 3, 0);
  for (int i = 0; i < 30; ++i) Send("~EThe game says " + std::to_string(i), 2, 0);
  const struct {
    const char* name;
    int completions;
    uint64_t messages_read;
  } cases[] = {
      {"the one completion asked for", 1, 512},
      {"more completions than the file holds", 10, kCompletionSearch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Counting counting(*files);
    ShowOptions options;
    options.completions = c.completions;
    const Report report = BuildReport(counting, clock, options);
    EXPECT_EQ(counting.read, c.messages_read * message_field::kSize);
    // Of the 30 trailing lines, the default shows the last 20, ending with number 29, in both
    // cases.
    EXPECT_EQ(report.messages.size(), 20u);
    EXPECT_EQ(report.messages.back().text, "~EThe game says 29");
    ASSERT_EQ(report.completions.size(), 1u);
    // The completion is found with its thank-you line, even though no alignment or credit line
    // follows.
    EXPECT_EQ(report.completions[0].what, "~EThank you for destroying Zed!");
  }
}

// The files of --bulletin: the plain twin beside the ANSI file, and with
// several games one of each per game, named for the game's directory.
TEST(BulletinNames, TwinsAndGames) {
  const struct {
    const char* file;
    const char* twin;
    const char* game;  // the game directory as given
    const char* of_game;
  } cases[] = {
      {"news.ans", "news.asc", "/bbs/tw/TW1", "news-TW1.ans"},
      {"/sbbs/text/menu/MISSIONS.ANS", "/sbbs/text/menu/MISSIONS.ASC", "/bbs/tw/TW2/",
       "/sbbs/text/menu/MISSIONS-TW2.ANS"},
      {"news", "news.asc", "Game 2", "news-Game 2"},
      {"art.d/news", "art.d/news.asc", "TW1", "art.d/news-TW1"},
      {".hidden", ".hidden.asc", "C:\\EIS\\TWGS\\Game\\TW3", ".hidden-TW3"},
      {"news.msg", "news.asc", "TW1", "news-TW1.msg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(PlainTwinName(c.file), c.twin);
    EXPECT_EQ(GameBulletinName(c.file, LastNamePart(c.game)), c.of_game);
  }
  // A game path of "/" has no last part, and the name then comes out empty.
  EXPECT_EQ(GameBulletinName("news.ans", LastNamePart("/")), "");
}
}  // namespace
}  // namespace corvane
