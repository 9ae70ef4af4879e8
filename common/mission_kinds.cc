// The table of mission kinds.
#include "common/mission_kinds.h"

#include <climits>
#include <string_view>
#include <utility>

namespace corvane {
namespace {

// The sectors of fighters and rescues: evaluation has always thrown away a
// sector below 11. An occupied port or planet lies in sectors 5 to 400.
constexpr int kFirstFighterSector = 11;
// Evaluation takes fighter and rescue sectors 11 through 1000. TakesSector compares inclusively,
// so 11 and 1000 pass and 10 does not, while the editor's question asks for 11 to 255.
constexpr int kLastFighterSector = 1000;
// For the occupied port and planet rows, invalidOutside is false. A sector outside 5 to 400 is
// therefore not invalid data: such a mission simply never completes.
constexpr int kFirstOccupiedSector = 5;
constexpr int kLastOccupiedSector = 400;

constexpr char kSearchAndDestroyName[] = "Search and Destroy";
constexpr char kRescueName[] = "Rescue";
constexpr char kProblem[] = "(There's a problem)";
// The fighters row and both rescue rows share this question. The editor asks it when a sector
// target is chosen.
constexpr char kSectorQuestion[] = "Which sector should the fighters be located in (11 to 255) ? ";
// Every rescue row thanks with this line, including the OtherRescue rows. FillIn replaces {player}
// with the recipient's name when it is sent.
constexpr char kRescued[] = "~EThank you for rescuing us, {player}!";

// The taunts after a failure: the run sends one of its kind's list.
constexpr char kDepressed[] = "~EYour lack of effort and skill really depresses the Federation.";
// This line is shared by four of the six lists, and kDepressed by all six. Changing one of these
// constants changes every list that names it.
constexpr char kHelpNextTime[] = "~EJust see if we give you any help next time you need it!";
constexpr char kMistake[] = "~EI see we made a mistake in counting on you to do the job.";
constexpr char kThisBad[] = "~EAre all the freelance traders this bad?";
// Both the Ferrengi and Alien rows point at this one list, so a change here reaches both kinds.
constexpr TauntList kShipTaunts = {
    "~EThe gods only know what havoc he'll wreak free and unbidden.", kDepressed,
    "~EIt's people like you who give traders a bad name!", kHelpNextTime,
    "~EWe would've been better off asking the Ferrengi for help!"};
constexpr TauntList kFightersTaunts = {
    "~EThe gods only know how many traders will have to deal with them now.", kDepressed,
    "~EMaybe you should take up knitting instead!", kHelpNextTime,
    "~EI hear they've got some babysitting classes in need of a teacher on Orion..."};
constexpr TauntList kStarPortTaunts = {
    "~ENow we're going to have to fight for days to get them out of there!", kDepressed, kMistake,
    kHelpNextTime, "~ELet us know when you develop any skill at all, okay?"};
constexpr TauntList kPlanetTaunts = {
    "~EI shudder to think of how many traders will suffer at their hands!", kDepressed,
    "~EIt wasn't *that* hard of a job, was it?",
    "~EYou know, it's never too late in life for a career change...", kThisBad};
constexpr TauntList kPortRescueTaunts = {
    "~EYou're going to have to live with the blood of all those innocents!", kDepressed, kMistake,
    kHelpNextTime, "~EI see rescue missions aren't your specialty, eh?"};
constexpr TauntList kPlanetRescueTaunts = {
    "~EYour failure has cost the lives of countless millions!", kDepressed,
    "~EJust think if that had been *your* home planet...",
    "~EGet out of my jurisdiction before I change my mind about you!", kThisBad};
// Aggregate initialisation of std::array zero-fills the entries not given. A list written with
// four taunts would end in nullptr, and the static_assert below would then stop the build.
constexpr bool Full(const TauntList& list) {
  for (const char* taunt : list) {
    // Stops at the first missing taunt. Drawing one of kTauntsPerList entries can therefore never
    // land on nullptr.
    if (taunt == nullptr) return false;
  }
  return true;
}
static_assert(Full(kShipTaunts) && Full(kFightersTaunts) && Full(kStarPortTaunts) &&
                  Full(kPlanetTaunts) && Full(kPortRescueTaunts) && Full(kPlanetRescueTaunts),
              "every taunt list holds kTauntsPerList taunts");

// Rescues of other subtypes complete like any rescue; they have no failure
// lines. Their completion clears what any mission of their subtype clears.
// The one place where the editor has always written a small d.
constexpr MissionKind OtherRescue(uint8_t subtype, HostBlock clears) {
  // Completion here is the fighter count of a sector from 11 to 1000, and a sector outside that
  // range is invalid data. When its time is up, the mission is terminated as invalid rather than
  // failed, so it needs no taunts. subTypeKey 0 keeps it off the editor's menu.
  return {.type = kRescue, .subType = subtype,
          .logName = nullptr, .reportName = nullptr,
          .typeName = kRescueName, .screenName = "Invalid data", .screenValid = false,
          .subTypeKey = 0, .targetLabel = kProblem, .targetQuestion = nullptr, .newPilot = nullptr,
          .target = TargetForm::kSector, .firstSector = kFirstFighterSector,
          .lastSector = kLastFighterSector, .invalidOutside = true, .checksRecipient = false,
          .completion = Completion::kFightersGone, .thanks = kRescued, .thanksFlag = 0,
          .expiry = Expiry::kInvalid, .failureLines = {}, .announcement = {}, .taunts = nullptr,
          .block = HostBlock::kNone, .clears = clears};
}

// KindOf and KindByKey scan this table from the top. An exact type and subtype row wins over the
// type's kAnySubType row wherever either stands. The Inactive row's range of 1 to 0 makes
// TakesSector false for every sector. The two kAnySubType rows of search and destroy and type 2
// take 0 to INT_MAX and never complete, so their sector never matters.
constexpr MissionKind kKinds[] = {
    {.type = kSearchAndDestroy, .subType = kFerrengi,
     .logName = "Ferrengi", .reportName = "Ferrengi",
     .typeName = kSearchAndDestroyName, .screenName = "Ferrengi", .screenValid = true, .subTypeKey = 'F',
     .targetLabel = "Target Ferrengi",
     .targetQuestion = "Which Ferrengi should the player be after? ", .newPilot = "A Ferrengi",
     .target = TargetForm::kPilot, .firstSector = 0, .lastSector = 0, .invalidOutside = false,
     .checksRecipient = true,
     .completion = Completion::kPilotKilled, .thanks = "~EThank you for destroying {name}!",
     .thanksFlag = 1,
     .expiry = Expiry::kFails,
     .failureLines = {"~EIntelligence reports that you have failed to destroy {name}!"},
     .announcement = {}, .taunts = &kShipTaunts,
     .block = HostBlock::kFerrengi, .clears = HostBlock::kFerrengi},
    {.type = kSearchAndDestroy, .subType = kAlien,
     .logName = "Alien", .reportName = "Alien",
     .typeName = kSearchAndDestroyName, .screenName = "Alien", .screenValid = true, .subTypeKey = 'A',
     .targetLabel = "Target Alien",
     .targetQuestion = "Which Alien should the player be after? ", .newPilot = "An Alien",
     .target = TargetForm::kPilot, .firstSector = 0, .lastSector = 0, .invalidOutside = false,
     .checksRecipient = true,
     .completion = Completion::kPilotKilled, .thanks = "~EThank you for destroying {name}!",
     .thanksFlag = 1,
     .expiry = Expiry::kFails,
     .failureLines = {"~EIntelligence reports that you have failed to destroy {name}!"},
     .announcement = {}, .taunts = &kShipTaunts,
     .block = HostBlock::kAlien, .clears = HostBlock::kAlien},
    {.type = kSearchAndDestroy, .subType = kFighters,
     .logName = "Fighters", .reportName = "Fighters",
     .typeName = kSearchAndDestroyName, .screenName = "Fighters", .screenValid = true, .subTypeKey = 'I',
     .targetLabel = "Sector Fighters are in", .targetQuestion = kSectorQuestion, .newPilot = nullptr,
     .target = TargetForm::kSector, .firstSector = kFirstFighterSector,
     .lastSector = kLastFighterSector, .invalidOutside = true, .checksRecipient = false,
     .completion = Completion::kFightersGone,
     .thanks = "~EThank you for destroying the fighters in sector{sector}!", .thanksFlag = 1,
     .expiry = Expiry::kFails,
     .failureLines = {"~EIntelligence reports that you have failed to destroy the fighters in "
                      "sector{sector}!"},
     .announcement = {}, .taunts = &kFightersTaunts,
     .block = HostBlock::kNone, .clears = HostBlock::kSectorFighters},
    // No program creates the occupied port and planet, and the editor takes
    // neither; a slot may still hold them.
    {.type = kSearchAndDestroy, .subType = kPort,
     .logName = "Star Port", .reportName = "occupied Star Port",
     .typeName = kSearchAndDestroyName, .screenName = "Invalid Data", .screenValid = false,
     .subTypeKey = 0, .targetLabel = kProblem, .targetQuestion = nullptr, .newPilot = nullptr,
     .target = TargetForm::kSector, .firstSector = kFirstOccupiedSector,
     .lastSector = kLastOccupiedSector, .invalidOutside = false, .checksRecipient = false,
     .completion = Completion::kPortKilled,
     .thanks = "~EThank you for destroying the occupied Star Port!", .thanksFlag = 1,
     .expiry = Expiry::kFails,
     .failureLines = {"~EIntelligence reports that you have failed to destroy the enemy StarPort",
                      "~Ein sector{sector}!"},
     .announcement = {}, .taunts = &kStarPortTaunts,
     .block = HostBlock::kNone, .clears = HostBlock::kPortTable},
    {.type = kSearchAndDestroy, .subType = kPlanet,
     .logName = "Planet", .reportName = "occupied planet",
     .typeName = kSearchAndDestroyName, .screenName = "Invalid Data", .screenValid = false,
     .subTypeKey = 0, .targetLabel = kProblem, .targetQuestion = nullptr, .newPilot = nullptr,
     .target = TargetForm::kSector, .firstSector = kFirstOccupiedSector,
     .lastSector = kLastOccupiedSector, .invalidOutside = false, .checksRecipient = false,
     .completion = Completion::kPlanetGone,
     .thanks = "~EThank you for destroying the occupied Planet!", .thanksFlag = 1,
     .expiry = Expiry::kFails,
     .failureLines = {"~EWe're receiving reports of mercenary activity near the planet",
                      "~E{planet}. It appears you failed to destroy it in time!"},
     .announcement = {}, .taunts = &kPlanetTaunts,
     .block = HostBlock::kPlanet, .clears = HostBlock::kSectorPortValue},
    {.type = kSearchAndDestroy, .subType = kAnySubType,
     .logName = nullptr, .reportName = nullptr,
     .typeName = kSearchAndDestroyName, .screenName = "Invalid Data", .screenValid = false,
     .subTypeKey = 0, .targetLabel = kProblem, .targetQuestion = nullptr, .newPilot = nullptr,
     .target = TargetForm::kSector, .firstSector = 0, .lastSector = INT_MAX,
     .invalidOutside = false, .checksRecipient = false,
     .completion = Completion::kNever, .thanks = nullptr, .thanksFlag = 0,
     .expiry = Expiry::kInvalid, .failureLines = {}, .announcement = {}, .taunts = nullptr,
     .block = HostBlock::kNone, .clears = HostBlock::kNone},
    {.type = kSilentType, .subType = kAnySubType,
     .logName = nullptr, .reportName = nullptr,
     .typeName = nullptr, .screenName = "Invalid Data", .screenValid = false,
     .subTypeKey = 0, .targetLabel = kProblem, .targetQuestion = nullptr, .newPilot = nullptr,
     .target = TargetForm::kSector, .firstSector = 0, .lastSector = INT_MAX,
     .invalidOutside = false, .checksRecipient = false,
     .completion = Completion::kNever, .thanks = nullptr, .thanksFlag = 0,
     .expiry = Expiry::kSilent, .failureLines = {}, .announcement = {}, .taunts = nullptr,
     .block = HostBlock::kNone, .clears = HostBlock::kNone},
    {.type = kRescue, .subType = kPort,
     .logName = "Port rescue", .reportName = "Rescue: Port",
     .typeName = kRescueName, .screenName = "Port", .screenValid = true, .subTypeKey = 'P',
     .targetLabel = "Sector Port is in", .targetQuestion = kSectorQuestion, .newPilot = nullptr,
     .target = TargetForm::kSector, .firstSector = kFirstFighterSector,
     .lastSector = kLastFighterSector, .invalidOutside = true, .checksRecipient = false,
     .completion = Completion::kFightersGone, .thanks = kRescued, .thanksFlag = 0,
     .expiry = Expiry::kFails,
     .failureLines = {"~EIntelligence reports that the Star Port in sector{sector} has",
                      "~Ebeen completely taken over by the terrorists!"},
     .announcement = {"~5The Star Port in sector~1 {sector} ~5was captured",
                      "~5by a ~Bterrorist group~5!"},
     .taunts = &kPortRescueTaunts,
     .block = HostBlock::kNone, .clears = HostBlock::kPortTable},
    {.type = kRescue, .subType = kPlanet,
     .logName = "Planet rescue", .reportName = "Rescue: Planet",
     .typeName = kRescueName, .screenName = "Planet", .screenValid = true, .subTypeKey = 'N',
     .targetLabel = "Sector Planet is in", .targetQuestion = kSectorQuestion, .newPilot = nullptr,
     .target = TargetForm::kSector, .firstSector = kFirstFighterSector,
     .lastSector = kLastFighterSector, .invalidOutside = true, .checksRecipient = false,
     .completion = Completion::kFightersGone, .thanks = kRescued, .thanksFlag = 0,
     .expiry = Expiry::kFails,
     .failureLines = {"~EIntelligence reports are flooding in from the {planet} area...",
                      "~EWe've just received word that the pirate attack has succeeded!"},
     .announcement = {"~5The planet ~1{planet}~5 was ~6DESTROYED~5 by ~2Star Pirates~5!"},
     .taunts = &kPlanetRescueTaunts,
     .block = HostBlock::kPlanet, .clears = HostBlock::kSectorPortValue},
    OtherRescue(kFerrengi, HostBlock::kFerrengi),
    OtherRescue(kAlien, HostBlock::kAlien),
    OtherRescue(kFighters, HostBlock::kSectorFighters),
    OtherRescue(kAnySubType, HostBlock::kNone),
    {.type = kInactive, .subType = kAnySubType,
     .logName = nullptr, .reportName = nullptr,
     .typeName = "Inactive", .screenName = "Inactive", .screenValid = true,
     .subTypeKey = 0, .targetLabel = "(Inactive Mission)", .targetQuestion = nullptr,
     .newPilot = nullptr,
     .target = TargetForm::kNone, .firstSector = 1, .lastSector = 0,
     .invalidOutside = true, .checksRecipient = false,
     .completion = Completion::kNever, .thanks = nullptr, .thanksFlag = 0,
     .expiry = Expiry::kInvalid, .failureLines = {}, .announcement = {},
     .taunts = nullptr,
     .block = HostBlock::kNone, .clears = HostBlock::kNone},
};

// Any other type is invalid data: its sector can lie nowhere. KindOf falls
// back to it; it is not looked up by its type.
constexpr MissionKind kUnknownKind = {
    .type = 0xFF, .subType = kAnySubType,
    .logName = nullptr, .reportName = nullptr,
    .typeName = nullptr, .screenName = "Invalid Data", .screenValid = false,
    .subTypeKey = 0, .targetLabel = kProblem, .targetQuestion = nullptr, .newPilot = nullptr,
    .target = TargetForm::kSector, .firstSector = 1, .lastSector = 0,
    .invalidOutside = true, .checksRecipient = false,
    .completion = Completion::kNever, .thanks = nullptr, .thanksFlag = 0,
    .expiry = Expiry::kInvalid, .failureLines = {}, .announcement = {},
    .taunts = nullptr,
    .block = HostBlock::kNone, .clears = HostBlock::kNone};

// std::to_string promotes the uint8_t fields to int, so they print as decimal numbers. For
// example, type 7, subtype 3 gives "type 7/3", not two raw characters.
std::string TypeAndSubtype(const MissionRecord& mission) {
  return "type " + std::to_string(mission.missionType) + "/" +
         std::to_string(mission.missionSubType);
}

}  // namespace

const MissionKind& KindOf(const MissionRecord& mission) {
  // A type with no row at all, such as 7, finds nothing in the loop and returns this fallback row.
  const MissionKind* any = &kUnknownKind;
  for (const MissionKind& kind : kKinds) {
    if (kind.type != mission.missionType) continue;
    // The first exact match returns at once. For type 3, subtype 4, that is the port rescue row.
    if (kind.subType == mission.missionSubType) return kind;
    // The any-subtype row is only remembered and the scan goes on, because an exact row may stand
    // after it. For type 3, subtype 9, no exact row exists, so the loop ends with
    // OtherRescue(kAnySubType).
    if (kind.subType == kAnySubType) any = &kind;
  }
  return *any;
}

// The type must match as well as the key. 'F' finds the Ferrengi row under search and destroy but
// nullptr under kRescue, whose Ferrengi row has no key.
const MissionKind* KindByKey(uint8_t type, char key) {
  for (const MissionKind& kind : kKinds) {
    // The subTypeKey != 0 test keeps key 0 from choosing the keyless rows: the invalid
    // search-and-destroy rows, OtherRescue and Inactive.
    if (kind.type == type && kind.subTypeKey != 0 && kind.subTypeKey == key) return &kind;
  }
  // The editor gets nullptr when the key matches no row of that type.
  return nullptr;
}

const char* HostBlockName(HostBlock block) {
  // The switch has no default, so compilers that warn on unhandled enumerators flag it when a
  // block is added.
  switch (block) {
    case HostBlock::kNone:
      // kNone has no name; it falls through to the empty string, as does any value outside the
      // enumerators.
      break;
    case HostBlock::kFerrengi:
      return "Ferrengi";
    case HostBlock::kAlien:
      return "Alien";
    case HostBlock::kPlanet:
      return "Planet";
    case HostBlock::kSectorFighters:
      return "sector fighters";
    case HostBlock::kPortTable:
      return "port table";
    case HostBlock::kSectorPortValue:
      return "sector port value";
  }
  return "";
}

Target NewTarget(const MissionKind& kind) {
  // Only the Ferrengi and Alien rows set newPilot, so they start with their placeholder pilot
  // name. Every other kind, rescues included, starts at sector kNewTargetSector.
  return kind.newPilot != nullptr ? NameTarget(kind.newPilot) : SectorTarget(kNewTargetSector);
}

bool IsPublicKill(const MissionRecord& mission) {
  // Recipient 0 marks a public mission. In the table, only the Ferrengi and Alien rows complete by
  // kPilotKilled, so only those two kinds can be public kills.
  return mission.recipient == 0 && KindOf(mission).completion == Completion::kPilotKilled;
}

bool CompletionPaysAPlayer(const MissionRecord& mission) {
  // A personal mission always pays its recipient. For example, a public fighters mission
  // (recipient 0, kFightersGone) returns false, because no line names who cleared the sector.
  return mission.recipient != 0 || IsPublicKill(mission);
}

std::string LogKindName(const MissionRecord& mission) {
  const MissionKind& kind = KindOf(mission);
  // Rows with a nullptr logName fall back to the numeric form. These are the two kAnySubType rows,
  // every OtherRescue and Inactive, plus the unknown fallback. Type 2, subtype 1 logs as "type
  // 2/1".
  return kind.logName != nullptr ? kind.logName : TypeAndSubtype(mission);
}

std::string ReportKindName(const MissionRecord& mission) {
  const MissionKind& kind = KindOf(mission);
  // Falls back the same way as LogKindName, but from reportName. For the occupied port, the report
  // says "occupied Star Port" where the log says "Star Port".
  return kind.reportName != nullptr ? kind.reportName : TypeAndSubtype(mission);
}

std::string FillIn(const char* text, const TextValues& values) {
  // Each placeholder is paired with a pointer to the TextValues member it reads. Adding a
  // placeholder means one row here plus its field in the struct.
  static constexpr std::pair<std::string_view, std::string TextValues::*> kFields[] = {
      {"{name}", &TextValues::name},
      {"{sector}", &TextValues::sector},
      {"{planet}", &TextValues::planet},
      {"{player}", &TextValues::player},
  };
  // One pass from left to right: a value is never read as a key.
  const std::string_view in = text;
  std::string out;
  // The index advances only through the input. Text already appended to out is never examined
  // again, so a value holding a key stays literal.
  for (size_t at = 0; at < in.size();) {
    bool placed = false;
    for (const auto& [key, field] : kFields) {
      // substr clamps at the end of the input, so an unfinished key such as "{na" at the tail
      // fails this comparison and is copied as plain characters.
      if (in.substr(at, key.size()) == key) {
        // Every occurrence is replaced, so "{name} ... {name}" places the name twice. An unknown
        // brace such as "{x}" matches no key and passes through unchanged.
        out += values.*field;
        at += key.size();
        placed = true;
        break;
      }
    }
    // With no key at this position, exactly one character is copied. The scan then tries the keys
    // again at the next position.
    if (!placed) out += in[at++];
  }
  return out;
}

namespace {
// DestroyedFirstLine builds its line from these pieces and ReadDestroyedFirstLine parses it back
// with them, so both stay in step. Changing one piece changes both the written and the parsed
// form.
constexpr std::string_view kReportsThat = "~EIntelligence reports that ";
constexpr std::string_view kSomeoneElse = "someone else";
// A named destroyer sits between "~2" and this code. The reader looks for the code followed by
// kDestroyed to find where the name ends.
constexpr std::string_view kNamedEnd = "~E";
constexpr std::string_view kDestroyed = " destroyed ";
constexpr std::string_view kFirst = " first: your mission is over.";
}  // namespace

std::string DestroyedFirstLine(const std::string& destroyer, const std::string& pilot) {
  // An empty destroyer becomes the plain words "someone else", with no codes around them. The
  // reader tells the two forms apart by whether the rest starts with "~2".
  const std::string who = destroyer.empty() ? std::string(kSomeoneElse)
                                            : "~2" + destroyer + std::string(kNamedEnd);
  // For destroyer "Kel" and pilot "Vuji Faevvus", this gives "~EIntelligence reports that ~2Kel~E
  // destroyed Vuji Faevvus first: your mission is over."
  return std::string(kReportsThat) + who + std::string(kDestroyed) + pilot + std::string(kFirst);
}

// Both outputs are written only on success. Every false return comes before either assignment, so
// a caller's values survive a line that does not match.
bool ReadDestroyedFirstLine(std::string_view line, std::string& destroyer, std::string& pilot) {
  // Checking the fixed prefix and suffix first rejects most other lines cheaply, such as a failure
  // line that ends with "!".
  if (!line.starts_with(kReportsThat) || !line.ends_with(kFirst)) return false;
  // What remains is the destroyer part followed by the pilot's name.
  std::string_view rest = line.substr(kReportsThat.size());
  rest.remove_suffix(kFirst.size());
  size_t pilot_at = 0;
  if (rest.starts_with("~2")) {
    const std::string named_end = std::string(kNamedEnd) + std::string(kDestroyed);
    // The search starts at index 2, past the "~2". Its first occurrence ends the name, so a
    // destroyer name holding "~E destroyed " would be cut there.
    const size_t end = rest.find(named_end, 2);
    if (end == std::string_view::npos) return false;
    // The name is whatever lies between "~2" and the end marker. "~2~E destroyed X" would read
    // back an empty destroyer.
    destroyer = std::string(rest.substr(2, end - 2));
    pilot_at = end + named_end.size();
  } else if (rest.starts_with(std::string(kSomeoneElse) + std::string(kDestroyed))) {
    // Clearing matches what the writer does with an empty destroyer, so a round trip gives back ""
    // exactly.
    destroyer.clear();
    pilot_at = kSomeoneElse.size() + kDestroyed.size();
  } else {
    return false;
  }
  // The pilot is the remainder up to the removed suffix. It may hold spaces, as in "Axia Najapi",
  // or be empty.
  pilot = std::string(rest.substr(pilot_at));
  return true;
}

}  // namespace corvane
