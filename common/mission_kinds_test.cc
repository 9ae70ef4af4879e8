// The table of mission kinds: the lookups every program makes in it.
#include "common/mission_kinds.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

MissionRecord Record(uint8_t type, uint8_t subtype, uint8_t sector = 42, uint8_t recipient = 2) {
  MissionRecord m;
  m.missionType = type;
  m.missionSubType = subtype;
  m.recipient = recipient;
  m.target = SectorTarget(sector);
  return m;
}

TEST(MissionKinds, NamesOfEveryKindInTheLogAndTheReport) {
  const struct {
    uint8_t type, subtype;
    const char* log;
    const char* report;
  } cases[] = {
      {1, 1, "Ferrengi", "Ferrengi"},
      {1, 2, "Alien", "Alien"},
      {1, 3, "Fighters", "Fighters"},
      {1, 4, "Star Port", "occupied Star Port"},
      {1, 5, "Planet", "occupied planet"},
      {1, 9, "type 1/9", "type 1/9"},
      {2, 1, "type 2/1", "type 2/1"},
      {3, 4, "Port rescue", "Rescue: Port"},
      {3, 5, "Planet rescue", "Rescue: Planet"},
      {3, 1, "type 3/1", "type 3/1"},
      {7, 3, "type 7/3", "type 7/3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    EXPECT_EQ(LogKindName(Record(c.type, c.subtype)), c.log);
    EXPECT_EQ(ReportKindName(Record(c.type, c.subtype)), c.report);
  }
}

// What the end of a mission clears goes by its subtype alone, whatever its
// type; every kind that can complete or fail has its row. Creation fills the
// block of its kinds' rows.
TEST(MissionKinds, EachRowClearsWhatItsSubtypeHoldsAndFillsItsBlock) {
  const auto cleared_by_subtype = [](int subtype) {
    switch (subtype) {
      case 1: return HostBlock::kFerrengi;
      case 2: return HostBlock::kAlien;
      case 3: return HostBlock::kSectorFighters;
      case 4: return HostBlock::kPortTable;
      case 5: return HostBlock::kSectorPortValue;
      default: return HostBlock::kNone;
    }
  };
  for (int type = 0; type < 256; ++type) {
    for (int subtype = 0; subtype < 256; ++subtype) {
      const MissionKind& kind = KindOf(Record(static_cast<uint8_t>(type), static_cast<uint8_t>(subtype)));
      const bool fails = kind.expiry == Expiry::kFails;
      if (kind.completion == Completion::kNever && !fails) continue;
      SCOPED_TRACE(std::to_string(type) + "/" + std::to_string(subtype));
      EXPECT_EQ(kind.clears, cleared_by_subtype(subtype));
      EXPECT_EQ(kind.taunts != nullptr, fails);
    }
  }
  const struct {
    uint8_t type, subtype;
    HostBlock block;
  } created[] = {
      {kSearchAndDestroy, kFerrengi, HostBlock::kFerrengi},
      {kSearchAndDestroy, kAlien, HostBlock::kAlien},
      {kSearchAndDestroy, kFighters, HostBlock::kNone},
      {kSearchAndDestroy, kPlanet, HostBlock::kPlanet},
      {kRescue, kPort, HostBlock::kNone},
      {kRescue, kPlanet, HostBlock::kPlanet},
  };
  for (const auto& c : created) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.subtype));
    EXPECT_EQ(KindOf(Record(c.type, c.subtype)).block, c.block);
  }
}

TEST(MissionKinds, TheEditorsKeysChooseOnlyTheKindsItOffers) {
  EXPECT_EQ(KindByKey(kSearchAndDestroy, 'I')->subType, kFighters);
  EXPECT_EQ(KindByKey(kRescue, 'N')->subType, kPlanet);
  EXPECT_EQ(KindByKey(kRescue, 'F'), nullptr);
  EXPECT_EQ(KindByKey(kSilentType, 'F'), nullptr);
  EXPECT_EQ(KindByKey(kSearchAndDestroy, 0), nullptr);  // no key for the invalid rows
  EXPECT_EQ(NewTarget(*KindByKey(kSearchAndDestroy, 'A')), NameTarget("An Alien"));
  EXPECT_EQ(NewTarget(*KindByKey(kRescue, 'P')), SectorTarget(kNewTargetSector));
}

TEST(MissionKinds, FillInPlacesEveryValueEachTime) {
  const TextValues values = {.name = "Axia", .sector = " 12", .planet = "Voor I", .player = "Zyra"};
  EXPECT_EQ(FillIn("{name} in sector{sector}, {name}; {planet} {player}!", values),
            "Axia in sector 12, Axia; Voor I Zyra!");
  // A value is never read as a key.
  EXPECT_EQ(FillIn("{name}{player}", {.name = "{player}", .sector = "", .planet = "", .player = "{name}"}), "{player}{name}");
}

// The line of a mission another ended is read back as it was made, fits a
// message with the longest names, and no other line of ours reads as one.
TEST(MissionKinds, TheLineOfAMissionAnotherEndedReadsBack) {
  const struct {
    std::string destroyer, pilot;
  } cases[] = {{"Kel", "Vuji Faevvus"}, {"", "Axia Najapi"},
               {std::string(41, 'N'), std::string(40, 'P')}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.destroyer);
    const std::string line = DestroyedFirstLine(c.destroyer, c.pilot);
    EXPECT_LE(line.size(), 160u);
    std::string destroyer = "x", pilot;
    ASSERT_TRUE(ReadDestroyedFirstLine(line, destroyer, pilot));
    EXPECT_EQ(destroyer, c.destroyer);
    EXPECT_EQ(pilot, c.pilot);
  }
  std::string destroyer, pilot;
  EXPECT_FALSE(ReadDestroyedFirstLine("~EIntelligence reports that you have failed to destroy Zed!",
                                      destroyer, pilot));
}

}  // namespace
}  // namespace corvane
