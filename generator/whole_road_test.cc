// A mission's whole road through the generator's runs: created by a forced
// run, its target destroyed as the game would do it, completed and paid by
// the next run; or left alone until the day after its last day, and failed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/announcements.h"
#include "common/host_files.h"
#include "common/real48.h"
#include "testing/game_fixture.h"

namespace corvane {
namespace {

using testing::Message;

// The roll's two draws, making 100: only FORCE creates.
const std::vector<double> kNoRoll = {0.95, 0.95};

class WholeRoadTest : public testing::GameFixture {
 protected:
  void SetUp() override {
    SetPlayer(2, "Captain Zyra");
    SetPlayer(3, "Old Marek");
    SetStanding(2, 200, 100, 10000);
    SetStanding(3, 300, 150, 15000);
  }

  // The run of 12 December 2026 that creates a mission from these draws.
  void CreateOnTheFirstDay(const std::vector<double>& creation_draws) {
    clock.Set(2026, 12, 12, 22, 0, 0);
    random.Add(kNoRoll);
    random.Add(creation_draws);
    ASSERT_EQ(RunWhole("FORCE"), "");
    ASSERT_EQ(random.remaining(), 0u);
    ASSERT_NE(Slot(1).missionType, 0);
  }

  // A later run on that day of December.
  void RunOn(int day, const std::vector<double>& draws = {}) {
    clock.Set(2026, 12, day, 9, 15, 0);
    random.Add(kNoRoll);
    random.Add(draws);
    ASSERT_EQ(RunWhole(), "");
    ASSERT_EQ(random.remaining(), 0u);
  }

  // The messages of the last run: those stamped with the clock's time.
  std::vector<std::string> TextsTo(int recipient) {
    std::vector<std::string> texts;
    for (const Message& m : Messages()) {
      if (m.recipient == recipient && m.time == "09:15:00 AM") {
        texts.push_back(m.text + (m.flag == 1 ? " [1]" : ""));
      }
    }
    return texts;
  }

  File& TwData() { return *run->files.twdata; }
};

// A personal Fighters mission for player 3: 6 days, 1601 fighters in sector
// 134, 101 experience, 51 alignment, 352220 credits.
const std::vector<double> kFightersForPlayer3 = {
    0.2,   // length 6
    0.9,   // k = 2: the second active player, 3
    0.1,   // Search and Destroy
    0.9,   // Fighters
    0.5,   // F = 100 + 1500 + 1
    0.5,   // experience 101
    0.25,  // alignment 51
    0.5,   // sector 134
};

TEST_F(WholeRoadTest, FightersDestroyedAreCompletedAndPaid) {
  CreateOnTheFirstDay(kFightersForPlayer3);
  EXPECT_EQ(TextsTo(3), std::vector<std::string>{});
  OpenRun();
  EXPECT_EQ(ReadSectorFighters(TwData(), 134), 1601);

  // The players clear the sector.
  SetSectorFighters(134, 0);
  RunOn(14);
  EXPECT_EQ(TextsTo(3), (std::vector<std::string>{
                            "~EThank you for destroying the fighters in sector 134! [1]",
                            "~5For completing this mission, you receive~2 101~5 experience points,",
                            "~5and your alignment went up by~2 51~5.",
                            "~5You receive~2 352220~5 credits as a reward!",
                        }));
  EXPECT_EQ(Slot(1), BlankMissionRecord(kGeneratorBlankExperience));
  OpenRun();
  EXPECT_EQ(ReadPlayerExperience(TwData(), 3), 401);
  EXPECT_EQ(ReadPlayerAlignment(TwData(), 3), 201);
  EXPECT_EQ(DecodeReal48(ReadPlayerCredits(TwData(), 3)), 367220);
  EXPECT_EQ(ReadPlayerExperience(TwData(), 2), 200);  // nobody else is paid
}

TEST_F(WholeRoadTest, FightersLeftAloneFailTheDayAfterTheLastDay) {
  CreateOnTheFirstDay(kFightersForPlayer3);
  const MissionRecord created = Slot(1);

  RunOn(18);  // day 6 of 6: still running
  EXPECT_EQ(Slot(1), created);
  EXPECT_EQ(TextsTo(3), std::vector<std::string>{});

  RunOn(19, {0.4});  // the day after: the taunt's draw is 3
  EXPECT_EQ(TextsTo(3), (std::vector<std::string>{
                            "~EIntelligence reports that you have failed to destroy the fighters "
                            "in sector 134! [1]",
                            "~EMaybe you should take up knitting instead!",
                            "~5For failing this mission, you LOSE~2 50~5 experience points.",
                        }));
  EXPECT_EQ(random.seeds().back(), 9 * 3600 + 15 * 60 - 32767);
  EXPECT_EQ(Slot(1), BlankMissionRecord(kGeneratorBlankExperience));
  OpenRun();
  EXPECT_EQ(ReadPlayerExperience(TwData(), 3), 250);
  EXPECT_EQ(ReadPlayerAlignment(TwData(), 3), 150);
  EXPECT_EQ(ReadSectorFighters(TwData(), 134), 0);  // the mercenaries are gone
}

TEST_F(WholeRoadTest, PublicFerrengiDestroyedIsCompletedAndTheDestroyerPaid) {
  CreateOnTheFirstDay({
      0.2,  // length 6
      0.1,  // k = 0: everyone
      0.1,  // Search and Destroy
      0.1,  // Ferrengi
      0.5,  // alignment 100 + 250 + 1
      0.5,  // sector 134
      0.5,  // F = 1601
      0.5,  // experience 101
      0.3,  // pilot row 2
  });
  EXPECT_NE(Announcements().find("~Epiloted by Feccixu Vachiat, has been sighted"),
            std::string::npos);
  EXPECT_TRUE(Messages().empty());

  // The game's line when Captain Zyra destroys the Dreadnought.
  AppendAnnouncement(*files, {"~2Captain Zyra~6 DESTROYED ~1Feccixu Vachiat~2!"});
  RunOn(13);
  // Only the destroyer is told, as a personal mission's recipient would be.
  EXPECT_EQ(TextsTo(2), (std::vector<std::string>{
                            "~EThank you for destroying Feccixu Vachiat! [1]",
                            "~5For completing this mission, you receive~2 101~5 experience points,",
                            "~5and your alignment went up by~2 351~5.",
                            "~5You receive~2 352220~5 credits as a reward!",
                        }));
  EXPECT_TRUE(TextsTo(3).empty());
  EXPECT_TRUE(TextsTo(0).empty());
  EXPECT_NE(Announcements().find("~2Captain Zyra~5 destroyed ~1Feccixu Vachiat~5 and won the "
                                 "Federation's reward!\r\n"),
            std::string::npos);
  EXPECT_EQ(Slot(1), BlankMissionRecord(kGeneratorBlankExperience));
  OpenRun();
  EXPECT_EQ(ReadPlayerExperience(TwData(), 2), 301);
  EXPECT_EQ(ReadPlayerAlignment(TwData(), 2), 451);
  EXPECT_EQ(DecodeReal48(ReadPlayerCredits(TwData(), 2)), 362220);
  EXPECT_EQ(ReadPlayerExperience(TwData(), 3), 300);
  // The Dreadnought's block keeps its name's first bytes, the rest is zero.
  uint8_t block[70];
  run->files.ferrengi->Read(2800, block);
  EXPECT_EQ(block[0], 15);
  for (int i = 15; i <= 68; ++i) EXPECT_EQ(block[i], 0) << i;
}

}  // namespace
}  // namespace corvane
