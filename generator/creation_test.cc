// Mission creation on a temporary game directory: a scripted random source
// decides every draw, the host files are prefilled with a pattern, and each
// test compares the files byte for byte with what the mission must write.
#include "generator/creation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/error.h"
#include "common/coding.h"
#include "common/host_files.h"
#include "common/real48.h"
#include "common/startup.h"
#include "testing/game_fixture.h"
#include "generator/rewards.h"

namespace corvane {
namespace {

using testing::Bytes;
using testing::Message;

// One write the mission must make: these bytes at this offset.
struct Patch {
  uint64_t offset;
  Bytes bytes;
};

Bytes Int16(int value) {
  return {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF)};
}

// A counted name: its length, its characters, zero bytes up to `capacity`.
Bytes Name(const std::string& name, size_t capacity) {
  Bytes bytes(capacity + 1, 0);
  bytes[0] = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), bytes.begin() + 1);
  return bytes;
}

Bytes Join(const std::vector<Bytes>& parts) {
  Bytes bytes;
  for (const Bytes& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

Target PilotTarget(const std::string& name) {
  Target target;
  target.fill(' ');
  std::copy(name.begin(), name.end(), target.begin());
  return target;
}

Target SectorByte(uint8_t sector) {
  Target target{};
  target[0] = sector;
  return target;
}

// The fixed clock's 12 December 2026, 14:30:15.25.
constexpr double kT = 52215.25;
constexpr int32_t kDay = 13495;
const char kTime[] = "02:30:15 PM";
const char kDate[] = "12/12/38";

constexpr int kSlot = 3;  // slots 1 and 2 hold missions

// A free slot whose bytes are not those of a blank record: creation sets
// every field, the spare bytes to the creation marker.
MissionRecord FreeSlot() {
  MissionRecord free = BlankMissionRecord(kGeneratorBlankExperience);
  free.recipient = 9;
  free.target = SectorByte(77);
  free.alignmentReward = 77;
  free.creditReward = 12345;
  free.spare = {9, 8, 7, 6};
  free.startDay = 4242;
  return free;
}

MissionRecord Mission(uint8_t type, uint8_t sub_type, uint8_t length, uint8_t recipient,
                      const Target& target, int16_t experience, int16_t alignment,
                      int32_t credits, int32_t start_day = kDay) {
  MissionRecord r = FreeSlot();
  r.missionType = type;
  r.missionSubType = sub_type;
  r.missionLength = length;
  r.recipient = recipient;
  r.target = target;
  r.experienceReward = experience;
  r.alignmentReward = alignment;
  r.creditReward = credits;
  r.startDay = start_day;
  SetCreationMarker(r, 0);  // no announcement file before the creation
  return r;
}

std::vector<Message> Briefing(int recipient, const std::vector<std::string>& lines) {
  std::vector<Message> messages;
  for (const std::string& line : lines) {
    messages.push_back({line, recipient, messages.empty() ? 1 : 0, kTime, kDate});
  }
  return messages;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

const char kHeader[] = "~CThe Federation ~5sent this universal subspace message on ~2\x08";

// A Port mission for player 3 in sector 12: the draws, and the writes into
// TWDATA.DAT in the order they are made.
const std::vector<int> kPortPlayers = {3, 4, 7};
const std::vector<double> kPortDraws = {
    0.5,   // length 13
    0.5,   // k = 2 of 3: player 4
    0.5,   // type: Rescue
    0.0,   // k2 = 1: player 3
    0.25,  // subtype 4, Port
    0.5,   // port value 153
    0.0,   // sector 12
    0.5,   // fighters 1601
    0.5,   // experience floor(160.05 + 100)
    0.25,  // alignment floor(40.025 + 1)
};
const std::vector<Patch> kPortWrites = {
    {20634, Int16(153)},  // port value
    {20648, Int16(-2)},   // fighter code
    {20642, Int16(1601)},  // fighters
};

// A Planet mission with one active player, 6, that neither draw reaches: it
// goes to player 2.
const std::vector<int> kPlanetPlayers = {6};
const std::vector<double> kPlanetDraws = {
    0.25,    // length 7
    0.25,    // k = 0: everyone
    0.75,    // type: Rescue
    0.75,    // k2 = 2 = N + 1: nobody, so 0, then 2
    0.5,     // subtype 5, Planet
    0.15,    // row 2, "Voor I"
    0.9,     // type code 5
    0.5,     // sector 134
    0.0,     // fighters 101
    0.5,     // level 2
    0.5,     // amount 4: 1501
    0.5,     // amount 5: 901
    0.25,    // amount 6: 201
    0.75,    // amount 7: 301
    0.0,     // amount 1: 1
    0.5,     // amount 2: 151
    0.9999,  // amount 3: 300
    0.5,     // experience 101
    0.25,    // alignment 51
};
const std::vector<Patch> kPlanetWrites = {
    {201978, Join({Name("Voor I", 41), Name("Federal Bureau of Expansion", 41)})},
    {202082, Int16(5)},    // type code
    {202090, Int16(134)},  // sector
    {36014, Int16(101)},   // sector 134's fighters
    {36020, Int16(-2)},    // and their code
    {202094, Int16(2)},    // player
    {202088, Int16(2)},    // level
    {202070, Int16(1501)},
    {202072, Int16(901)},
    {202074, Int16(201)},
    {202086, Int16(301)},
    {202064, Int16(1)},
    {202066, Int16(151)},
    {202068, Int16(300)},
    {202076, Int16(0)},  // the zero word
};

class CreationTest : public testing::GameFixture {
 protected:
  // The host files filled with a pattern, these players active (and no
  // other of 1 to 150), no fighters in any sector, MISSIONS.DAT with two
  // missions and the free slot.
  void Prepare(const std::vector<int>& active, int16_t base = 100) {
    run.reset();
    for (const char* name : {"TWSMF.DAT", "TWOPENG.DAT"}) {
      if (!files->Find(name).empty()) files->Remove(name);
    }
    Bytes twdata = FillWithPattern(kTwDataFileName, 203000);
    for (int p = 1; p <= 150; ++p) {
      const bool on = std::find(active.begin(), active.end(), p) != active.end();
      twdata[PlayerOffset(p) + player_field::kStatus] = on ? 1 : 0;
    }
    for (int s = 1; s <= 255; ++s) {
      const uint64_t fighters = SectorOffset(s) + sector_field::kFighters;
      twdata[fighters] = twdata[fighters + 1] = 0;
    }
    dir.Write(kTwDataFileName, twdata);
    before_[kTwDataFileName] = twdata;
    before_[kFerrengiFileName] = FillWithPattern(kFerrengiFileName, 3000);
    before_[kAliensFileName] = FillWithPattern(kAliensFileName, 4000);
    MissionRecord active_mission = BlankMissionRecord(kGeneratorBlankExperience);
    active_mission.missionType = kRescue;
    ParameterRecord parameters = DefaultParameterRecord();
    parameters.baseGenerationValue = base;
    WriteMissionFile({active_mission, active_mission, FreeSlot()}, parameters);
    before_[kMissionsFileName] = dir.Read(kMissionsFileName);
  }

  // A run on other seams, as OpenRun makes one on the fixture's.
  std::unique_ptr<GeneratorRun> OpenRunOn(GeneratorPlatform& seams) {
    auto own = std::make_unique<GeneratorRun>(seams);
    own->files = OpenGameFiles(seams.files);
    own->parameters = ReadParameterRecord(*own->files.missions);
    ReadActivePlayers(*own);
    return own;
  }

  // Creates the mission of these draws in the free slot; all must be used.
  void Create(const std::vector<double>& draws) {
    OpenRun();
    random.Add(draws);
    CreateMission(*run, kSlot, Slot(kSlot));  // as the slot loop hands it over
    EXPECT_EQ(random.remaining(), 0u) << "draws left over";
  }

  // The file is what it was with these writes made, and nothing else.
  void ExpectFile(const std::string& name, const std::vector<Patch>& writes) {
    SCOPED_TRACE(name);
    Bytes expected = before_.at(name);
    for (const Patch& w : writes) {
      expected.resize(std::max<size_t>(expected.size(), w.offset + w.bytes.size()));
      std::copy(w.bytes.begin(), w.bytes.end(), expected.begin() + static_cast<long>(w.offset));
    }
    const Bytes now = dir.Read(name);
    EXPECT_EQ(now.size(), expected.size());
    std::string wrong;
    for (size_t i = 0; i < std::min(now.size(), expected.size()) && wrong.size() < 200; ++i) {
      if (now[i] != expected[i]) {
        wrong += " " + std::to_string(i) + ":" + std::to_string(now[i]) + "/" +
                 std::to_string(expected[i]);
      }
    }
    EXPECT_EQ(wrong, "") << "offset:found/expected";
  }

  // Only the free slot changed, and it holds this mission.
  void ExpectSlot(const MissionRecord& mission) {
    const RecordBytes bytes = EncodeMissionRecord(mission);
    ExpectFile(kMissionsFileName, {{60 * (kSlot - 1), Bytes(bytes.begin(), bytes.end())}});
  }

  std::map<std::string, Bytes> before_;
};

TEST_F(CreationTest, APublicFerrengiMissionIsAnnounced) {
  Prepare({});
  const std::string older = "~1An older line\r\n";
  dir.Write("TWOpenG.Dat", older);
  Create({
      0.5,    // length 13
      0.99,   // no players: k = 0, everyone
      0.25,   // type: Search and Destroy
      0.125,  // subtype 1, Ferrengi
      0.5,    // alignment 100 + 250 + 1
      0.5,    // sector 134
      0.25,   // fighters 851
      0.625,  // experience 126
      0.5,    // row 3
  });
  // The creation marker: the length of the file before the announcement.
  MissionRecord created = Mission(1, 1, 13, 0, PilotTarget("Xijivech Javvacti"), 126, 351, 187220);
  SetCreationMarker(created, older.size());
  ExpectSlot(created);
  ExpectFile(kFerrengiFileName,
             {{2800, Join({Name("Xijivech Javvacti", 25), Name("Levvijoef Nuachoav", 25),
                           Int16(134), Int16(851), Int16(0), Int16(0), Int16(0),
                           Int16(0), Int16(0), Int16(0),  // the recipient: everyone
                           Int16(2)})}});
  ExpectFile(kAliensFileName, {});
  ExpectFile(kTwDataFileName, {});
  EXPECT_EQ(Messages(), std::vector<Message>{});
  EXPECT_EQ(Announcements(),
            Lines({"~1An older line",
                   std::string(kHeader) + "12/12/38~5 :",
                   "~E  Attention all free traders and corporations! A Ferrengi Dreadnought,",
                   "~Epiloted by Xijivech Javvacti, has been sighted roaming the galaxy! All",
                   "~Etraders with the appropriate armament are asked to assist in his",
                   "~Edestruction! There will be a reward."}));

  EXPECT_EQ(random.seeds(), (std::vector<double>{kT, kT}));
  EXPECT_EQ(screen.RowText(7), "Creating New Mission...");
  EXPECT_EQ(screen.cell(7, 1).color, 25);
  EXPECT_EQ(screen.cell(7, 23).color, 25);
  EXPECT_EQ(screen.color(), 9);
  EXPECT_EQ(screen.row(), 8);
}

TEST_F(CreationTest, AnAlienMissionForOnePlayer) {
  Prepare({2, 5});
  Create({
      0.0,     // length 1
      0.75,    // k = 2 of 2: player 5
      0.25,    // type: Search and Destroy
      0.5,     // subtype 2, Alien
      0.0,     // sector 12
      0.25,    // alignment 51
      0.9999,  // fighters 3100, the most with base 100
      0.5,     // experience 101
      0.9,     // row 5
  });
  ExpectSlot(Mission(1, 2, 1, 5, PilotTarget("Vuji Faevvus"), 101, 51, 682000));
  ExpectFile(kAliensFileName,
             {{3800, Join({Name("Vuji Faevvus", 25), Name("Desitoch Norlod", 25), Int16(12),
                           Int16(1), Int16(4), Int16(0), Int16(3100), Bytes(8, 0),
                           {0x94, 0x00, 0x00, 0x00, 0x81, 0x26}})}});  // 682000 credits
  ExpectFile(kFerrengiFileName, {});
  ExpectFile(kTwDataFileName, {});
  EXPECT_EQ(Messages(),
            Briefing(5, {"~EThere is a Dyranen Battleship piloted by Vuji Faevvus now",
                         "~Eroaming the galaxy. You have been chosen by the Federation to aid us in",
                         "~Eeliminating this menace! You will be rewarded for your efforts, of course.",
                         "~EYou have 1 days to complete your mission"}));
  EXPECT_FALSE(files->Find("TWOPENG.DAT").size());
}

// Nobody could be paid for a public Fighters mission: the game's files
// never tell who cleared the fighters. Drawn for everyone, it goes to a
// player as a rescue does, here to player 2 with nobody active.
TEST_F(CreationTest, AFightersMissionDrawnForEveryoneGoesToAPlayer) {
  Prepare({});
  clock.Set(1993, 12, 31, 23, 59, 59, 0.5);
  Create({
      0.96,    // length 25
      0.3,     // everyone
      0.0,     // type: Search and Destroy
      0.9,     // subtype 3, Fighters
      0.3,     // k2 = 1 = N + 1: nobody, so 0, then 2
      0.5,     // fighters 1601
      0.125,   // experience 26
      0.875,   // alignment 176
      0.9999,  // sector 255
  });
  ExpectSlot(Mission(1, 3, 25, 2, SectorByte(255), 26, 176, 352220, 1461));
  ExpectFile(kTwDataFileName, {{51260, Int16(1601)}, {51266, Int16(-2)}});
  ExpectFile(kFerrengiFileName, {});
  ExpectFile(kAliensFileName, {});
  std::vector<Message> briefing =
      Briefing(2, {"~EA cluster of mercenary fighters has been detected forming in sector 255.",
                   "~EYou have been chosen by the Federation to aid us in eliminating this menace!",
                   "~EYou have 25 days to complete your mission."});
  for (Message& m : briefing) {
    m.time = "11:59:59 PM";
    m.date = "12/31/05";
  }
  EXPECT_EQ(Messages(), briefing);
  EXPECT_FALSE(dir.Exists("TWOpenG.Dat"));
  EXPECT_EQ(random.seeds(), (std::vector<double>{86399.5, 86399.5}));
}

TEST_F(CreationTest, APortRescue) {
  Prepare(kPortPlayers);
  Create(kPortDraws);
  ExpectSlot(Mission(3, 4, 13, 3, SectorByte(12), 180, 41, 352220));
  ExpectFile(kTwDataFileName, kPortWrites);
  ExpectFile(kFerrengiFileName, {});
  ExpectFile(kAliensFileName, {});
  EXPECT_EQ(Messages(),
            Briefing(3, {"~EWe just received a distress call from the port in sector 12...",
                         "~EThey are under invasion by a hostile terrorist faction, which are",
                         "~Esupplying themselves from the fighter convoy in that sector. You are",
                         "~Einstructed to destroy the fighter cover, so that our covert ops",
                         "~Edivision can infiltrate safely.",
                         "~EYou have 13 days to complete your mission."}));
  EXPECT_EQ(Announcements(), "");
}

TEST_F(CreationTest, APlanetRescueAlsoDrawsItsAlignmentReward) {
  Prepare(kPlanetPlayers);
  Create(kPlanetDraws);
  ExpectSlot(Mission(3, 5, 7, 2, SectorByte(134), 101, 51, 22220));
  ExpectFile(kTwDataFileName, kPlanetWrites);
  ExpectFile(kFerrengiFileName, {});
  ExpectFile(kAliensFileName, {});
  EXPECT_EQ(Messages(),
            Briefing(2, {"~EWe just received a distress call from the planet in sector 134...",
                         "~EThey are under attack by a hostile terrorist faction, which are",
                         "~Esupplying themselves from the fighter convoy in that sector. You are",
                         "~Einstructed to destroy the fighter cover, so that our covert ops",
                         "~Edivision can infiltrate safely.",
                         "~EYou have 7 days to complete your mission."}));
  EXPECT_EQ(Announcements(), "");
}

TEST_F(CreationTest, TheOtherSearchAndDestroyTexts) {
  const struct {
    const char* name;
    std::vector<int> active;
    std::vector<double> draws;
    std::vector<Message> messages;
    std::string announcement;
  } cases[] = {
      {"Ferrengi briefing",
       {2},
       {0.5, 0.75, 0.0, 0.0, 0.5, 0.5, 0.5, 0.5, 0.0},  // player 2, row 1
       Briefing(2, {"~EThere is a Ferrengi Dreadnought piloted by Vujitoeff Cuexitev now",
                    "~Eroaming the galaxy. You have been chosen by the Federation to aid us in",
                    "~Eeliminating this menace! You will be rewarded for your efforts, of course.",
                    "~EYou have 13 days to complete your mission"}),
       ""},
      {"Alien announcement",
       {},
       {0.5, 0.5, 0.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.2},  // everyone, row 2
       {},
       Lines({std::string(kHeader) + "12/12/38~5 :",
              "~E  Attention all free traders and corporations! A Dyranen Battleship,",
              "~Epiloted by Napi Tochiez, has been sighted roaming the galaxy! All",
              "~Etraders with the appropriate armament are asked to assist in his",
              "~Edestruction! There will be a reward."})},
      {"Fighters briefing",
       {2},
       {0.0, 0.75, 0.0, 0.9, 0.5, 0.5, 0.5, 0.0},  // length 1, player 2, sector 12
       Briefing(2, {"~EA cluster of mercenary fighters has been detected forming in sector 12.",
                    "~EYou have been chosen by the Federation to aid us in eliminating this menace!",
                    "~EYou have 1 days to complete your mission."}),
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(c.active);
    Create(c.draws);
    EXPECT_EQ(Messages(), c.messages);
    EXPECT_EQ(Announcements(), c.announcement);
  }
}

TEST_F(CreationTest, WhoGetsTheMission) {
  enum Kind { kShip, kFightersKind, kRescueKind };
  constexpr double kNoDraw = -1;
  const struct {
    const char* name;
    std::vector<int> active;
    double first_draw;  // k = floor((N + 1) r + 1) - 1
    Kind kind;
    double own_draw;  // a rescue's, or a Fighters mission's for everyone: k2 = floor((N + 1) r + 1)
    int recipient;
  } cases[] = {
      {"no players: everyone", {}, 0.99, kShip, kNoDraw, 0},
      {"no players: a rescue goes to player 2", {}, 0.99, kRescueKind, 0.99, 2},
      {"k = 0 is everyone while players are active", {2, 5}, 0.0, kShip, kNoDraw, 0},
      {"gaps in the numbers: k = 2 is player 5", {2, 5}, 0.75, kShip, kNoDraw, 5},
      {"player 149 is reached", {149}, 0.5, kShip, kNoDraw, 149},
      {"player 1 drawn: everyone", {1, 4}, 0.5, kShip, kNoDraw, 0},
      {"a rescue's own draw replaces the first", {3, 4, 7}, 0.5, kRescueKind, 0.5, 7},
      {"a rescue's k2 = N + 1 keeps the first draw's player", {3, 4, 7}, 0.5, kRescueKind, 0.99,
       4},
      {"player 1 from a rescue's own draw becomes 2", {1, 4}, 0.9, kRescueKind, 0.0, 2},
      {"a rescue's walk never reaches player 150", {150}, 0.5, kRescueKind, 0.0, 2},
      {"a Fighters mission for a player keeps its player", {2, 5}, 0.75, kFightersKind, kNoDraw,
       5},
      {"a Fighters mission for everyone draws a player", {2, 5}, 0.0, kFightersKind, 0.5, 5},
      {"no players: a Fighters mission goes to player 2", {}, 0.99, kFightersKind, 0.99, 2},
      {"player 1 drawn: a Fighters mission draws again", {1, 4}, 0.5, kFightersKind, 0.0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(c.active);
    std::vector<double> draws;
    switch (c.kind) {
      case kShip:  // a Ferrengi mission
        draws = {0.5, c.first_draw, 0.0, 0.0, 0.5, 0.5, 0.5, 0.5, 0.0};
        break;
      case kFightersKind:
        draws = {0.5, c.first_draw, 0.0, 0.9, 0.5, 0.5, 0.5, 0.5};
        if (c.own_draw != kNoDraw) draws.insert(draws.begin() + 4, c.own_draw);
        break;
      case kRescueKind:  // a Port rescue
        draws = {0.5, c.first_draw, 0.9, c.own_draw, 0.0, 0.5, 0.5, 0.5, 0.5, 0.5};
        break;
    }
    Create(draws);
    EXPECT_EQ(Slot(kSlot).recipient, c.recipient);
    const std::vector<Message> messages = Messages();
    const size_t briefing = c.kind == kShip ? 4 : c.kind == kFightersKind ? 3 : 6;
    EXPECT_EQ(messages.size(), c.recipient == 0 ? 0u : briefing);
    for (const Message& m : messages) EXPECT_EQ(m.recipient, c.recipient);
    EXPECT_EQ(Announcements().empty(), c.recipient != 0);
  }
}

TEST_F(CreationTest, ADoubledBaseDrawAbove32767IsStoredAs32767) {
  const struct {
    int16_t base;
    double experience_draw, alignment_draw;
    int16_t experience, alignment;
  } cases[] = {
      {100, 0.0, 0.9999, 1, 200},
      {16383, 0.99999999, 0.0, 32766, 1},
      {16384, 0.99999999, 0.99999999, 32767, 32767},  // the draw gave 32768
      {20000, 0.8, 0.9, 32001, 32767},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    Prepare({}, c.base);
    // Fighters, for player 2
    Create({0.5, 0.5, 0.0, 0.9, 0.5, 0.0, c.experience_draw, c.alignment_draw, 0.5});
    const MissionRecord mission = Slot(kSlot);
    EXPECT_EQ(mission.experienceReward, c.experience);
    EXPECT_EQ(mission.alignmentReward, c.alignment);
    EXPECT_EQ(mission.creditReward, 220 * (c.base + 1));
  }
}

// Logs the order of seeds and draws.
class LoggingRandom : public Random {
 public:
  explicit LoggingRandom(Random& base) : base_(base) {}
  void Seed(const SeedParts& parts) override {
    log.push_back("seed");
    seeds.push_back(parts.clock);
    entropies.push_back(parts.entropy);
    readings.push_back(parts.now.seconds_since_midnight);
  }
  double Next() override {
    log.push_back("r");
    return base_.Next();
  }
  uint64_t Entropy() override { return base_.Entropy(); }
  std::vector<std::string> log;
  std::vector<double> seeds;
  std::vector<uint64_t> entropies;
  std::vector<double> readings;

 private:
  Random& base_;
};

// A second later at every reading.
class SteppingClock : public Clock {
 public:
  LocalTime Now() override {
    LocalTime now{2026, 12, 12, 0, 16, 40 + readings_, 1000.25 + readings_};
    ++readings_;
    return now;
  }
  void Sleep(double) override {}

 private:
  int readings_ = 0;
};

TEST_F(CreationTest, ReseedsFromTheClockBeforeTheRecipientAndBeforeTheType) {
  Prepare({2});
  SteppingClock stepping;
  LoggingRandom logging(random);
  GeneratorPlatform seams{*files, screen, stepping, logging};
  auto own = OpenRunOn(seams);
  random.Add({0.5, 0.75, 0.0, 0.9, 0.5, 0.5, 0.5, 0.5});  // Fighters for player 2
  CreateMission(*own, kSlot, Slot(kSlot));
  EXPECT_EQ(logging.log, (std::vector<std::string>{"r", "seed", "r", "seed", "r", "r", "r", "r",
                                                    "r", "r"}));
  ASSERT_EQ(logging.seeds.size(), 2u);
  // The seconds since midnight with their fraction, read afresh each time.
  EXPECT_EQ(logging.seeds[0] - static_cast<int>(logging.seeds[0]), 0.25);
  EXPECT_GT(logging.seeds[1], logging.seeds[0]);
  EXPECT_EQ(logging.seeds[1] - static_cast<int>(logging.seeds[1]), 0.25);
  // Each mixed with the time it was read at and entropy of its own.
  EXPECT_EQ(logging.readings, logging.seeds);
  EXPECT_EQ(logging.entropies.size(), 2u);
  EXPECT_NE(logging.entropies[0], logging.entropies[1]);
}

// A rescue's fields go into TWDATA.DAT in a fixed order, between its draws: a
// failing write leaves exactly the writes before it, and the draws up to it.
TEST_F(CreationTest, RescueWritesInTheirOrder) {
  const struct {
    const char* name;
    std::vector<int> active;
    std::vector<double> draws;
    std::vector<Patch> writes;
    std::vector<size_t> draws_before;  // of each write
  } cases[] = {
      {"Port", kPortPlayers, kPortDraws, kPortWrites, {7, 7, 8}},
      // The planet's name and type code, drawn before the sector, are
      // written once the sector is settled.
      {"Planet", kPlanetPlayers, kPlanetDraws, kPlanetWrites,
       {8, 8, 8, 9, 9, 9, 10, 11, 12, 13, 14, 15, 16, 17, 17}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.writes.size(), c.draws_before.size());
    for (size_t failing = 0; failing < c.writes.size(); ++failing) {
      SCOPED_TRACE(::testing::Message() << c.name << ", write " << failing << " fails");
      Prepare(c.active);
      testing::FaultyFileSystem faulty(*files);
      faulty.FailOn(testing::Fault::kWrite, kTwDataFileName, static_cast<int>(failing));
      testing::ScriptedRandom draws(c.draws);
      GeneratorPlatform seams{faulty, screen, clock, draws};
      auto own = OpenRunOn(seams);
      EXPECT_THROW(CreateMission(*own, kSlot, Slot(kSlot)), Error);
      own.reset();
      EXPECT_EQ(c.draws.size() - draws.remaining(), c.draws_before[failing]);
      ExpectFile(kTwDataFileName,
                 std::vector<Patch>(c.writes.begin(), c.writes.begin() + static_cast<long>(failing)));
      ExpectFile(kMissionsFileName, {});
      EXPECT_EQ(Messages(), std::vector<Message>{});
    }
  }
}

// With the largest base value every kind's draws reach past 32767; each value
// is stored as 32767, and the credits are those of the stored fighters.
TEST_F(CreationTest, TheLargestBaseValueWrapsNoField) {
  const int16_t kTop = 32767;
  const struct {
    const char* name;
    std::vector<int> active;
    std::vector<double> draws;
    int16_t experience, alignment;
    uint64_t fighters_file_offset;  // 0: the sector's fighters in TWDATA.DAT
    const char* fighters_file;
  } cases[] = {
      // alignment B + 251, sector 134, fighters B + 751, experience 40959
      {"Ferrengi", {}, {0.5, 0.99, 0.25, 0.125, 0.5, 0.5, 0.25, 0.625, 0.5}, kTop, kTop, 2854,
       kFerrengiFileName},
      // sector, alignment 49151, fighters B + 1, experience 1
      {"Alien", {}, {0.5, 0.99, 0.25, 0.5, 0.5, 0.75, 0.0, 0.0, 0.5}, 1, kTop, 3860,
       kAliensFileName},
      {"Fighters", {}, {0.5, 0.5, 0.0, 0.9, 0.5, 0.9999, 0.5, 0.25, 0.5}, kTop, 16384, 0, ""},
      // experience floor(32767 * 0.5 / 10 + 100), alignment floor(32767 * 0.25 / 10 + 1)
      {"Port", kPortPlayers, kPortDraws, 1738, 820, 0, ""},
      // fighters B + 1, experience 32768, alignment 16384
      {"Planet", kPlanetPlayers, kPlanetDraws, kTop, 16384, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(c.active, kTop);
    Create(c.draws);
    const MissionRecord mission = Slot(kSlot);
    EXPECT_EQ(mission.experienceReward, c.experience);
    EXPECT_EQ(mission.alignmentReward, c.alignment);
    EXPECT_EQ(mission.creditReward, 220 * kTop);
    const Bytes file = dir.Read(*c.fighters_file ? c.fighters_file : kTwDataFileName);
    const uint64_t at = c.fighters_file_offset != 0
                            ? c.fighters_file_offset
                            : SectorOffset(TargetSector(mission)) + sector_field::kFighters;
    ASSERT_GE(file.size(), at + 2);
    EXPECT_EQ(GetInt16(&file[at]), kTop);
  }
  // The Alien's credits in its block are the stored reward too.
  Prepare({}, kTop);
  Create(cases[1].draws);
  const Real48 credits = EncodeReal48(220.0 * kTop);
  const Bytes aliens = dir.Read(kAliensFileName);
  EXPECT_TRUE(std::equal(credits.begin(), credits.end(), aliens.begin() + 3870));
}

TEST_F(CreationTest, TheLowestBaseValueWrapsNoFieldEither) {
  Prepare({}, -32768);
  Create({0.5, 0.5, 0.0, 0.9, 0.5, 0.5, 0.9999, 0.9999, 0.5});  // Fighters, for player 2
  const MissionRecord mission = Slot(kSlot);
  EXPECT_EQ(mission.experienceReward, -32768);  // the draw gave -65529
  EXPECT_EQ(mission.alignmentReward, -32768);
  EXPECT_EQ(mission.creditReward, 220 * (-32768 + 1501));
}

// One block per ship kind and one planet: a creation that would overwrite the
// target of an active mission makes nothing at all.
TEST_F(CreationTest, ABlockHoldingAnActiveTargetHoldsTheCreationBack) {
  const std::vector<double> ferrengi_kind = {0.5, 0.99, 0.25, 0.125};
  const std::vector<double> alien_kind = {0.5, 0.99, 0.25, 0.5};
  const std::vector<double> planet_kind(kPlanetDraws.begin(), kPlanetDraws.begin() + 5);
  // The planet rescue in slot 1 keeps sector 134: the sector is drawn again.
  std::vector<double> planet_elsewhere = kPlanetDraws;
  planet_elsewhere.insert(planet_elsewhere.begin() + 8, 0.0);
  MissionRecord ferrengi = FreeSlot();
  ferrengi.missionType = kSearchAndDestroy;
  ferrengi.missionSubType = kFerrengi;
  ferrengi.target = PilotTarget("Jecceva Boefix");
  MissionRecord alien = ferrengi;
  alien.missionSubType = kAlien;
  alien.target = PilotTarget("Axia Najapi");
  MissionRecord planet = FreeSlot();
  planet.missionType = kRescue;
  planet.missionSubType = kPlanet;
  planet.target = SectorByte(134);
  const struct {
    const char* name;
    std::vector<int> active;
    MissionRecord other;  // in slot 1
    std::string ship;     // the name in the ship's block, or the planet's sector
    std::vector<double> draws;
    bool held;
  } cases[] = {
      {"Ferrengi held", {}, ferrengi, "Jecceva Boefix", ferrengi_kind, true},
      {"Alien held", {}, alien, "Axia Najapi", alien_kind, true},
      {"Planet held", kPlanetPlayers, planet, "134", planet_kind, true},
      {"the Ferrengi block holds another pilot", {}, ferrengi, "Vuji Faevvus",
       {0.5, 0.99, 0.25, 0.125, 0.5, 0.5, 0.25, 0.625, 0.5}, false},
      {"an Alien mission does not hold the Ferrengi block", {}, alien, "Axia Najapi",
       {0.5, 0.99, 0.25, 0.125, 0.5, 0.5, 0.25, 0.625, 0.5}, false},
      {"the planet is elsewhere", kPlanetPlayers, planet, "135", planet_elsewhere, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(c.active);
    {
      auto ferrengi_file = files->OpenOrCreate(kFerrengiFileName);
      WriteFerrengiBlock(*ferrengi_file, {c.ship, "Second", 5, 500, 0});
      auto aliens_file = files->OpenOrCreate(kAliensFileName);
      WriteAlienBlock(*aliens_file, {c.ship, "Second", 5, 500, {}});
      auto twdata = files->OpenOrCreate(kTwDataFileName);
      WritePlanetWord(*twdata, planet_field::kSector, static_cast<int16_t>(std::atoi(c.ship.c_str())));
    }
    for (const char* name : {kFerrengiFileName, kAliensFileName, kTwDataFileName}) {
      before_[name] = dir.Read(name);
    }
    MissionRecord active = BlankMissionRecord(kGeneratorBlankExperience);
    active.missionType = kRescue;
    WriteMissionFile({c.other, active, FreeSlot()});
    before_[kMissionsFileName] = dir.Read(kMissionsFileName);

    OpenRun();
    random.Add(c.draws);
    const Creation creation = CreateMission(*run, kSlot, Slot(kSlot));
    EXPECT_EQ(creation.created, !c.held);
    EXPECT_EQ(random.remaining(), 0u);
    if (c.held) {
      for (const char* name : {kFerrengiFileName, kAliensFileName, kTwDataFileName,
                               kMissionsFileName}) {
        ExpectFile(name, {});
      }
      EXPECT_EQ(Messages(), std::vector<Message>{});
      EXPECT_EQ(Announcements(), "");
      EXPECT_EQ(creation.blockingSlot, 1);
      EXPECT_NE(CreationBlockedReason(creation).find("slot 1"), std::string::npos);
    } else {
      EXPECT_EQ(Slot(kSlot).missionType, c.draws[2] < 0.5 ? kSearchAndDestroy : kRescue);
      EXPECT_EQ(CreationBlockedReason(creation), "");
    }
  }
}

// A kind that places fighters draws its sector again while the sector holds
// fighters (a player's) or is the target of an active mission that reads
// one; after 100 draws without a free one it creates nothing and writes
// nothing.
TEST_F(CreationTest, FightersGoOnlyIntoAFreeSector) {
  const std::vector<double> fighters_kind = {0.0, 0.75, 0.0, 0.9, 0.5, 0.5, 0.5, 0.0};
  const struct {
    const char* name;
    std::vector<int> active;
    std::vector<double> draws;
    size_t sector_draw;  // where the sector is drawn
  } kinds[] = {
      {"Fighters", {2}, fighters_kind, 7},
      {"Port", kPortPlayers, kPortDraws, 6},
      {"Planet", kPlanetPlayers, kPlanetDraws, 7},
  };
  const auto other = [](uint8_t type, uint8_t subtype, uint8_t sector) {
    MissionRecord m = FreeSlot();
    m.missionType = type;
    m.missionSubType = subtype;
    m.target = SectorByte(sector);
    return m;
  };
  const std::vector<double> always_12(100, 0.0);
  const struct {
    const char* name;
    int16_t fighters_in_12;
    MissionRecord slot1;
    std::vector<double> sector_draws;  // 0.0 is sector 12, 0.5 134, 0.9999 255
    int sector;                        // 0: none free, nothing created
  } cases[] = {
      {"a player's fighters", 5000, BlankMissionRecord(2), {0.0, 0.5}, 134},
      {"a single fighter", 1, BlankMissionRecord(2), {0.0, 0.9999}, 255},
      {"a Fighters mission", 0, other(1, kFighters, 12), {0.0, 0.5}, 134},
      {"a Port rescue", 0, other(3, kPort, 12), {0.0, 0.0, 0.5}, 134},
      {"a Planet rescue", 0, other(3, kPlanet, 12), {0.0, 0.5}, 134},
      {"an occupied Star Port", 0, other(1, kPort, 12), {0.0, 0.5}, 134},
      {"an occupied planet", 0, other(1, kPlanet, 12), {0.0, 0.5}, 134},
      {"a kind that never completes keeps no sector", 0, other(1, 6, 12), {0.0}, 12},
      {"no free sector in 100 draws", 5000, BlankMissionRecord(2), always_12, 0},
  };
  for (const auto& kind : kinds) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
      Prepare(kind.active);
      if (c.fighters_in_12 != 0) SetSectorFighters(12, c.fighters_in_12);
      before_[kTwDataFileName] = dir.Read(kTwDataFileName);
      MissionRecord active = BlankMissionRecord(kGeneratorBlankExperience);
      active.missionType = kRescue;
      WriteMissionFile({c.slot1, active, FreeSlot()});
      before_[kMissionsFileName] = dir.Read(kMissionsFileName);
      std::vector<double> draws = kind.draws;
      draws.erase(draws.begin() + static_cast<long>(kind.sector_draw));
      draws.insert(draws.begin() + static_cast<long>(kind.sector_draw), c.sector_draws.begin(),
                   c.sector_draws.end());
      if (c.sector == 0) draws.resize(kind.sector_draw + c.sector_draws.size());

      OpenRun();
      random.Add(draws);
      const Creation creation = CreateMission(*run, kSlot, Slot(kSlot));
      EXPECT_EQ(random.remaining(), 0u);
      EXPECT_EQ(creation.created, c.sector != 0);
      if (c.sector == 0) {
        EXPECT_EQ(CreationBlockedReason(creation), "no free sector after 100 draws");
        for (const char* name : {kFerrengiFileName, kAliensFileName, kTwDataFileName,
                                 kMissionsFileName}) {
          ExpectFile(name, {});
        }
        EXPECT_EQ(Messages(), std::vector<Message>{});
        continue;
      }
      EXPECT_EQ(TargetSector(Slot(kSlot)), c.sector);
      const Bytes twdata = dir.Read(kTwDataFileName);
      EXPECT_EQ(GetInt16(&twdata[SectorOffset(c.sector) + sector_field::kFighters]),
                Slot(kSlot).creditReward / 220);
      if (c.sector != 12) {
        EXPECT_EQ(GetInt16(&twdata[SectorOffset(12) + sector_field::kFighters]),
                  c.fighters_in_12);
      }
    }
  }
}

}  // namespace
}  // namespace corvane
