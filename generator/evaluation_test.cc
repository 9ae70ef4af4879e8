// Mission evaluation on a small game: a mission in slot 7, the game's files
// around it and today's date; afterwards the slot, the messages, the
// announcement file, the screen and every byte of the game's files.
#include "generator/evaluation.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/day_number.h"
#include "platform/error.h"
#include "common/host_files.h"
#include "common/mission_check.h"
#include "common/real48.h"
#include "testing/game_fixture.h"
#include "generator/rewards.h"
#include "testing/game_files.h"

namespace corvane {
namespace {

using testing::Bytes;
using testing::Message;

// The slot every case lays its mission in. MakeGame writes six blank records ahead of the mission,
// so the mission lands seventh in Missions.Dat, and ExpectSlot checks that no other record moved.
constexpr int kSlot = 7;
constexpr size_t kTwDataSize = 230000;           // past the port table entry of sector 255
const int32_t kToday = DayNumber("12-12-2026");  // the fixed clock's day
// 14:30:15 is 14*3600 + 30*60 + 15 = 52215 seconds after midnight. A reseed records that count
// less 32767, so every reseed in these tests shows this one value.
constexpr double kSeed = 52215 - 32767;          // the fixed clock's 14:30:15.25
// The announcement file of every case starts with a kill that matches no
// mission.
const std::string kOldNews = "Old~6 DESTROYED ~1Napi Tochiez\r\n";

// A line as the fixed clock stamps it.
Message Sent(const std::string& text, int to, int flag) {
  // Expected lines carry the fixed clock's time and date strings, so they compare field by field
  // with what Messages() returns. The flag is 1 on the line that opens a notice here and 0 on the
  // lines that follow it; the rescue thank-you also takes 0.
  return {text, to, flag, "02:30:15 PM", "12/12/38"};
}

// A mission of 5 days as creation makes it, 250 experience, 40 alignment and
// 55000 credits; by default on its last day.
MissionRecord Mission(uint8_t type, uint8_t subtype, uint8_t recipient, const Target& target,
                      int32_t start_day = kToday - 5) {
  // With the default start day, today minus start is 5, equal to the length of 5.
  // TheLastDayIsStillCheckedAndTheDayAfterFails shows that such a mission is still judged on its
  // target and does not fail.
  return testing::FiveDayMission(type, subtype, recipient, target, start_day);
}
// One day further back, so today minus start is 6 against a length of 5: the first day on which
// the mission fails whatever became of its target.
MissionRecord Expired(MissionRecord m) {
  m.startDay = kToday - 6;
  return m;
}

// Name targets serve the Ferrengi and Alien kinds and are matched in kill lines. Sector targets
// serve the fighter, port, planet and rescue kinds, which are judged on the game's data at that
// sector.
const Target kVuji = NameTarget("Vuji Faevvus");
const Target kAxia = NameTarget("Axia Najapi");
const Target k42 = SectorTarget(42);

// These three lines match the 250 experience, 40 alignment and 55000 credits that FiveDayMission
// puts in every mission here. Check adds the same amounts to the payee's standing.
std::vector<Message> Rewards(int to) {
  return {Sent("~5For completing this mission, you receive~2 250~5 experience points,", to, 0),
          Sent("~5and your alignment went up by~2 40~5.", to, 0),
          Sent("~5You receive~2 55000~5 credits as a reward!", to, 0)};
}
// The loss line states 125 experience, and Check takes exactly 125 from the loser's experience.
Message Loss(int to) {
  return Sent("~5For failing this mission, you LOSE~2 125~5 experience points.", to, 0);
}
// Concatenates the parts in order, so an expected message list reads as the notice followed by its
// reward lines.
std::vector<Message> Join(std::vector<std::vector<Message>> parts) {
  std::vector<Message> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// What the end of a mission zeroes, at sector 42 where it is a sector.
enum class Cleared { kNothing, kFerrengi, kAlien, kFighters, kPortTable, kPortValue };

// A half-open byte range [from, from + size) in one named file.
struct Region {
  std::string file;
  uint64_t from;  // a file offset
  size_t size;
};

// The region a mission's end is expected to zero. The Ferrengi and Alien regions are fixed offsets
// in their files. The sector kinds depend on s: fighters take 2 bytes at 8 past the sector's
// start, the port table 2 bytes, and the port value the sector's first 2 bytes.
Region Zeroed(Cleared cleared, int s) {
  switch (cleared) {
    case Cleared::kFerrengi:
      return {"Ferrengi.Dat", 2815, 54};
    case Cleared::kAlien:
      return {"Aliens.Dat", 3813, 63};
    case Cleared::kFighters:
      return {"TWData.Dat", SectorOffset(s) + 8, 2};
    case Cleared::kPortTable:
      return {"TWData.Dat", PortTableOffset(s), 2};
    case Cleared::kPortValue:
      return {"TWData.Dat", SectorOffset(s), 2};
    case Cleared::kNothing:
      break;
  }
  // kNothing ends here with an empty file name, which ExpectOnlyChanged takes to mean that nothing
  // must be zero.
  return {"", 0, 0};
}

// The players: 2 Zyra and 3 Kel are active, 7 Old is not, nobody else is.
struct Standing {
  int16_t experience, alignment;
  double credits;
};
// Experience, alignment and credits before any evaluation. Check expects them unchanged except for
// a case's payee (+250, +40, +55000) or its loser (-125).
const Standing kZyra{1000, 100, 5000}, kKel{2000, -50, 70000}, kOld{300, 0, 0};

// The game around the mission.
struct World {
  // 100 fighters keep a fighter mission in sector 42 running; 0 completes it.
  int16_t fighters42 = 100;  // fighters in sector 42
  // Moving the planet block away from 42 (to 43) is what completes an occupied planet mission
  // there. It also makes failure lines name "sector 42" instead of the planet.
  int16_t planetSector = 42;
  const char* planetName = "Voor I";
  // The empty string still makes a file holding only kOldNews. nullptr leaves no file at all,
  // which the evaluation must search as empty.
  const char* news = "";  // lines after kOldNews; nullptr: no announcement file
};

// Printed in light red behind the slot counter when a record cannot be evaluated.
const char kInvalid[] = "Invalid Mission Data--Terminating Mission";
// The leading blanks are part of the text, so the row reads with three blanks after the counter's
// own one.
const char kNonexistent[] = "  Chosen player nonexistent--Terminating Mission";

// One evaluation of slot 7 and everything expected afterwards. The defaults describe a mission
// that ends quietly: no lines, no notice, no taunt, nothing cleared, nobody paid or docked.
struct Case {
  const char* name;
  MissionRecord mission;
  World world;
  std::vector<Message> messages;
  std::string appended = "";  // to the announcement file
  bool ends = true;           // the slot holds the blank record afterwards
  const char* notice = "";
  double draw = -1;  // the taunt's draw after a reseed; -1: no taunt
  // The zeroed region is taken at the mission's own target sector, so kFighters for a mission on
  // sector 11 checks sector 11's bytes.
  Cleared cleared = Cleared::kNothing;
  int paid = 0;   // the player given the rewards
  int loser = 0;  // the player who lost 125 experience
};

// Each check compares whole files against a snapshot, so any stray write by the evaluation fails a
// case even when the visible outcome is right.
class EvaluationTest : public testing::GameFixture {
 protected:
  // Lays out the game anew: the game's files hold a pattern, so that a write
  // to any byte but the intended ones shows.
  void MakeGame(const MissionRecord& mission, const World& world) {
    // MakeGame is called afresh for every case and pass, so the previous case's run is dropped
    // before the files under it are rewritten.
    run.reset();
    Bytes twdata = FillWithPattern("TWData.Dat", kTwDataSize);
    // The pattern would leave random status bytes. Zeroing all 150 players' status first means
    // only the players set below can count as active.
    for (int p = 1; p <= 150; ++p) twdata[PlayerOffset(p) + player_field::kStatus] = 0;
    dir.Write("TWData.Dat", twdata);
    SetPlayer(2, "Zyra");
    SetPlayer(3, "Kel");
    // Status 2, unlike the default the others get, leaves Old on file but not active. Failure
    // still docks Old, while completion for Old is refused as a missing recipient.
    SetPlayer(7, "Old", 2);
    SetStanding(2, kZyra.experience, kZyra.alignment, kZyra.credits);
    SetStanding(3, kKel.experience, kKel.alignment, kKel.credits);
    SetStanding(7, kOld.experience, kOld.alignment, kOld.credits);
    // Zeroes the fighters in every sector the cases target, so only fighters42 decides whether a
    // fighter target remains. For sector 11 that means it is already gone.
    for (int s : {10, 11, 42, 200}) SetSectorFighters(s, 0);
    SetSectorFighters(42, world.fighters42);
    // The handle is released before the snapshot below reads TWData.Dat back, so the snapshot
    // includes the planet block.
    auto file = files->OpenOrCreate("TWData.Dat");
    PlanetBlock planet;
    planet.name = world.planetName;
    planet.ownerName = "Federal Bureau of Expansion";
    planet.sector = world.planetSector;
    WritePlanetBlock(*file, planet);
    file.reset();
    // 3000 and 4000 bytes reach past the Ferrengi and Alien regions that Zeroed expects cleared,
    // at 2815+54 and 3813+63.
    FillWithPattern("Ferrengi.Dat", 3000);
    FillWithPattern("Aliens.Dat", 4000);
    // The evaluation creates the file as TwOpenG.Dat, so a previous case may have left it under a
    // different letter case. Every spelling is removed before the case writes its own.
    for (const auto& name : dir.Names()) {
      if (SameNameIgnoringCase(name, "TWOPENG.DAT")) {
        dir.Remove(name);
      }
    }
    // Every announcement file begins with a kill of a name no mission targets, so a search must
    // skip non-matching lines before reaching the case's news.
    if (world.news) dir.Write("TWOPENG.DAT", kOldNews + world.news);
    dir.Write("TWSMF.Dat", Bytes{});
    // Six blank records first put the mission into slot 7. The blanks use experience 2, while an
    // ended slot gets kGeneratorBlankExperience, so a rewritten neighbour would show.
    WriteMissionFile({BlankMissionRecord(2), BlankMissionRecord(2), BlankMissionRecord(2),
                      BlankMissionRecord(2), BlankMissionRecord(2), BlankMissionRecord(2),
                      mission});
    before_.twdata = dir.Read("TWData.Dat");
    before_.ferrengi = dir.Read("Ferrengi.Dat");
    before_.aliens = dir.Read("Aliens.Dat");
    before_.missions = dir.Read("Missions.Dat");
    // Only seeds added after this count are compared, which hides any reseeding done while laying
    // out the game.
    before_.seeds = random.seeds().size();
  }

  // Shows the slot counter as the run does, then evaluates the slot; its
  // searches are answered by the run's one pass when they were `prepared`,
  // and each made alone otherwise.
  void Evaluate(bool prepared = true) {
    // Unprepared, the evaluation makes each of the slot's searches alone. Check runs both ways and
    // expects identical results.
    GeneratorRun& r = OpenRun();
    if (prepared) PrepareAnnouncementSearches(r);
    // The run's screen is reproduced: "Analyzing Missions..." fills columns 1–21 and " 7 " fills
    // 22–24, leaving the cursor at column 25 where a notice would begin.
    screen.Clear();
    screen.MoveTo(6, 1);
    screen.SetColor(kLightGreen);
    screen.Print("Analyzing Missions...");
    screen.MoveTo(6, 22);
    screen.SetColor(kYellow);
    screen.Print(" 7 ");
    // The mission is read back through the run's own mission file, so the evaluation sees the
    // record exactly as MakeGame wrote it.
    EvaluateMission(r, kSlot, ReadMissionRecord(*r.files.missions, kSlot));
  }

  // Every byte of the game's files is as before except the regions, which
  // may differ; `zeroed` holds zero bytes only.
  void ExpectOnlyChanged(std::vector<Region> regions, const Region& zeroed) {
    // A zeroed region is also an allowed change; it must additionally be all zero bytes, as
    // checked below.
    if (!zeroed.file.empty()) regions.push_back(zeroed);
    const std::pair<std::string, const Bytes*> files[] = {{"TWData.Dat", &before_.twdata},
                                                          {"Ferrengi.Dat", &before_.ferrengi},
                                                          {"Aliens.Dat", &before_.aliens}};
    for (const auto& [name, bytes] : files) {
      // Each differing offset must lie inside a region of the same file. An offset outside all
      // regions fails, naming the file and offset.
      for (size_t at : ChangedOffsets(name, *bytes)) {
        bool allowed = false;
        for (const Region& r : regions) {
          allowed = allowed || (r.file == name && at >= r.from && at < r.from + r.size);
        }
        EXPECT_TRUE(allowed) << name << " changed at " << at;
      }
    }
    if (!zeroed.file.empty()) {
      const Bytes now = dir.Read(zeroed.file);
      for (size_t i = zeroed.from; i < zeroed.from + zeroed.size; ++i) {
        EXPECT_EQ(now.at(i), 0) << zeroed.file << " " << i;
      }
    }
  }

  // Slot 7 holds `slot7`; the other slots are as they were.
  void ExpectSlot(const MissionRecord& slot7) {
    EXPECT_EQ(Slot(kSlot), slot7);
    Bytes now = dir.Read("Missions.Dat");
    ASSERT_EQ(now.size(), before_.missions.size());
    // Slot 7's old bytes are copied over the new ones, so the equality that follows fails only if
    // a record other than slot 7 changed.
    const auto from = static_cast<std::ptrdiff_t>((kSlot - 1) * kRecordSize);
    std::copy(before_.missions.begin() + from, before_.missions.begin() + from + kRecordSize,
              now.begin() + from);
    EXPECT_TRUE(now == before_.missions) << "another record changed";
  }

  // Row 6 shows the counter, and the notice behind it in colour 12 with the
  // slot number and its blanks; the cursor then stands on the next line.
  void ExpectNotice(const std::string& notice) {
    // With no notice, the counter's trailing blank does not appear in the row text, and the cursor
    // stays at column 25 just after " 7 ".
    if (notice.empty()) {
      EXPECT_EQ(screen.RowText(6), "Analyzing Missions... 7");
      EXPECT_EQ(screen.row(), 6);
      EXPECT_EQ(screen.column(), 25);
      return;
    }
    EXPECT_EQ(screen.RowText(6), "Analyzing Missions... 7 " + notice + " 7");
    // The notice begins at column 25 and " 7 " follows it. For kInvalid, 41 characters long, last
    // = 24 + 41 + 3 = 68, so columns 25–68 are light red and column 69 is not.
    const int last = 24 + static_cast<int>(notice.size()) + 3;  // the trailing blank
    for (int column = 25; column <= last; ++column) {
      EXPECT_EQ(screen.cell(6, column).color, kLightRed) << column;
    }
    EXPECT_NE(screen.cell(6, last + 1).color, kLightRed);
    // After a notice the cursor goes to the start of row 7, which
    // NoticesInARunStandBehindTheSlotCounter relies on to keep row 7 blank.
    EXPECT_EQ(screen.row(), 7);
    EXPECT_EQ(screen.column(), 1);
  }

  void ExpectStanding(int p, const Standing& s) {
    auto twdata = files->OpenOrCreate("TWData.Dat");
    EXPECT_EQ(ReadPlayerExperience(*twdata, p), s.experience) << p;
    EXPECT_EQ(ReadPlayerAlignment(*twdata, p), s.alignment) << p;
    // Credits are stored as a 48-bit real; decoding it gives a double that equals the exact sums
    // used here, such as 5000 + 55000.
    EXPECT_EQ(DecodeReal48(ReadPlayerCredits(*twdata, p)), s.credits) << p;
  }

  // Lays out each case's game, evaluates the slot and checks everything
  // that may have changed.
  void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      // Every case runs once with the run's shared pass and once with a search per question, and
      // the two must agree in every check.
      for (bool prepared : {true, false}) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(prepared ? "the run's pass" : "a search each");
        MakeGame(c.mission, c.world);
        if (c.draw >= 0) random.Add({c.draw});
        ASSERT_NO_THROW(Evaluate(prepared));
        EXPECT_EQ(Messages(), c.messages);
        const std::string news = c.world.news ? kOldNews + c.world.news : "";
        EXPECT_EQ(Announcements(), news + c.appended);
        // When no file existed before, an appended line must create one under this letter case; a
        // directory listing elsewhere pins down that spelling.
        if (!c.appended.empty() && !c.world.news) {
          EXPECT_TRUE(dir.Exists("TwOpenG.Dat"));  // the name a failed rescue creates it under
        }
        ExpectSlot(c.ends ? BlankMissionRecord(kGeneratorBlankExperience) : c.mission);
        ExpectNotice(c.notice);
        const std::vector<double> seeds(
            random.seeds().begin() + static_cast<std::ptrdiff_t>(before_.seeds),
            random.seeds().end());
        // A case with a taunt must reseed exactly once, from the fixed clock; a case without one
        // must not reseed at all.
        EXPECT_EQ(seeds, c.draw >= 0 ? std::vector<double>{kSeed} : std::vector<double>{});
        EXPECT_EQ(random.remaining(), 0u);

        std::vector<Region> standings;
        for (int p : {c.paid, c.loser}) {
          // The payee's or loser's 10 bytes starting at the alignment field may change; these
          // cover the standing fields checked below.
          if (p != 0)
            standings.push_back({"TWData.Dat", PlayerOffset(p) + player_field::kAlignment, 10});
        }
        // Cases with no target sector still call TargetSector, but the region is only used when
        // the case clears a sector kind.
        ExpectOnlyChanged(standings, Zeroed(c.cleared, TargetSector(c.mission)));
        for (int p : {2, 3, 7}) {
          Standing expected = p == 2 ? kZyra : p == 3 ? kKel : kOld;
          if (p == c.paid) {
            expected = {static_cast<int16_t>(expected.experience + 250),
                        static_cast<int16_t>(expected.alignment + 40), expected.credits + 55000};
          }
          // A case could name the same player as payee and loser, in which case both adjustments
          // apply to that one standing.
          if (p == c.loser) expected.experience = static_cast<int16_t>(expected.experience - 125);
          ExpectStanding(p, expected);
        }
      }
    }
  }

  // Snapshot taken at the end of MakeGame, just before the evaluation, and compared against after
  // it.
  struct {
    Bytes twdata, ferrengi, aliens, missions;
    size_t seeds = 0;
  } before_;
};

TEST_F(EvaluationTest, CompletionByKind) {
  // The thank-you goes to the recipient with flag 1; the three reward lines that follow carry flag
  // 0.
  const Message thanks_vuji = Sent("~EThank you for destroying Vuji Faevvus!", 2, 1);
  // Kill lines read "<player>~6 DESTROYED ~1<target>". Player names match only in exact letter
  // case. A public mission (recipient 0) pays the destroyer and appends a line to the announcement
  // file. Sector kinds are judged on the game's data instead of the file. Recipients 1 and 150 are
  // invalid, while an inactive 7 is reported as nonexistent.
  const std::vector<Case> cases = {
      {.name = "Ferrengi destroyed by the recipient",
       .mission = Mission(1, 1, 2, kVuji),
       .world = {.news = "Zyra~6 DESTROYED ~1Vuji Faevvus\r\n"},
       .messages = Join({{thanks_vuji}, Rewards(2)}),
       .cleared = Cleared::kFerrengi,
       .paid = 2},
      {.name = "Ferrengi destroyed by another player: over, nothing paid, nothing lost",
       .mission = Mission(1, 1, 2, kVuji),
       .world = {.news = "Kel~6 DESTROYED ~1Vuji Faevvus\r\n"},
       .messages = {Sent("~EIntelligence reports that ~2Kel~E destroyed Vuji Faevvus first: your "
                         "mission is over.",
                         2, 1)},
       .cleared = Cleared::kFerrengi},
      {.name = "Alien destroyed by the recipient, the line naming more",
       .mission = Mission(1, 2, 3, kAxia),
       .world = {.news = "x\r\n<Kel~6 DESTROYED ~1Axia Najapi> in sector 77\r\n"},
       .messages = Join({{Sent("~EThank you for destroying Axia Najapi!", 3, 1)}, Rewards(3)}),
       .cleared = Cleared::kAlien,
       .paid = 3},
      {.name = "Alien, name in other letter case: someone else's",
       .mission = Mission(1, 2, 3, kAxia),
       .world = {.news = "kel~6 DESTROYED ~1Axia Najapi\r\n"},
       .messages = {Sent("~EIntelligence reports that someone else destroyed Axia Najapi first: "
                         "your mission is over.",
                         3, 1)},
       .cleared = Cleared::kAlien},
      {.name = "public Alien: only the destroyer is told and paid, everyone hears who won",
       .mission = Mission(1, 2, 0, kAxia),
       .world = {.news = "Kel~6 DESTROYED ~1Axia Najapi\r\n"},
       .messages = Join({{Sent("~EThank you for destroying Axia Najapi!", 3, 1)}, Rewards(3)}),
       .appended = "~2Kel~5 destroyed ~1Axia Najapi~5 and won the Federation's reward!\r\n",
       .cleared = Cleared::kAlien,
       .paid = 3},
      {.name = "public Ferrengi destroyed by no player: nobody told, nobody paid",
       .mission = Mission(1, 1, 0, kVuji),
       .world = {.news = "~5A Dyranen DESTROYED ~1Vuji Faevvus\r\n"},
       .messages = {},
       .appended = "~1Vuji Faevvus~5 was destroyed!\r\n",
       .cleared = Cleared::kFerrengi},
      {.name = "public Ferrengi not destroyed",
       .mission = Mission(1, 1, 0, kVuji),
       .world = {.news = "Kel~6 DESTROYED ~1Vuji\r\n"},
       .messages = {},
       .ends = false},
      {.name = "Ferrengi for recipient 1",
       .mission = Mission(1, 1, 1, kVuji),
       .world = {.news = "Zyra~6 DESTROYED ~1Vuji Faevvus\r\n"},
       .messages = {},
       .notice = kInvalid},
      {.name = "Ferrengi for recipient 150",
       .mission = Mission(1, 1, 150, kVuji),
       .world = {},
       .messages = {},
       .notice = kInvalid},
      {.name = "Alien for an inactive recipient",
       .mission = Mission(1, 2, 7, kAxia),
       .world = {.news = "Old~6 DESTROYED ~1Axia Najapi\r\n"},
       .messages = {},
       .notice = kNonexistent},
      {.name = "Ferrengi, zero bytes in the target stay in the search",
       .mission = Mission(1, 1, 2, SectorTarget('V')),
       .world = {.news = "Zyra~6 DESTROYED ~1V\r\n"},
       .messages = {},
       .ends = false},
      {.name = "Fighters in sector 42 destroyed",
       .mission = Mission(1, 3, 2, k42),
       .world = {.fighters42 = 0, .news = nullptr},
       .messages = Join(
           {{Sent("~EThank you for destroying the fighters in sector 42!", 2, 1)}, Rewards(2)}),
       .cleared = Cleared::kFighters,
       .paid = 2},
      {.name = "Fighters in sector 42 still there",
       .mission = Mission(1, 3, 2, k42),
       .world = {.news = nullptr},
       .messages = {},
       .ends = false},
      {.name = "Fighters in sector 11",
       .mission = Mission(1, 3, 2, SectorTarget(11)),
       .world = {.news = nullptr},
       .messages = Join(
           {{Sent("~EThank you for destroying the fighters in sector 11!", 2, 1)}, Rewards(2)}),
       .cleared = Cleared::kFighters,
       .paid = 2},
      {.name = "Fighters in sector 10",
       .mission = Mission(1, 3, 2, SectorTarget(10)),
       .world = {.news = nullptr},
       .messages = {},
       .notice = kInvalid},
      {.name = "public Fighters destroyed: everyone thanked, nobody told of a reward",
       .mission = Mission(1, 3, 0, k42),
       .world = {.fighters42 = 0, .news = nullptr},
       .messages = {Sent("~EThank you for destroying the fighters in sector 42!", 0, 1)},
       .cleared = Cleared::kFighters},
      {.name = "occupied Star Port destroyed by the recipient",
       .mission = Mission(1, 4, 2, k42),
       .world = {.news = "Zyra~6 DESTROYED ~5the Star Port in sector ~242\r\n"},
       .messages =
           Join({{Sent("~EThank you for destroying the occupied Star Port!", 2, 1)}, Rewards(2)}),
       .cleared = Cleared::kPortTable,
       .paid = 2},
      {.name = "occupied Star Port, the number with a blank",
       .mission = Mission(1, 4, 2, k42),
       .world = {.news = "Zyra~6 DESTROYED ~5the Star Port in sector ~2 42\r\n"},
       .messages = {},
       .ends = false},
      {.name = "public occupied Star Port, no line destroying it: no fight, no pay",
       .mission = Mission(1, 4, 0, k42),
       .world = {.news = nullptr},
       .messages = {},
       .ends = false},
      {.name = "public occupied Star Port destroyed: nobody it could pay",
       .mission = Mission(1, 4, 0, k42),
       .world = {.news = "Zyra~6 DESTROYED ~5the Star Port in sector ~242\r\n"},
       .messages = {},
       .ends = false},
      {.name = "occupied Star Port in sector 4 never completes",
       .mission = Mission(1, 4, 2, SectorTarget(4)),
       .world = {.news = nullptr},
       .messages = {},
       .ends = false},
      {.name = "occupied planet taken",
       .mission = Mission(1, 5, 3, k42),
       .world = {.planetSector = 43, .news = nullptr},
       .messages =
           Join({{Sent("~EThank you for destroying the occupied Planet!", 3, 1)}, Rewards(3)}),
       .cleared = Cleared::kPortValue,
       .paid = 3},
      {.name = "occupied planet still there",
       .mission = Mission(1, 5, 3, k42),
       .world = {.news = nullptr},
       .messages = {},
       .ends = false},
      {.name = "occupied planet in sector 4 never completes",
       .mission = Mission(1, 5, 3, SectorTarget(4)),
       .world = {.news = nullptr},
       .messages = {},
       .ends = false},
      {.name = "Rescue Port: the thank-you is no first line",
       .mission = Mission(3, 4, 2, k42),
       .world = {.fighters42 = 0, .news = nullptr},
       .messages = Join({{Sent("~EThank you for rescuing us, Zyra!", 2, 0)}, Rewards(2)}),
       .cleared = Cleared::kPortTable,
       .paid = 2},
      {.name = "Rescue Planet",
       .mission = Mission(3, 5, 3, k42),
       .world = {.fighters42 = 0, .news = nullptr},
       .messages = Join({{Sent("~EThank you for rescuing us, Kel!", 3, 0)}, Rewards(3)}),
       .cleared = Cleared::kPortValue,
       .paid = 3},
      {.name = "Rescue with subtype 9",
       .mission = Mission(3, 9, 2, k42),
       .world = {.fighters42 = 0, .news = nullptr},
       .messages = Join({{Sent("~EThank you for rescuing us, Zyra!", 2, 0)}, Rewards(2)}),
       .paid = 2},
      {.name = "Rescue still under attack",
       .mission = Mission(3, 4, 2, k42),
       .world = {.news = nullptr},
       .messages = {},
       .ends = false},
      {.name = "Rescue in sector 10",
       .mission = Mission(3, 4, 2, SectorTarget(10)),
       .world = {.news = nullptr},
       .messages = {},
       .notice = kInvalid},
      {.name = "type 1 subtype 6 runs on",
       .mission = Mission(1, 6, 2, SectorTarget(200)),
       .world = {.news = nullptr},
       .messages = {},
       .ends = false},
      {.name = "type 2 runs on",
       .mission = Mission(2, 3, 2, SectorTarget(200)),
       .world = {.news = nullptr},
       .messages = {},
       .ends = false},
      {.name = "type 4 is invalid",
       .mission = Mission(4, 3, 2, SectorTarget(200)),
       .world = {.news = nullptr},
       .messages = {},
       .notice = kInvalid},
  };
  // Each case runs twice, once per search mode, with the game laid out anew each time.
  Check(cases);
}

// The player a kill line names is the one whose name is the longest that
// ends right before "~6 DESTROYED ~1" there, among every player's name: a
// personal mission completes only on its recipient's line and ends on
// another's, a public one pays the lowest numbered active player that a
// line names.
TEST_F(EvaluationTest, AKillLineNamesTheLongestNameThatEndsBeforeIt) {
  struct Player {
    int number;
    const char* name;
    // Status 1 makes a player active; the "gone" roster sets 0 to show that an inactive player's
    // name is never matched.
    uint8_t status = 1;
  };
  const std::vector<Player> vanes = {{2, "Vane"}, {4, "Tessaly Vane"}};
  const std::vector<Player> twins = {{2, "Vane"}, {5, "Vane"}};
  const std::vector<Player> zyras = {{2, "Zyra"}, {3, "Zyra Kel"}};
  const std::vector<Player> gone = {{2, "Vane"}, {4, "Tessaly Vane", 0}};
  // Used for both fields: a personal mission that nobody named ends as destroyed by someone else
  // with destroyer 0, and the public one completes paying nobody.
  constexpr int kNobody = 0;
  const struct {
    const char* name;
    std::vector<Player> players;
    std::string lines;
    int recipient;    // of the personal mission
    int named;        // whom the lines name for it: its recipient completes it,
                      // another ends it
    int publicPayee;  // the public mission is completed and pays this player
  } cases[] = {
      {"a name that ends another", vanes, "Tessaly Vane~6 DESTROYED ~1Gorlak", 2, 4, 4},
      {"the longer name's own kill", vanes, "Tessaly Vane~6 DESTROYED ~1Gorlak", 4, 4, 4},
      {"the shorter name's kill", vanes, "Vane~6 DESTROYED ~1Gorlak", 4, 2, 2},
      {"a name that starts another", zyras, "Zyra Kel~6 DESTROYED ~1Gorlak", 2, 3, 3},
      {"two equal names", twins, "Vane~6 DESTROYED ~1Gorlak", 5, 5, 2},
      {"a colour code before the name", vanes, "~2Tessaly Vane~6 DESTROYED ~1Gorlak", 4, 4, 4},
      {"an inactive player with the longer name", gone, "Tessaly Vane~6 DESTROYED ~1Gorlak", 2,
       kNobody, kNobody},
      {"no player's name", vanes, "A Dyranen~6 DESTROYED ~1Gorlak", 2, kNobody, kNobody},
      {"the recipient's line after another's", vanes,
       "Tessaly Vane~6 DESTROYED ~1Gorlak\r\nVane~6 DESTROYED ~1Gorlak", 2, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A zeroed TWData.Dat leaves only the listed players with names and statuses, so no other name
    // can be matched.
    dir.Write("TWData.Dat", Bytes(kTwDataSize, 0));
    for (const Player& p : c.players) SetPlayer(p.number, p.name, p.status);
    dir.Write("TWOPENG.DAT", kOldNews + c.lines + "\r\n");
    const MissionRecord personal = Mission(1, 1, static_cast<uint8_t>(c.recipient),
                                           NameTarget("Gorlak"));
    const MissionRecord open = Mission(1, 1, 0, NameTarget("Gorlak"));
    // The personal mission goes in slot 1 and the public one in slot 2, so
    // PrepareAnnouncementSearches sees both targets.
    WriteMissionFile({personal, open});
    for (bool prepared : {true, false}) {
      SCOPED_TRACE(prepared ? "the run's pass" : "a search each");
      GeneratorRun& r = OpenRun();
      if (prepared) PrepareAnnouncementSearches(r);
      // JudgeMission changes no file, so both missions are judged against the same announcement
      // file in both search modes.
      const Verdict mine = JudgeMission(r, personal);
      const bool completed = c.named == c.recipient;
      EXPECT_EQ(mine.outcome, completed ? Outcome::kCompleted : Outcome::kDestroyedByOther);
      EXPECT_EQ(mine.payee, completed ? c.recipient : 0);
      EXPECT_EQ(mine.destroyer, completed ? 0 : c.named);
      // Any matching kill completes the public mission, even one naming no active player. With
      // "two equal names", players 2 and 5 are both named Vane, and the payee is 2, the lower
      // number.
      const Verdict everyone = JudgeMission(r, open);
      EXPECT_EQ(everyone.outcome, Outcome::kCompleted);
      EXPECT_EQ(everyone.payee, c.publicPayee);
    }
  }
}

TEST_F(EvaluationTest, FailureByKind) {
  // The first taunt drawn with 0.34 for an active recipient.
  const Message taunt_a3 = Sent("~EIt's people like you who give traders a bad name!", 2, 0);
  // Expiry decides before the target does: an expired mission fails even when its kill is on file.
  // Each case's draw picks its taunt line. Type 2 ends without any line, and invalid kinds show
  // the notice with no taunt.
  const std::vector<Case> cases = {
      {.name = "Ferrengi, even though destroyed",
       .mission = Expired(Mission(1, 1, 2, kVuji)),
       .world = {.news = "Zyra~6 DESTROYED ~1Vuji Faevvus\r\n"},
       .messages = {Sent("~EIntelligence reports that you have failed to destroy Vuji Faevvus!", 2,
                         1),
                    taunt_a3, Loss(2)},
       .draw = 0.34,
       .cleared = Cleared::kFerrengi,
       .loser = 2},
      {.name = "Alien, zero bytes in the target stay in the line",
       .mission = Expired(Mission(1, 2, 3, SectorTarget('A'))),
       .world = {.news = nullptr},
       .messages = {Sent("~EIntelligence reports that you have failed to destroy A" +
                             std::string(39, '\0') + "!",
                         3, 1),
                    Sent("~EWe would've been better off asking the Ferrengi for help!", 3, 0),
                    Loss(3)},
       .draw = 0.7,
       .cleared = Cleared::kAlien,
       .loser = 3},
      {.name = "public Ferrengi: the lines go to 0, nobody loses",
       .mission = Expired(Mission(1, 1, 0, kVuji)),
       .world = {.news = nullptr},
       .messages = {Sent("~EIntelligence reports that you have failed to destroy Vuji Faevvus!", 0,
                         1),
                    Sent("~EThe gods only know what havoc he'll wreak free and unbidden.", 0, 0)},
       .draw = 0.0,
       .cleared = Cleared::kFerrengi},
      {.name = "Ferrengi of an inactive recipient",
       .mission = Expired(Mission(1, 1, 7, kVuji)),
       .world = {.news = nullptr},
       .messages = {Sent("~EIntelligence reports that you have failed to destroy Vuji Faevvus!", 7,
                         1),
                    Sent("~EJust see if we give you any help next time you need it!", 7, 0),
                    Loss(7)},
       .draw = 0.5,
       .cleared = Cleared::kFerrengi,
       .loser = 7},
      {.name = "Fighters",
       .mission = Expired(Mission(1, 3, 2, k42)),
       .world = {.news = nullptr},
       .messages =
           {Sent(
                "~EIntelligence reports that you have failed to destroy the fighters in sector 42!",
                2, 1),
            Sent("~EYour lack of effort and skill really depresses the Federation.", 2, 0),
            Loss(2)},
       .draw = 0.2,
       .cleared = Cleared::kFighters,
       .loser = 2},
      {.name = "Fighters in sector 10 still fail",
       .mission = Expired(Mission(1, 3, 2, SectorTarget(10))),
       .world = {.news = nullptr},
       .messages =
           {Sent(
                "~EIntelligence reports that you have failed to destroy the fighters in sector 10!",
                2, 1),
            Sent("~EI hear they've got some babysitting classes in need of a teacher on Orion...",
                 2, 0),
            Loss(2)},
       .draw = 0.8,
       .cleared = Cleared::kFighters,
       .loser = 2},
      {.name = "occupied Star Port",
       .mission = Expired(Mission(1, 4, 2, k42)),
       .world = {.news = nullptr},
       .messages =
           {Sent("~EIntelligence reports that you have failed to destroy the enemy StarPort", 2, 1),
            Sent("~Ein sector 42!", 2, 0),
            Sent("~ENow we're going to have to fight for days to get them out of there!", 2, 0),
            Loss(2)},
       .draw = 0.9999,
       .cleared = Cleared::kPortTable,
       .loser = 2},
      {.name = "occupied planet named by the planet block",
       .mission = Expired(Mission(1, 5, 2, k42)),
       .world = {.news = nullptr},
       .messages = {Sent("~EWe're receiving reports of mercenary activity near the planet", 2, 1),
                    Sent("~EVoor I. It appears you failed to destroy it in time!", 2, 0),
                    Sent("~EIt wasn't *that* hard of a job, was it?", 2, 0), Loss(2)},
       .draw = 0.4,
       .cleared = Cleared::kPortValue,
       .loser = 2},
      {.name = "occupied planet whose block went elsewhere",
       .mission = Expired(Mission(1, 5, 2, k42)),
       .world = {.planetSector = 43, .news = nullptr},
       .messages = {Sent("~EWe're receiving reports of mercenary activity near the planet", 2, 1),
                    Sent("~Esector 42. It appears you failed to destroy it in time!", 2, 0),
                    Sent("~EYou know, it's never too late in life for a career change...", 2, 0),
                    Loss(2)},
       .draw = 0.6,
       .cleared = Cleared::kPortValue,
       .loser = 2},
      {.name = "Rescue Port",
       .mission = Expired(Mission(3, 4, 2, k42)),
       .world = {.fighters42 = 0},
       .messages = {Sent("~EIntelligence reports that the Star Port in sector 42 has", 2, 1),
                    Sent("~Ebeen completely taken over by the terrorists!", 2, 0),
                    Sent("~EI see rescue missions aren't your specialty, eh?", 2, 0), Loss(2)},
       .appended =
           "~5The Star Port in sector~1  42 ~5was captured\r\n~5by a ~Bterrorist group~5!\r\n",
       .draw = 0.75,
       .cleared = Cleared::kPortTable,
       .loser = 2},
      {.name = "Rescue Planet",
       .mission = Expired(Mission(3, 5, 3, k42)),
       .world = {},
       .messages = {Sent("~EIntelligence reports are flooding in from the Voor I area...", 3, 1),
                    Sent("~EWe've just received word that the pirate attack has succeeded!", 3, 0),
                    Sent("~EYour failure has cost the lives of countless millions!", 3, 0),
                    Loss(3)},
       .appended = "~5The planet ~1Voor I~5 was ~6DESTROYED~5 by ~2Star Pirates~5!\r\n",
       .draw = 0.1,
       .cleared = Cleared::kPortValue,
       .loser = 3},
      {.name = "Rescue Planet whose block has no name",
       .mission = Expired(Mission(3, 5, 3, k42)),
       .world = {.planetName = ""},
       .messages = {Sent("~EIntelligence reports are flooding in from the sector 42 area...", 3, 1),
                    Sent("~EWe've just received word that the pirate attack has succeeded!", 3, 0),
                    Sent("~EAre all the freelance traders this bad?", 3, 0), Loss(3)},
       .appended = "~5The planet ~1sector 42~5 was ~6DESTROYED~5 by ~2Star Pirates~5!\r\n",
       .draw = 0.7,
       .cleared = Cleared::kPortValue,
       .loser = 3},
      {.name = "Rescue with subtype 9",
       .mission = Expired(Mission(3, 9, 2, k42)),
       .world = {},
       .messages = {},
       .notice = kInvalid},
      {.name = "type 1 subtype 6",
       .mission = Expired(Mission(1, 6, 2, k42)),
       .world = {},
       .messages = {},
       .notice = kInvalid},
      {.name = "type 2 ends without a word",
       .mission = Expired(Mission(2, 1, 2, kVuji)),
       .world = {},
       .messages = {}},
      {.name = "type 9",
       .mission = Expired(Mission(9, 1, 2, kVuji)),
       .world = {},
       .messages = {},
       .notice = kInvalid},
  };
  // Every failure case that has a taunt also reseeds exactly once, which Check verifies.
  Check(cases);
}

TEST_F(EvaluationTest, TheLastDayIsStillCheckedAndTheDayAfterFails) {
  const struct {
    const char* name;
    int32_t startDay;
    uint8_t length;
    int16_t fighters;
    // Whether the mission fails; otherwise the fighter count decides between completing and
    // running on.
    bool fails;
  } cases[] = {
      {"the last day", kToday - 5, 5, 100, false},
      {"the last day, the target gone", kToday - 5, 5, 0, false},
      {"the day after", kToday - 6, 5, 100, true},
      {"the day after, the target gone the day before", kToday - 6, 5, 0, true},
      {"long after", kToday - 4000, 5, 100, true},
      {"a length of 0 on its day", kToday, 0, 100, false},
      {"a length of 0 the day after", kToday - 1, 0, 100, true},
      {"a length of 255", kToday - 255, 255, 100, false},
      {"a length of 255 the day after", kToday - 256, 255, 100, true},
      {"no start day", 0, 0, 100, false},
      {"a start day of 1", 1, 0, 100, true},
      {"a clock set back", kToday + 30, 5, 100, false},
      {"a start day far ahead", INT32_MAX, 5, 100, false},
      // The difference is taken in 32 bits, as the game's numbers are: from a
      // start day this far back it wraps round below zero.
      {"a difference past 32 bits", INT32_MIN + 5, 5, 100, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With length 5, a start of today−5 gives a difference of 5 and is still checked, while
    // today−6 gives 6 and fails. A start day of 0 never fails, start day 1 with length 0 does, and
    // a negative difference, from a clock set back, runs on.
    MissionRecord mission = Mission(1, kFighters, 2, k42, c.startDay);
    mission.missionLength = c.length;
    MakeGame(mission, {.fighters42 = c.fighters, .news = nullptr});
    // A failure draws one taunt, so one draw is queued only then.
    if (c.fails) random.Add({0.0});
    Evaluate();
    const std::vector<Message> messages = Messages();
    if (c.fails) {
      // Three lines on failure: the report, the taunt and the loss.
      ASSERT_EQ(messages.size(), 3u);
      EXPECT_EQ(
          messages[0].text,
          "~EIntelligence reports that you have failed to destroy the fighters in sector 42!");
      EXPECT_EQ(Slot(kSlot), BlankMissionRecord(kGeneratorBlankExperience));
    } else if (c.fighters == 0) {
      // Four lines on completion: the thank-you and the three reward lines.
      ASSERT_EQ(messages.size(), 4u);
      EXPECT_EQ(messages[0].text, "~EThank you for destroying the fighters in sector 42!");
      EXPECT_EQ(Slot(kSlot), BlankMissionRecord(kGeneratorBlankExperience));
    } else {
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(Slot(kSlot), mission);
    }
    EXPECT_EQ(random.remaining(), 0u);
  }
}

TEST_F(EvaluationTest, AMissingAnnouncementFileSearchesAsEmpty) {
  const MissionRecord alien = Mission(1, kAlien, 3, kAxia);
  const MissionRecord fighters = Mission(1, kFighters, 2, k42);
  // Fighters in 42 are cleared, but slot 7 holds an Alien mission, so only the missing
  // announcement file decides it: the mission runs on.
  MakeGame(alien, {.fighters42 = 0, .news = nullptr});
  ASSERT_NO_THROW(Evaluate(false));
  EXPECT_EQ(Slot(kSlot), alien);
  EXPECT_TRUE(Messages().empty());

  // In a whole run the public search finds nothing either, and the slots
  // after them are settled; no announcement file is made.
  WriteMissionFile({alien, Mission(1, kFerrengi, 0, kVuji), fighters});
  // Both draws go to the run's creation roll, which creates nothing with these values.
  random.Add({0.95, 0.95});  // the creation roll: 100, no mission
  ASSERT_EQ(RunWhole(), "");
  // Neither the personal Alien nor the public Ferrengi finds a kill. The fighter mission in slot 3
  // still completes because it is judged on sector data alone.
  EXPECT_EQ(Slot(1), alien);
  EXPECT_EQ(Slot(2), Mission(1, kFerrengi, 0, kVuji));
  EXPECT_EQ(Slot(3), BlankMissionRecord(kGeneratorBlankExperience));
  EXPECT_EQ(Messages(), Join({{Sent("~EThank you for destroying the fighters in sector 42!", 2, 1)},
                              Rewards(2)}));
  // Nothing was appended, so no announcement file is created under any spelling the evaluation
  // uses.
  EXPECT_FALSE(dir.Exists("TWOpenG.Dat"));
}

// Passes every call on, but refuses to open the announcement file for
// writing: the game may keep it read-only.
class ReadOnlyAnnouncements : public testing::ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  // Only the two opening calls that the evaluation can write through are refused. Opening for
  // reading still passes, so searches can read the file.
  std::unique_ptr<File> OpenOrCreate(std::string_view name) override {
    Refuse(name);
    return ForwardingFileSystem::OpenOrCreate(name);
  }
  std::unique_ptr<File> OpenExisting(std::string_view name) override {
    Refuse(name);
    return ForwardingFileSystem::OpenExisting(name);
  }

 private:
  static void Refuse(std::string_view name) {
    // The refusal matches the name in any letter case, as the game's file may be spelled.
    if (SameNameIgnoringCase(name, "TWOPENG.DAT")) {
      throw Error(ErrorKind::kIo, std::string(name) + ": Permission denied");
    }
  }
};

TEST_F(EvaluationTest, AReadOnlyAnnouncementFileIsSearched) {
  const MissionRecord personal = Mission(1, kAlien, 3, kAxia);
  const MissionRecord public_mission = Mission(1, kFerrengi, 0, kVuji);
  // The public mission's pilot is still about: nothing is announced.
  MakeGame(personal, {.news = "Kel~6 DESTROYED ~1Axia Najapi\r\nKel~6 DESTROYED ~1Vuji\r\n"});
  WriteMissionFile({personal, public_mission});
  ReadOnlyAnnouncements read_only(*files);
  // The run is built on the refusing file system, so any attempt to open the announcement file for
  // writing would throw out of RunGenerator.
  GeneratorPlatform seams{read_only, screen, clock, random};
  GeneratorRun own(seams);
  random.Add({0.95, 0.95});
  ASSERT_NO_THROW(RunGenerator(own));
  EXPECT_EQ(Slot(1), BlankMissionRecord(kGeneratorBlankExperience));
  EXPECT_EQ(Slot(2), public_mission);
  ExpectStanding(3, {static_cast<int16_t>(kKel.experience + 250),
                     static_cast<int16_t>(kKel.alignment + 40), kKel.credits + 55000});
}

TEST_F(EvaluationTest, OnlyAKillAfterTheCreationMarkerCompletes) {
  const std::string kill = "Kel~6 DESTROYED ~1Axia Najapi\r\n";
  const std::string anon = "~5A Ferrengi DESTROYED ~1Axia Najapi\r\n";
  // File offset where the case's news begins, just past kOldNews.
  const uint64_t old = kOldNews.size();
  const struct {
    const char* name;
    std::string news;
    uint64_t marker;
    bool completed;
  } cases[] = {
      {"no marker: the whole file", kill, 0, true},
      {"the kill before the marker", kill + "x\r\n", old + kill.size(), false},
      {"the marker at the kill's line end", kill, old + kill.size() - 2, false},
      {"the kill right at the marker", kill, old, true},
      {"the kill after the marker", "x\r\n" + kill, old + 3, true},
      {"the marker at the end of the file", kill, old + kill.size(), false},
      {"the file trimmed below the marker", kill, old + kill.size() + 1, true},
  };
  for (const auto& c : cases) {
    // Recipient 3 tests the personal mission and recipient 0 the public one. Kel's kill pays Kel
    // either way.
    for (uint8_t recipient : {3, 0}) {
      for (bool prepared : {true, false}) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(recipient);
        SCOPED_TRACE(prepared);
        MissionRecord mission = Mission(1, kAlien, recipient, kAxia);
        SetCreationMarker(mission, c.marker);
        MakeGame(mission, {.news = c.news.c_str()});
        Evaluate(prepared);
        EXPECT_EQ(Slot(kSlot),
                  c.completed ? BlankMissionRecord(kGeneratorBlankExperience) : mission);
        // Kel is paid for a public mission too, as its destroyer.
        ExpectStanding(3, c.completed ? Standing{static_cast<int16_t>(kKel.experience + 250),
                                                 static_cast<int16_t>(kKel.alignment + 40),
                                                 kKel.credits + 55000}
                                      : kKel);
      }
    }
  }
  // A public mission completed by a line after the marker is not paid to a
  // player whose kill stands before it.
  for (bool prepared : {true, false}) {
    MissionRecord mission = Mission(1, kAlien, 0, kAxia);
    SetCreationMarker(mission, old + kill.size());
    // Kel's named kill stands before the marker and the anonymous one after it. The mission
    // completes on the later line, and since that line names no player, Kel stays unpaid.
    MakeGame(mission, {.news = (kill + anon).c_str()});
    Evaluate(prepared);
    EXPECT_EQ(Slot(kSlot), BlankMissionRecord(kGeneratorBlankExperience));
    ExpectStanding(3, kKel);
  }
}

// A file system whose TWOPENG.DAT cannot be read before `from`.
class ReadableFrom : public testing::ForwardingFileSystem {
 public:
  ReadableFrom(FileSystem& base, uint64_t from) : ForwardingFileSystem(base), from_(from) {}
  std::unique_ptr<File> OpenForReading(std::string_view name) override {
    std::unique_ptr<File> file = ForwardingFileSystem::OpenForReading(name);
    if (!SameNameIgnoringCase(name, "TWOPENG.DAT")) return file;
    // Only the announcement file is guarded; the other files read without limits.
    return std::make_unique<Guarded>(std::move(file), from_);
  }

 private:
  class Guarded : public testing::ForwardingFile {
   public:
    Guarded(std::unique_ptr<File> file, uint64_t from)
        : ForwardingFile(std::move(file)), from_(from) {}
    // Only the starting offset is checked, so a read beginning at or after from_ may run to any
    // length.
    size_t Read(uint64_t offset, std::span<uint8_t> out) override {
      Check(offset);
      return base().Read(offset, out);
    }
    InPlace ScanInPlace(uint64_t offset, size_t size, AnchorScan& scan) override {
      Check(offset);
      return base().ScanInPlace(offset, size, scan);
    }

   private:
    void Check(uint64_t offset) const {
      // Reading before the limit throws an I/O error, which the test's ASSERT_NO_THROW turns into
      // a failure.
      if (offset < from_) throw Error(ErrorKind::kIo, "read at " + std::to_string(offset));
    }
    uint64_t from_;
  };
  uint64_t from_;
};

// The run's pass reads TWOPENG.DAT only from the oldest creation marker of
// the run's missions (less the few bytes that names before a place take),
// however long the file was before it.
TEST_F(EvaluationTest, TheRunReadsOnlyWhatFollowsTheOldestMarker) {
  // 20000 bytes of old file that the run's pass must never read.
  const std::string old(20000, '-');
  const std::string kill = "Kel~6 DESTROYED ~1Axia Najapi\r\n";
  for (uint8_t recipient : {3, 0}) {
    SCOPED_TRACE(recipient);
    MissionRecord mission = Mission(1, kAlien, recipient, kAxia);
    const uint64_t marker = kOldNews.size() + old.size();
    SetCreationMarker(mission, marker);
    MakeGame(mission, {.news = (old + "x\r\n" + kill).c_str()});
    // The guard allows 100 bytes before the marker, the slack the existing comment above the test
    // allows for names before a place; any read earlier throws.
    ReadableFrom guarded(*files, marker - 100);
    GeneratorPlatform guarded_platform{guarded, screen, clock, random, events};
    GeneratorRun r(guarded_platform);
    // The run is assembled by hand in the order it needs: files, then parameters, then active
    // players, then the prepared searches, then the evaluation.
    r.files = OpenGameFiles(guarded);
    r.parameters = ReadParameterRecord(*r.files.missions);
    ReadActivePlayers(r);
    PrepareAnnouncementSearches(r);
    ASSERT_NO_THROW(EvaluateMission(r, kSlot, ReadMissionRecord(*r.files.missions, kSlot)));
    // The run's files are closed before the slot is read back through the fixture.
    r.files.Close();
    EXPECT_EQ(Slot(kSlot), BlankMissionRecord(kGeneratorBlankExperience));
    ExpectStanding(3, {static_cast<int16_t>(kKel.experience + 250),
                       static_cast<int16_t>(kKel.alignment + 40), kKel.credits + 55000});
  }
}

// A run's own lines are read by the searches of the slots after them: here a
// failed planet rescue names a planet whose name reads as a kill.
TEST_F(EvaluationTest, ALaterSlotFindsTheRunsOwnAnnouncement) {
  const MissionRecord rescue = Expired(Mission(3, kPlanet, 2, k42));
  const MissionRecord public_mission = Mission(1, kFerrengi, 0, kVuji);
  // A failed planet rescue appends "The planet ~1<name>~5 was ~6DESTROYED...". The planet name
  // embeds "Kel~6 DESTROYED ~1Vuji Faevvus", so the appended line itself reads as Kel's kill.
  MakeGame(rescue, {.planetName = "Kel~6 DESTROYED ~1Vuji Faevvus", .news = ""});
  WriteMissionFile({rescue, public_mission});
  // Two draws for the creation roll, then 0.0 for the rescue's taunt. The public Ferrengi then
  // completes without a taunt.
  random.Add({0.95, 0.95, 0.0});  // the creation roll, then the taunt
  ASSERT_EQ(RunWhole(), "");
  EXPECT_EQ(Slot(2), BlankMissionRecord(kGeneratorBlankExperience));
  const std::vector<Message> messages = Messages();
  // Four lines for the failed rescue, then Kel's thank-you at index 4 and the three reward lines.
  ASSERT_EQ(messages.size(), 4u + 1 + 3);  // failure, the thanks, the reward lines
  EXPECT_EQ(messages[4], Sent("~EThank you for destroying Vuji Faevvus!", 3, 1));
  ExpectStanding(3, {static_cast<int16_t>(kKel.experience + 250),
                     static_cast<int16_t>(kKel.alignment + 40), kKel.credits + 55000});
}

TEST_F(EvaluationTest, NoSearchWithoutAnActivePlayer) {
  const MissionRecord mission = Mission(1, kFerrengi, 0, kVuji);
  MakeGame(mission, {.news = nullptr});
  SetPlayer(2, "Zyra", 0);
  SetPlayer(3, "Kel", 0);
  Evaluate();
  // With no active player, the public mission is not searched, so it stays and nothing is written.
  EXPECT_EQ(Slot(kSlot), mission);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Announcements(), "");
}

TEST_F(EvaluationTest, TwoFailedRescuesInOneRunAreAnnouncedInSlotOrder) {
  const MissionRecord port = Expired(Mission(3, kPort, 2, SectorTarget(200)));
  const MissionRecord planet = Expired(Mission(3, kPlanet, 3, k42));
  MakeGame(port, {.news = nullptr});
  WriteMissionFile({BlankMissionRecord(2), port, BlankMissionRecord(2), planet});
  // Two draws for the creation roll, then one taunt for each failed rescue.
  random.Add({0.95, 0.95, 0.0, 0.0});  // the creation roll, then one taunt each
  ASSERT_EQ(RunWhole(), "");
  // Missions.Hst is made by the whole run; the announcement file appears once, under the
  // TwOpenG.Dat spelling.
  EXPECT_EQ(dir.Names(),
            (std::vector<std::string>{"Aliens.Dat", "Ferrengi.Dat", "Missions.Dat", "Missions.Hst",
                                      "TWData.Dat", "TWSMF.Dat", "TwOpenG.Dat"}));
  // Slot 2's port line comes before slot 4's planet line, matching the slot order. The sector
  // number is printed with leading blanks.
  EXPECT_EQ(Announcements(),
            "~5The Star Port in sector~1  200 ~5was captured\r\n"
            "~5by a ~Bterrorist group~5!\r\n"
            "~5The planet ~1Voor I~5 was ~6DESTROYED~5 by ~2Star Pirates~5!\r\n");
  // Three reseeds (the creation roll and one per taunt), all from the fixed clock.
  EXPECT_EQ(random.seeds(), std::vector<double>(3, kSeed));
  // Every seeding mixes the date and entropy of its own.
  for (size_t i = 0; i < random.seed_parts().size(); ++i) {
    EXPECT_EQ(random.seed_parts()[i].now.day, clock.Now().day);
    // The entropy counts 1, 2, 3 across the reseeds, so no two seedings mix the same parts.
    EXPECT_EQ(random.seed_parts()[i].entropy, i + 1);
  }
  const std::vector<Message> messages = Messages();
  // Four lines per failed rescue: two report lines, the taunt and the loss.
  ASSERT_EQ(messages.size(), 8u);
  EXPECT_EQ(messages[0].recipient, 2);
  EXPECT_EQ(messages[4].recipient, 3);
  EXPECT_EQ(Slot(2), BlankMissionRecord(kGeneratorBlankExperience));
  EXPECT_EQ(Slot(4), BlankMissionRecord(kGeneratorBlankExperience));
}

TEST_F(EvaluationTest, NoticesInARunStandBehindTheSlotCounter) {
  MissionRecord invalid = Mission(1, kFerrengi, 1, kVuji);
  MakeGame(invalid, {});
  // Eleven blank slots ahead of the invalid one put its notice at slot 12.
  std::vector<MissionRecord> slots(12, BlankMissionRecord(2));
  slots[11] = invalid;
  WriteMissionFile(slots);
  random.Add({0.95, 0.95});
  ASSERT_EQ(RunWhole(), "");
  // Slot 12's notice, behind the counter that went on to 50 in its place.
  EXPECT_EQ(screen.RowText(6),
            "Analyzing Missions... 50 Invalid Mission Data--Terminating Mission 12");
  // After the notice the cursor went to row 7, yet nothing the run printed later landed there.
  EXPECT_EQ(screen.RowText(7), "");
  EXPECT_EQ(Slot(12), BlankMissionRecord(kGeneratorBlankExperience));
}

}  // namespace
}  // namespace corvane
