// The table of mission kinds: the lookups every program makes in it.
#include "common/mission_kinds.h"

#include <gtest/gtest.h>

#include "common/mission_check.h"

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

// Creation's block and the clearing at the end go by the subtype alone, so
// the rows of one subtype must agree on them.
TEST(MissionKinds, RowsOfOneSubtypeAgreeOnTheirBlocks) {
  for (int subtype = 0; subtype < 256; ++subtype) {
    for (int type : {1, 2, 3}) {
      const MissionKind& kind = KindOf(Record(static_cast<uint8_t>(type), static_cast<uint8_t>(subtype)));
      if (kind.subType != subtype) continue;
      SCOPED_TRACE(std::to_string(type) + "/" + std::to_string(subtype));
      EXPECT_EQ(kind.block, BlockOfSubType(static_cast<uint8_t>(subtype)));
      EXPECT_EQ(kind.clears, ClearedBySubType(static_cast<uint8_t>(subtype)));
    }
  }
  EXPECT_EQ(BlockOfSubType(kPlanet), HostBlock::kPlanet);
  EXPECT_EQ(ClearedBySubType(kFighters), HostBlock::kSectorFighters);
  EXPECT_EQ(ClearedBySubType(9), HostBlock::kNone);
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

// Whether evaluation can take a record, from the record alone.
TEST(MissionCheck, VerdictsOfEveryKind) {
  using V = RecordVerdict;
  const struct {
    uint8_t type, subtype, sector, recipient;
    bool expired, active;
    V verdict;
  } cases[] = {
      {1, 1, 0, 0, false, false, V::kSound},  // public: nobody to check
      {1, 2, 0, 1, false, true, V::kInvalidData},
      {1, 1, 0, 150, false, true, V::kInvalidData},
      {1, 1, 0, 7, false, false, V::kChosenPlayerMissing},
      {1, 2, 0, 7, false, true, V::kSound},
      {1, 3, 10, 2, false, true, V::kInvalidData},
      {1, 3, 11, 2, false, true, V::kSound},
      {1, 4, 4, 2, false, true, V::kNeverCompletes},
      {1, 5, 5, 2, false, true, V::kSound},
      {1, 7, 42, 2, false, true, V::kNeverCompletesNoFailureTexts},
      {1, 7, 42, 2, true, true, V::kInvalidData},
      {2, 3, 42, 2, false, true, V::kNeverCompletes},
      {2, 3, 42, 2, true, true, V::kSound},  // cleared without a word
      {3, 4, 10, 2, false, true, V::kInvalidData},
      {3, 5, 255, 0, false, false, V::kSound},
      {3, 9, 42, 2, false, true, V::kNoFailureTexts},
      {3, 9, 42, 2, true, true, V::kInvalidData},
      {9, 1, 42, 2, false, true, V::kInvalidData},
      {1, 4, 4, 2, true, true, V::kSound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int{c.type} << "/" << int{c.subtype} << " sector "
                                      << int{c.sector} << " for " << int{c.recipient}
                                      << (c.expired ? ", expired" : ""));
    MissionRecord m = Record(c.type, c.subtype, c.sector, c.recipient);
    if (c.subtype == kFerrengi || c.subtype == kAlien) m.target = NameTarget("Axia Najapi");
    EXPECT_EQ(CheckMissionRecord(m, c.expired, c.active), c.verdict);
  }
}

}  // namespace
}  // namespace corvane
