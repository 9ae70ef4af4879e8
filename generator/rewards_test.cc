// Rewards, penalties and the clearing of a target, called on the
// record of an open run over a game directory whose files hold a pattern, so
// that a write to any byte but the intended ones shows.
#include "generator/rewards.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "common/host_files.h"
#include "common/real48.h"
#include "testing/game_fixture.h"

namespace corvane {
namespace {

using testing::Bytes;
using testing::Message;

// Port entries sit 126 bytes apart (197302 for sector 12, 197428 for sector 13), so sector 255's
// entry starts at 197302 + 243 × 126 = 227920. A size of 230000 keeps that entry inside the file,
// and the pattern fills everything around it.
constexpr size_t kTwDataSize = 230000;  // past the port table entry of sector 255

// A line as the fixed clock stamps it.
Message Sent(const std::string& text, int to, int flag) {
  // The time and date must be what the fixture's fixed clock gives, because the tests compare
  // whole Message values with what Messages() returns.
  return {text, to, flag, "02:30:15 PM", "12/12/38"};
}

// Every mission here comes from the same five-day builder, and only type, subtype, recipient and
// target vary. Its default reward is 250 experience, 40 alignment and 55000 credits, as the
// expected standings show, unless a test overwrites the reward fields.
MissionRecord Mission(uint8_t type, uint8_t subtype, uint8_t recipient, const Target& target) {
  return testing::FiveDayMission(type, subtype, recipient, target, 13000);
}

// The pilot named in the DESTROYED lines of the announcement cases, so that FindDestroyer can
// match them against this target.
const Target kPilot = NameTarget("Vuji Faevvus");

// A half-open byte range [from, from + size) in one named game file.
struct Region {
  std::string file;
  uint64_t from;  // a file offset
  size_t size;
};

// A case runs FillGame, then its SetPlayer and SetStanding calls, then Snapshot, Start, the call
// under test and ExpectOnlyChanged. Snapshot must come after the setup so that the setup's writes
// count as the state before the call.
class RewardsTest : public testing::GameFixture {
 protected:
  // Fills the three game files with the pattern; no player is active.
  void FillGame() {
    // FillWithPattern's bytes get the status field of players 1 to 150 set to 0 and are written
    // back, so no pattern byte makes a player look active. The other two files keep the pattern.
    twdata_ = FillWithPattern("TWData.Dat", kTwDataSize);
    for (int p = 1; p <= 150; ++p) twdata_[PlayerOffset(p) + player_field::kStatus] = 0;
    dir.Write("TWData.Dat", twdata_);
    ferrengi_ = FillWithPattern("Ferrengi.Dat", 3000);
    aliens_ = FillWithPattern("Aliens.Dat", 4000);
  }

  // Takes the files as they now stand as the state before the call.
  void Snapshot() {
    // Re-reading the files makes the setup done after FillGame part of the baseline, so that only
    // the call under test shows up as a change.
    twdata_ = dir.Read("TWData.Dat");
    ferrengi_ = dir.Read("Ferrengi.Dat");
    aliens_ = dir.Read("Aliens.Dat");
  }

  // A fresh open run.
  GeneratorRun& Start() {
    // Drops any run a previous loop case opened, so that each case opens its run over the files as
    // they now stand.
    run.reset();
    return OpenRun();
  }

  // Every byte of the three files is as before, except the regions, which may
  // differ; each region named `zeroed` holds zero bytes only.
  void ExpectOnlyChanged(const std::vector<Region>& regions,
                         const std::vector<Region>& zeroed = {}) {
    // Pairs each game file with its baseline.
    const std::pair<std::string, const Bytes*> before[] = {
        {"TWData.Dat", &twdata_}, {"Ferrengi.Dat", &ferrengi_}, {"Aliens.Dat", &aliens_}};
    for (const auto& [name, bytes] : before) {
      // Each offset where a file now differs from its baseline must lie in some region, whether
      // allowed or zeroed. Otherwise the offset is reported.
      for (size_t at : ChangedOffsets(name, *bytes)) {
        bool allowed = false;
        for (const Region& r : regions) {
          // Half-open test: with from 2815 and size 54, offsets 2815 to 2868 pass and 2869 fails.
          allowed = allowed || (r.file == name && at >= r.from && at < r.from + r.size);
        }
        for (const Region& r : zeroed) {
          allowed = allowed || (r.file == name && at >= r.from && at < r.from + r.size);
        }
        EXPECT_TRUE(allowed) << name << " changed at " << at;
      }
    }
    for (const Region& r : zeroed) {
      const Bytes now = dir.Read(r.file);
      // The size check comes before indexing, so a file too short for the region fails the test
      // instead of being read out of range.
      ASSERT_GE(now.size(), r.from + r.size) << r.file;
      for (size_t i = r.from; i < r.from + r.size; ++i) EXPECT_EQ(now[i], 0) << r.file << " " << i;
    }
  }

  // Ten bytes from the alignment field. The reward tests expect every change to experience,
  // alignment and credits to fall inside this range.
  static Region Standing(int p) {
    return {"TWData.Dat", PlayerOffset(p) + player_field::kAlignment, 10};
  }

  // These read from the open run's copy of TWData, not from the directory; credits are stored as
  // Real48 and decoded to a double.
  int16_t Experience(int p) { return ReadPlayerExperience(*run->files.twdata, p); }
  int16_t Alignment(int p) { return ReadPlayerAlignment(*run->files.twdata, p); }
  double Credits(int p) { return DecodeReal48(ReadPlayerCredits(*run->files.twdata, p)); }

  // The baselines that ExpectOnlyChanged compares against.
  Bytes twdata_, ferrengi_, aliens_;
};

// The byte ranges the tests expect clearing to zero for a subtype 1 target (offsets 2815 to 2868)
// and a subtype 2 target (3813 to 3875).
const Region kFerrengiCleared{"Ferrengi.Dat", 2815, 54};
const Region kAlienCleared{"Aliens.Dat", 3813, 63};

// Traced through the first case: 100 + 250 = 350 experience, 10 + 40 = 50 alignment, 1000 + 55000
// = 56000 credits. Experience and alignment stop at 32000, but a standing already above it stays
// where it is. Credits round half to even (1000.5 + 220 gives 1220, 1001.5 + 220 gives 1222) and
// stop at the 32-bit bounds, unless the balance already lies beyond them.
TEST_F(RewardsTest, PayCompletionRewardTellsAndPaysTheRecipient) {
  const std::string kExperienceLine =
      "~5For completing this mission, you receive~2 250~5 experience points,";
  const struct {
    const char* name;
    int16_t e, a;
    int32_t c;
    int16_t ex, al;
    double cr;
    int16_t new_ex, new_al;
    double new_cr;
    std::vector<std::string> lines;
  } cases[] = {
      {"the example",
       250,
       40,
       55000,
       100,
       10,
       1000,
       350,
       50,
       56000,
       {kExperienceLine, "~5and your alignment went up by~2 40~5.",
        "~5You receive~2 55000~5 credits as a reward!"}},
      {"experience capped", 250, 40, 55000, 31900, 10, 0, 32000, 50, 55000, {}},
      {"experience reaching the cap exactly", 250, 40, 55000, 31750, 10, 0, 32000, 50, 55000, {}},
      {"alignment at the cap", 250, 5000, 55000, 0, 32000, 0, 250, 32000, 55000, {}},
      {"alignment above the cap stays where it is", 250, 100, 55000, 0, 32700, 0, 250, 32700, 55000, {}},
      {"a standing above the cap stays where it is", 100, 250, 1, 32500, 32767, 0, 32500, 32767, 1, {}},
      {"a standing at the cap stays", 100, 1, 1, 32000, 32000, 0, 32000, 32000, 1, {}},
      {"a negative reward above the cap is taken whole", -5, -7, 0, 32700, 32767, 0, 32695, 32760, 0, {}},
      {"negative standing", 250, 40, 55000, -300, -32000, -700, -50, -31960, 54300, {}},
      {"no credit reward: two lines, the balance rounded",
       250,
       40,
       0,
       0,
       0,
       1000.5,
       250,
       40,
       1000,
       {kExperienceLine, "~5and your alignment went up by~2 40~5."}},
      {"a half rounds down to even", 250, 40, 220, 0, 0, 1000.5, 250, 40, 1220, {}},
      {"a half rounds up to even", 250, 40, 220, 0, 0, 1001.5, 250, 40, 1222, {}},
      {"below a half", 250, 40, 220, 0, 0, 1001.25, 250, 40, 1221, {}},
      {"above a half", 250, 40, 220, 0, 0, 1001.75, 250, 40, 1222, {}},
      {"a negative half rounds to even", 250, 40, 0, 0, 0, -2.5, 250, 40, -2, {}},
      {"a balance past the top of 32 bits",
       250,
       40,
       2000000,
       0,
       0,
       2147480000.0,
       250,
       40,
       2147483647.0,
       {}},
      {"a balance at the top of 32 bits", 250, 40, 220, 0, 0, 2147483647.0, 250, 40, 2147483647.0, {}},
      {"a balance above 32 bits gets the reward exactly", 250, 40, 55000, 0, 0, 3000000000.0, 250, 40,
       3000055000.0, {}},
      {"a balance just above 32 bits", 250, 40, 220, 0, 0, 2147483648.0, 250, 40, 2147483868.0, {}},
      {"a balance past the bottom of 32 bits",
       250,
       40,
       -2000,
       0,
       0,
       -2147483000.0,
       250,
       40,
       -2147483648.0,
       {kExperienceLine, "~5and your alignment went up by~2 40~5."}},
      {"negative rewards are shown with their sign",
       -5,
       -7,
       0,
       100,
       100,
       0,
       95,
       93,
       0,
       {"~5For completing this mission, you receive~2-5~5 experience points,",
        "~5and your alignment went up by~2-7~5."}},
      {"a sum below the field stops at its bottom",
       -32768,
       -32768,
       0,
       -32768,
       -1,
       0,
       -32768,
       -32768,
       0,
       {}},
  };
  // Each case rebuilds the whole game, so nothing one case writes carries over into the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FillGame();
    SetPlayer(4, "Zyra");
    SetStanding(4, c.ex, c.al, c.cr);
    Snapshot();
    // An empty TWSMF.Dat at the start means the messages checked are only the ones this call
    // sends.
    dir.Write("TWSMF.Dat", Bytes{});
    MissionRecord mission = Mission(1, kFerrengi, 4, kPilot);
    mission.experienceReward = c.e;
    mission.alignmentReward = c.a;
    mission.creditReward = c.c;
    GeneratorRun& r = Start();
    // Pays the recipient for the mission of slot 1.
    PayCompletionReward(r, 1, mission, mission.recipient);
    if (!c.lines.empty()) {
      std::vector<Message> expected;
      for (const std::string& line : c.lines) expected.push_back(Sent(line, 4, 0));
      EXPECT_EQ(Messages(), expected);
    } else {
      // Cases without listed lines still check the count: three lines when the credit reward is
      // positive, two when it is not.
      EXPECT_EQ(Messages().size(), c.c > 0 ? 3u : 2u);
    }
    EXPECT_EQ(Experience(4), c.new_ex);
    EXPECT_EQ(Alignment(4), c.new_al);
    EXPECT_EQ(Credits(4), c.new_cr);
    // The stored Real48 must match the encoding of the expected balance exactly, not just decode
    // to an equal value.
    EXPECT_EQ(ReadPlayerCredits(*r.files.twdata, 4), EncodeReal48(c.new_cr));
    // Paying also clears the target: the Ferrengi range is zeroed by the same call.
    ExpectOnlyChanged({Standing(4)}, {kFerrengiCleared});
  }
}

// The log says what the reward added; where a limit held part of it back,
// it says so and gives the reward beside it. The player's lines stay.
TEST_F(RewardsTest, TheLogSaysWhatWasPaid) {
  // Worked limits: 31900 experience plus a 250 reward stops at 32000, so 100 exp is logged.
  // 2147000000 credits plus 2000000 stops at 2147483647, so 483647 cr is logged. The rounded
  // 1000.5 case adds only 219.5 to the balance, yet logs 220 with no limit.
  const std::string slot = "slot 1: completed Ferrengi, paid player 4 Zyra ";
  const struct {
    const char* name;
    int16_t ex, al;
    double cr;
    int32_t c;
    std::string log;
  } cases[] = {
      {"no limit", 100, 10, 1000, 55000, slot + "250 exp, 40 align, 55000 cr"},
      {"a balance rounded is no limit", 100, 10, 1000.5, 220, slot + "250 exp, 40 align, 220 cr"},
      {"experience capped", 31900, 10, 0, 55000,
       slot + "100 exp, 40 align, 55000 cr (limit reached; the reward was 250 exp, 40 align, "
              "55000 cr)"},
      {"alignment above the cap", 100, 32700, 0, 55000,
       slot + "250 exp, 0 align, 55000 cr (limit reached; the reward was 250 exp, 40 align, "
              "55000 cr)"},
      {"credits past the top of 32 bits", 100, 10, 2147000000.0, 2000000,
       slot + "250 exp, 40 align, 483647 cr (limit reached; the reward was 250 exp, 40 align, "
              "2000000 cr)"},
      {"a balance above 32 bits gets it all", 100, 10, 3000000000.0, 2000000,
       slot + "250 exp, 40 align, 2000000 cr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FillGame();
    SetPlayer(4, "Zyra");
    SetStanding(4, c.ex, c.al, c.cr);
    dir.Write("TWSMF.Dat", Bytes{});
    MissionRecord mission = Mission(1, kFerrengi, 4, kPilot);
    mission.creditReward = c.c;
    GeneratorRun& r = Start();
    // Counting the lines before the call shows that the call adds exactly one event.
    const size_t before = events.lines().size();
    PayCompletionReward(r, 1, mission, mission.recipient);
    ASSERT_EQ(events.lines().size(), before + 1);
    EXPECT_EQ(events.lines().back(), c.log);
    // The credit line reports the full reward, even when the limit held part of it back.
    EXPECT_EQ(Messages().back(),
              Sent("~5You receive~2 " + std::to_string(c.c) + "~5 credits as a reward!", 4, 0));
  }
}

// Player 200 has no name or status and lies beyond the counted players, yet is paid and messaged.
// The sector 12 port entry is cleared because the mission targets a port.
TEST_F(RewardsTest, AnyRecipientNumberIsPaidUnchecked) {
  FillGame();
  SetStanding(200, 10, 20, 30);  // no player's status, beyond the counted players
  Snapshot();
  const MissionRecord mission = Mission(3, kPort, 200, SectorTarget(12));
  GeneratorRun& r = Start();
  PayCompletionReward(r, 1, mission, mission.recipient);
  EXPECT_EQ(Messages().size(), 3u);
  EXPECT_EQ(Messages()[0].recipient, 200);
  EXPECT_EQ(Experience(200), 260);
  EXPECT_EQ(Alignment(200), 60);
  EXPECT_EQ(Credits(200), 55030);
  // 10 + 250 = 260, 20 + 40 = 60 and 30 + 55000 = 55030, all inside the standing range of player
  // 200.
  ExpectOnlyChanged({Standing(200)}, {{"TWData.Dat", 197302, 2}});
}

// Of the players named before "~6 DESTROYED ~1" and the pilot, the active one with the lowest
// number is paid. Player 7 is set up with a status of 2 and is passed over, as is player 150. Text
// around the match is allowed, and a mission of another kind pays nobody.
TEST_F(RewardsTest, APublicShipMissionPaysTheLowestNumberedActiveDestroyer) {
  const struct {
    const char* name;
    uint8_t subtype;
    const char* announcements;  // nullptr: no announcement file
    int paid;
  } cases[] = {
      {"one destroyer", kFerrengi, "Someone\r\nKel~6 DESTROYED ~1Vuji Faevvus\r\n", 3},
      {"the lowest active one of several", kFerrengi,
       "Old~6 DESTROYED ~1Vuji Faevvus\r\nKy~6 DESTROYED ~1Vuji Faevvus\r\n"
       "Kel~6 DESTROYED ~1Vuji Faevvus\r\n",
       3},
      {"an alien", kAlien, "x Zyra~6 DESTROYED ~1Vuji Faevvus y\r\n", 2},
      {"only an inactive player destroyed it", kFerrengi, "Old~6 DESTROYED ~1Vuji Faevvus\r\n", 0},
      {"only player 150 destroyed it", kFerrengi, "Last~6 DESTROYED ~1Vuji Faevvus\r\n", 0},
      {"another kind", kFighters, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FillGame();
    SetPlayer(2, "Zyra");
    SetPlayer(3, "Kel");
    SetPlayer(5, "Ky");
    SetPlayer(7, "Old", 2);
    SetPlayer(150, "Last");
    for (int p : {2, 3, 5, 7, 150}) SetStanding(p, 1000, 100, 5000);
    Snapshot();
    dir.Write("TWSMF.Dat", Bytes{});
    // Removes any announcement file a previous case wrote, so a case with nullptr really has none.
    dir.Remove("TWOPENG.DAT");
    if (c.announcements) dir.Write("TWOPENG.DAT", std::string(c.announcements));
    const Target target = c.subtype == kFighters ? SectorTarget(12) : kPilot;
    const MissionRecord mission = Mission(1, c.subtype, 0, target);
    GeneratorRun& r = Start();
    // When FindDestroyer finds nobody, its player is 0: nothing is paid or sent, but the target is
    // still cleared.
    PayCompletionReward(r, 1, mission, FindDestroyer(r, mission).player);
    // Only the player paid is told.
    EXPECT_EQ(Messages(),
              c.paid != 0 ? (std::vector<Message>{
                         Sent("~5For completing this mission, you receive~2 250~5 experience "
                              "points,",
                              c.paid, 0),
                         Sent("~5and your alignment went up by~2 40~5.", c.paid, 0),
                         Sent("~5You receive~2 55000~5 credits as a reward!", c.paid, 0)})
                   : std::vector<Message>{});
    // Fighters in sector 12 clear the 2 bytes at 20642 of TWData.Dat.
    const Region cleared = c.subtype == kFerrengi ? kFerrengiCleared
                           : c.subtype == kAlien  ? kAlienCleared
                                                  : Region{"TWData.Dat", 20642, 2};
    if (c.paid != 0) {
      EXPECT_EQ(Experience(c.paid), 1250);
      EXPECT_EQ(Alignment(c.paid), 140);
      EXPECT_EQ(Credits(c.paid), 60000);
      ExpectOnlyChanged({Standing(c.paid)}, {cleared});
    } else {
      ExpectOnlyChanged({}, {cleared});
    }
    // The call neither deletes the announcement file nor creates one.
    EXPECT_EQ(dir.Exists("TWOPENG.DAT"), c.announcements != nullptr);
  }
}

// The loss is the experience reward halved and floored: 251 gives 125, and -3 gives -2, so 100
// becomes 102. The result stays within 0 and 32767: 32767 plus 16384 stays at 32767. The loss goes
// out with a leading blank when it is not negative, and with its sign otherwise.
TEST_F(RewardsTest, ApplyFailurePenaltyTakesHalfTheExperienceRewardRoundedDown) {
  const struct {
    int16_t e, ex;
    const char* loss;
    int16_t new_ex;
  } cases[] = {
      {250, 1000, " 125", 875}, {251, 1000, " 125", 875},
      {250, 100, " 125", 0},                                       // never below 0
      {250, -50, " 125", 0},    {1, 100, " 0", 100},               // the line goes out all the same
      {0, 100, " 0", 100},      {-3, 100, "-2", 102},              // floor, not truncation
      {-1, 100, "-1", 101},     {-32768, 32767, "-16384", 32767},  // stops at the top of the field
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.e << " " << c.ex);
    FillGame();
    SetStanding(9, c.ex, 77, 1234);
    Snapshot();
    dir.Write("TWSMF.Dat", Bytes{});
    MissionRecord mission = Mission(1, kAlien, 9, kPilot);
    mission.experienceReward = c.e;
    GeneratorRun& r = Start();
    // The failure also clears the Alien target, as the zeroed range shows.
    ApplyFailurePenalty(r, 1, mission);
    EXPECT_EQ(Messages(),
              std::vector<Message>{Sent(std::string("~5For failing this mission, you LOSE~2") +
                                            c.loss + "~5 experience points.",
                                        9, 0)});
    EXPECT_EQ(Experience(9), c.new_ex);
    // Alignment and credits are not touched.
    ExpectOnlyChanged({{"TWData.Dat", PlayerOffset(9) + player_field::kExperience, 2}},
                      {kAlienCleared});
  }
}

// A mission with recipient 0 sends no message and leaves player 1's standing untouched; only its
// target is cleared.
TEST_F(RewardsTest, APublicMissionThatFailsOnlyLosesItsTarget) {
  FillGame();
  SetStanding(1, 500, 0, 0);
  Snapshot();
  const MissionRecord mission = Mission(1, kFerrengi, 0, kPilot);
  GeneratorRun& r = Start();
  ApplyFailurePenalty(r, 1, mission);
  EXPECT_TRUE(Messages().empty());
  ExpectOnlyChanged({}, {kFerrengiCleared});
}

// Only the subtype picks what is cleared; subtype 1 under type 3 still clears the Ferrengi range.
// Fighters in sectors 12 and 255 sit at 20642 and 51260, which is 243 × 126 bytes apart. The
// planet entry for sector 12 is 8 bytes before its fighters. Subtypes 0, 6 and 9 change nothing.
TEST_F(RewardsTest, ClearMissionTargetGoesBySubtypeAlone) {
  const struct {
    const char* name;
    uint8_t type, subtype;
    Target target;
    std::vector<Region> zeroed;
  } cases[] = {
      {"Ferrengi", 1, 1, kPilot, {kFerrengiCleared}},
      {"subtype 1 under type 3", 3, 1, SectorTarget(200), {kFerrengiCleared}},
      {"Alien", 1, 2, kPilot, {kAlienCleared}},
      {"Fighters in sector 12", 1, 3, SectorTarget(12), {{"TWData.Dat", 20642, 2}}},
      {"Fighters in sector 255", 1, 3, SectorTarget(255), {{"TWData.Dat", 51260, 2}}},
      {"Rescue Port in sector 12", 3, 4, SectorTarget(12), {{"TWData.Dat", 197302, 2}}},
      {"occupied Star Port in sector 13", 1, 4, SectorTarget(13), {{"TWData.Dat", 197428, 2}}},
      {"Rescue Planet in sector 12", 3, 5, SectorTarget(12), {{"TWData.Dat", 20634, 2}}},
      {"subtype 0", 1, 0, SectorTarget(12), {}},
      {"subtype 6", 1, 6, SectorTarget(12), {}},
      {"subtype 9 under type 3", 3, 9, SectorTarget(12), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FillGame();
    Snapshot();
    GeneratorRun& r = Start();
    ClearMissionTarget(r, Mission(c.type, c.subtype, 4, c.target));
    ExpectOnlyChanged({}, c.zeroed);
    EXPECT_TRUE(Messages().empty());
  }
}

// Only blanks are trimmed, and only at both ends. A zero byte is no blank, so it stays wherever it
// sits.
TEST(TargetName, LosesOnlyItsOuterBlanks) {
  Target zero_first = NameTarget(" ");
  // The first byte stays the blank NameTarget put there; then a zero and a 'V' follow. Trimming
  // leaves "\0V".
  zero_first[1] = 0;
  zero_first[2] = 'V';
  const struct {
    const char* name;
    Target target;
    std::string expected;
  } cases[] = {
      {"a pilot", kPilot, "Vuji Faevvus"},
      {"blanks around and within", NameTarget("  Vuji  Faevvus "), "Vuji  Faevvus"},
      {"only blanks", NameTarget(""), ""},
      {"zero bytes after the name stay", SectorTarget('A'), "A" + std::string(39, '\0')},
      {"a zero byte before the name stays", zero_first, std::string("\0V", 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SectorTarget('A') yields 'A' followed by 39 zero bytes. None of them are trimmed, so all 40
    // bytes come back.
    EXPECT_EQ(TargetName(Mission(1, kFerrengi, 2, c.target)), c.expected);
  }
}

}  // namespace
}  // namespace corvane
