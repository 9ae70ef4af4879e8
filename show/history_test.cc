// The mission history as corvane-show reads it: the hall of fame from a
// fixed history, and the listing newest first.
#include "show/history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "show/history_listing.h"
#include "testing/test_support.h"

namespace corvane {
namespace {

// A mission completed on 2026-11-`day` and paid to player `number` `name`.
std::string Won(int day, int number, const std::string& name, int credits) {
  const std::string n = std::to_string(number);
  const std::string c = std::to_string(credits);
  return "2026-11-" + std::string(day < 10 ? "0" : "") + std::to_string(day) +
         " 04:10:00,1,completed,Ferrengi,,Vuji Faevvus," + n + "," + name + "," + n + "," + name +
         ",250,40," + c + ",5,250,40," + c + ",";
}

void Write(testing::MemoryDir& dir, const std::vector<std::string>& lines) {
  dir.Write("Missions.Hst", testing::HistoryFile(lines));
}

// "Zyra#2 2 2500": a player of a list.
std::vector<std::string> Shown(const std::vector<FamePlayer>& players) {
  std::vector<std::string> shown;
  for (const FamePlayer& p : players) {
    shown.push_back(p.name + "#" + std::to_string(p.number) + " " + std::to_string(p.completed) +
                    " " + std::to_string(p.credits));
  }
  return shown;
}

// "11 Kel#3 2500": a reward of a list, by its day.
std::vector<std::string> Shown(const std::vector<HistoryRecord>& records) {
  std::vector<std::string> shown;
  for (const HistoryRecord& r : records) {
    shown.push_back(r.time.substr(8, 2) + " " + r.playerName + "#" + std::to_string(*r.player) +
                    " " + std::to_string(r.credits));
  }
  return shown;
}

// Player 3 changes his name, number 4 goes to a new player, ties of every
// kind, and lines that pay nobody or cannot be read.
const std::vector<std::string> kFixedHistory = {
    Won(1, 2, "Zyra", 1000),
    Won(2, 3, "Kel", 2500),
    Won(3, 2, "Zyra", 1500),
    "2026-11-04 04:10:00,2,failed,Fighters,60,,3,Kel,3,Kel,-125,0,0,5,250,40,55000,",
    Won(5, 4, "Old", 2500),
    Won(6, 3, "Kel the Bold", 2500),
    Won(7, 4, "Newbie", 9000),
    Won(8, 5, "Ann", 1000),
    Won(9, 5, "Ann", 1500),
    "2026-11-10 04:10:00,5,completed,Fighters,140,,0,,,,,,,5,250,40,55000,",
    "2026-11-11 04:10:00,4,ended,Ferrengi,,Vuji Faevvus,2,Zyra,,,,,,5,250,40,55000,\"destroyed by "
    "player 5 \"\"Ann\\\"\"\"",
    "2026-11-11 04:1",
    "2026-11-12 04:10:00,6,created,Fighters,134,,3,Kel the Bold,,,,,,6,101,51,352220,",
};

TEST(HallOfFame, FromAFixedHistory) {
  testing::MemoryDir dir;
  Write(dir, kFixedHistory);
  const struct {
    const char* since;
    std::vector<std::string> mostCompleted, mostCredits, largest, latest;
  } cases[] = {
      {"",
       // Two missions: equal credits, Zyra got there first. One: by credits,
       // then who got there first.
       {"Zyra#2 2 2500", "Ann#5 2 2500", "Newbie#4 1 9000", "Kel#3 1 2500", "Old#4 1 2500"},
       // 2500 credits: two missions before one, then who got there first.
       {"Newbie#4 1 9000", "Zyra#2 2 2500", "Ann#5 2 2500", "Kel#3 1 2500", "Old#4 1 2500"},
       // Equal rewards: the earlier first.
       {"07 Newbie#4 9000", "02 Kel#3 2500", "05 Old#4 2500", "06 Kel the Bold#3 2500",
        "03 Zyra#2 1500"},
       {"09 Ann#5 1500", "08 Ann#5 1000", "07 Newbie#4 9000", "06 Kel the Bold#3 2500",
        "05 Old#4 2500"}},
      {"2026-11-06",
       {"Ann#5 2 2500", "Newbie#4 1 9000", "Kel the Bold#3 1 2500"},
       {"Newbie#4 1 9000", "Ann#5 2 2500", "Kel the Bold#3 1 2500"},
       {"07 Newbie#4 9000", "06 Kel the Bold#3 2500", "09 Ann#5 1500", "08 Ann#5 1000"},
       {"09 Ann#5 1500", "08 Ann#5 1000", "07 Newbie#4 9000", "06 Kel the Bold#3 2500"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.since);
    std::vector<std::string> notes;
    const HallOfFame fame = BuildHallOfFame(dir.files(), c.since, notes);
    EXPECT_EQ(Shown(fame.mostCompleted), c.mostCompleted);
    EXPECT_EQ(Shown(fame.mostCredits), c.mostCredits);
    EXPECT_EQ(Shown(fame.largestRewards), c.largest);
    EXPECT_EQ(Shown(fame.latestWinners), c.latest);
    EXPECT_EQ(notes, std::vector<std::string>{
                         "MISSIONS.HST has 1 line that could not be read; it was skipped."});
  }
}

// More winners than it keeps: those who won last are counted, and a note
// says so.
TEST(HallOfFame, CountsAtMostSoManyPlayers) {
  testing::MemoryDir dir;
  std::vector<std::string> lines = {Won(1, 9, "Earliest", 9000)};
  for (size_t i = 0; i < kMostFamePlayers; ++i) {
    lines.push_back(Won(2, 10, "P" + std::to_string(i), 100));
  }
  Write(dir, lines);
  std::vector<std::string> notes;
  const HallOfFame fame = BuildHallOfFame(dir.files(), "", notes);
  EXPECT_EQ(notes, std::vector<std::string>{"MISSIONS.HST names more than 1000 winners: the hall "
                                            "of fame counts the 1000 who won last."});
  // The earliest winner, with the most credits, is not counted; of the
  // equal others the first to win leads.
  EXPECT_EQ(fame.mostCredits.front().name, "P0");
  // The reward itself still stands.
  EXPECT_EQ(fame.largestRewards.front().playerName, "Earliest");
}

TEST(HistoryListing, NewestFirstAsTextAndAsJson) {
  testing::MemoryDir dir;
  Write(dir, kFixedHistory);
  std::string out;
  const auto list = [&](const HistoryFilter& filter, bool json) {
    out.clear();
    WriteHistoryListing(dir.files(), filter, json, {},
                        [&out](std::string_view piece) { out += piece; });
    return out;
  };
  EXPECT_EQ(list({.player = 3, .since = "2026-11-04"}, false),
            "Mission history, newest first, of #3, from 2026-11-04\n"
            "  2026-11-12 04:10:00  slot 6  created Fighters in sector 134 for #3 Kel the\n"
            "    Bold: 6 days, 101 experience, 51 alignment, 352220 credits\n"
            "  2026-11-06 04:10:00  slot 1  completed Ferrengi Vuji Faevvus for #3 Kel the\n"
            "    Bold: paid #3 Kel the Bold 250 experience, 40 alignment, 2500 credits\n"
            "  2026-11-04 04:10:00  slot 2  failed Fighters in sector 60 for #3 Kel: #3 Kel\n"
            "    lost 125 experience\n"
            "Note: MISSIONS.HST has 1 line that could not be read; it was skipped.\n");
  EXPECT_EQ(list({.player = 7}, false),
            "Mission history, newest first, of #7\n"
            "  none\n"
            "Note: MISSIONS.HST has 1 line that could not be read; it was skipped.\n");

  const nlohmann::json all = nlohmann::json::parse(list({}, true));
  ASSERT_EQ(all["history"].size(), kFixedHistory.size() - 1);
  EXPECT_EQ(all["history"][0]["event"], "created");
  EXPECT_EQ(all["history"][1]["detail"], "destroyed by player 5 \"Ann\\\"");
  EXPECT_EQ(all["history"][1]["player"], nullptr);
  EXPECT_EQ(all["history"].back()["playerName"], "Zyra");
  EXPECT_EQ(all["history"].back()["credits"], 1000);
  EXPECT_EQ(all["notes"].size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(list({.since = "2026-12-01"}, true)),
            nlohmann::json::parse(R"({"history": [], "notes": [
                "MISSIONS.HST has 1 line that could not be read; it was skipped."]})"));

  testing::MemoryDir empty;
  out.clear();
  WriteHistoryListing(empty.files(), {}, false, {}, [&out](std::string_view piece) { out += piece; });
  EXPECT_EQ(out, "Mission history, newest first\n  none\n"
                 "Note: MISSIONS.HST is missing: no run has recorded a mission yet.\n");
  EXPECT_TRUE(empty.Names().empty());
}

}  // namespace
}  // namespace corvane
