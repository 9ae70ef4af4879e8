// The kinds of mission, one row each: what a type and subtype of a mission
// record mean to every part of the programs. Evaluation, failure and the
// clearing of a target, the editor's record screen and its checks, the log,
// corvane-show's report and the bulletin all read this table; a new kind is
// a new row (and its creation in the generator).
#ifndef CORVANE_COMMON_MISSION_KINDS_H_
#define CORVANE_COMMON_MISSION_KINDS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/mission_file.h"

namespace corvane {

// How a kind names its target: the pilot's name, or the sector number in the
// first byte of the record's target; an inactive slot has none.
enum class TargetForm : uint8_t { kPilot, kSector, kNone };

// A place in the game's files that holds a mission's target.
enum class HostBlock : uint8_t {
  kNone,
  kFerrengi,         // the one Ferrengi block of FERRENGI.DAT
  kAlien,            // the one alien block of ALIENS.DAT
  kPlanet,           // the one planet block of TWDATA.DAT
  kSectorFighters,   // the fighter count of the target's sector
  kPortTable,        // the port table entry of the target's sector
  kSectorPortValue,  // the port value of the target's sector
};

// What the completion check reads in the game's files.
enum class Completion : uint8_t {
  kNever,          // nothing: it runs until its time is up
  kPilotKilled,    // the game's line of the pilot's destruction (by the recipient,
                   // or by any active player for a public mission)
  kFightersGone,   // the fighter count of the target's sector is 0
  kPortKilled,     // the game's line of the recipient destroying the sector's port
  kPlanetGone,     // the planet block no longer stands in the target's sector
};

// What the end of its time does.
enum class Expiry : uint8_t {
  kFails,    // the failure lines, a taunt, the loss of experience
  kSilent,   // the slot is cleared without a word
  kInvalid,  // it is terminated as invalid data
};

// The taunts of a kind's failure, one of them drawn.
inline constexpr size_t kTauntsPerList = 5;
using TauntList = std::array<const char*, kTauntsPerList>;

// Texts may hold these, filled in where they are sent: {name} the pilot,
// {sector} the sector as the game's texts place a number (a blank before it),
// {planet} the planet's name (or "sector N"), {player} the recipient's name.
struct MissionKind {
  uint8_t type;
  uint8_t subType;  // kAnySubType: the type's subtypes without a row

  // Names: the log's, corvane-show's, the record screen's.
  const char* logName;     // nullptr: "type T/S"
  const char* reportName;  // nullptr: "type T/S"
  const char* typeName;    // the record screen's type line; nullptr: invalid
  const char* screenName;  // the record screen's subtype line
  bool screenValid;        // false: the screen shows the subtype and target in red
  char subTypeKey;         // the key that chooses it on the editor's subtype menu, or 0
  const char* targetLabel;
  const char* targetQuestion;  // the editor's question for a new target
  const char* newPilot;        // what a newly chosen pilot kind points at

  // The target and the record's checks.
  TargetForm target;
  int firstSector;  // the sectors evaluation takes
  int lastSector;
  bool invalidOutside;  // a sector outside them is invalid data; else it never completes
  bool checksRecipient;  // a personal recipient must be an active player from 2 to 149

  // Completion.
  Completion completion;
  const char* thanks;  // the first line of the completion
  int thanksFlag;      // its first-line flag

  // The end of its time.
  Expiry expiry;
  std::array<const char*, 2> failureLines;  // to the recipient; nullptr ends
  std::array<const char*, 2> announcement;  // to everyone; nullptr ends
  const TauntList* taunts;  // nullptr for a kind that never fails

  // The game's files.
  HostBlock block;   // the one block its creation fills, or kNone
  // What its completion or failure zeroes. It goes by the subtype alone,
  // whatever the type: a rescue of subtype 1 clears the Ferrengi block.
  HostBlock clears;
};

// Whether evaluation takes sector `s` for a mission of `kind`.
inline bool TakesSector(const MissionKind& kind, int s) {
  return s >= kind.firstSector && s <= kind.lastSector;
}

inline constexpr uint8_t kAnySubType = 0xFF;

// No program stores type 2, but a slot may hold it: it never completes and,
// when its time is up, is cleared without a word.
constexpr uint8_t kSilentType = 2;

// Where a newly chosen sector kind points, in the editor.
constexpr uint8_t kNewTargetSector = 200;
// The sectors the editor takes: as far down as evaluation takes them, as far
// up as the record's byte holds.
constexpr int kLastEditorSector = 255;

// The row of the record's type and subtype, or of its type's other
// subtypes, or the row of types no program knows.
const MissionKind& KindOf(const MissionRecord& mission);

// The row of `type` chosen on the editor's subtype menu by `key`; nullptr
// when the key chooses none.
const MissionKind* KindByKey(uint8_t type, char key);

// The name of a block in the log: "Ferrengi", "Alien", "Planet", ...
const char* HostBlockName(HostBlock block);

// What a newly chosen kind points at in the editor: its pilot, or sector 200.
Target NewTarget(const MissionKind& kind);

// Whether the mission is open to everyone and completed by whoever destroys
// its pilot: a public Ferrengi or Alien mission.
bool IsPublicKill(const MissionRecord& mission);

// Whether completing the mission pays a player: a personal one pays its
// recipient; a public one only when the game's line of destruction names
// its destroyer (a Ferrengi or Alien mission). The game's files never tell
// who cleared a sector's fighters.
bool CompletionPaysAPlayer(const MissionRecord& mission);

// The log's and corvane-show's names, "type T/S" for a kind without one.
std::string LogKindName(const MissionRecord& mission);
std::string ReportKindName(const MissionRecord& mission);

// The text with its {name}, {sector}, {planet} and {player} filled in.
struct TextValues {
  std::string name;
  std::string sector;
  std::string planet;
  std::string player;
};
std::string FillIn(const char* text, const TextValues& values);

// The one line that tells a personal mission's recipient that another
// destroyed its pilot first and the mission is over: the destroyer's name
// (empty: "someone else") and the pilot's. The report reads it back from
// the message file: false when `line` is no such line.
std::string DestroyedFirstLine(const std::string& destroyer, const std::string& pilot);
bool ReadDestroyedFirstLine(std::string_view line, std::string& destroyer, std::string& pilot);

}  // namespace corvane

#endif  // CORVANE_COMMON_MISSION_KINDS_H_
