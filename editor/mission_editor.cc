// The mission record editor: one slot at a time, shown from the file and
// changed by single-key commands.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "common/announcements.h"
#include "common/host_files.h"
#include "common/mission_kinds.h"
#include "editor/editor.h"
#include "editor/input.h"

namespace corvane {
namespace {

constexpr char kInvalid[] = "Invalid Data";
constexpr char kNeverExpires[] = "Never expires (no start day)";

void PrintInvalid(Console& console, const char* text) {
  console.SetColor(kLightRed);
  console.PrintLine(text);
}

void ShowRecord(EditorRun& run, int slot) {
  Console& console = run.platform.console;
  const MissionRecord& r = run.working;
  const MissionKind& kind = KindOf(r);

  console.SetColor(kLightBlue);
  console.Print("Mission Number ");
  console.SetColor(kBlue);
  console.Print(":");
  console.SetColor(kYellow);
  console.PrintLine(PrintNumber(slot));

  DrawFieldLabel(console, "T", "Mission Type");
  if (kind.typeName != nullptr) {
    console.PrintLine(kind.typeName);
  } else {
    PrintInvalid(console, kInvalid);
  }

  DrawFieldLabel(console, "S", "Mission SubType");
  if (kind.screenValid) {
    console.PrintLine(kind.screenName);
  } else {
    PrintInvalid(console, kind.screenName);
  }

  DrawFieldLabel(console, "L", "Length of Mission");
  // A mission made here keeps start day 0, and no run fails it: its length
  // counts for nothing.
  if (r.missionType != kInactive && r.startDay == 0) {
    console.PrintLine(kNeverExpires);
  } else {
    console.PrintLine(PlainNumber(r.missionLength) + " Days");
  }

  DrawFieldLabel(console, "P", "Mission Given To");
  if (r.recipient == 0) {
    console.PrintLine("Everyone");
  } else {
    // The name's bytes as the game stored them; the console shows each byte
    // as its glyph, so no byte of the file can act on the terminal.
    console.PrintLine(ReadPlayerName(*run.files.twdata, r.recipient) + " \xC4\xC4 #" +
                      PlainNumber(r.recipient));
  }

  DrawFieldLabel(console, "X", "Experience Value");
  console.PrintLine(PlainNumber(r.experienceReward));
  DrawFieldLabel(console, "A", "Alignment Value");
  console.PrintLine(PlainNumber(r.alignmentReward));
  DrawFieldLabel(console, "C", "Credit Reward");
  console.PrintLine(PlainNumber(r.creditReward));

  DrawFieldLabel(console, "!", kind.targetLabel);
  if (!kind.screenValid) {
    PrintInvalid(console, kInvalid);
  } else if (kind.target == TargetForm::kPilot) {
    console.PrintLine(std::string(r.target.begin(), r.target.end()));
  } else if (kind.target == TargetForm::kSector) {
    console.PrintLine(PlainNumber(r.target[0]));
  } else {
    console.PrintLine("Inactive");
  }
}

// The prompts of the commands: lines to print, then the question.
void Ask(Console& console, std::string_view question) {
  console.SetColor(kLightGreen);
  console.Print(question);
}

// Each command changes the working record and says whether it did.
bool ChangeType(EditorRun& run) {
  Ask(run.platform.console, "[D]eactivate Mission, [S]earch and Destroy, [R]escue? ");
  MissionRecord& r = run.working;
  switch (ReadKey(run.platform)) {
    case 'D':
      r = BlankMissionRecord(kEditorBlankExperience);
      return true;
    case 'S': {
      // The subtype stays when the new type offers it; else the first kind.
      r.missionType = kSearchAndDestroy;
      const MissionKind* kind = &KindOf(r);
      if (kind->subTypeKey == 0) {
        kind = KindByKey(kSearchAndDestroy, 'F');
        r.missionSubType = kind->subType;
      }
      r.target = NewTarget(*kind);
      return true;
    }
    case 'R':
      r.missionType = kRescue;
      r.target = SectorTarget(kNewTargetSector);
      return true;
    default:
      return false;
  }
}

bool ChangeSubType(EditorRun& run) {
  MissionRecord& r = run.working;
  const char* menu = r.missionType == kSearchAndDestroy ? "[F]errengi, [A]lien, or F[I]ghters? "
                     : r.missionType == kRescue         ? "[P]ort or Pla[N]et? "
                                                        : nullptr;
  if (menu == nullptr) return false;
  Ask(run.platform.console, menu);
  const MissionKind* kind = KindByKey(r.missionType, static_cast<char>(ReadKey(run.platform)));
  if (kind == nullptr) return false;
  r.missionSubType = kind->subType;
  r.target = NewTarget(*kind);
  return true;
}

bool ChangeLength(EditorRun& run) {
  Ask(run.platform.console, "Length of Mission (1 to 31 days) : ");
  const std::optional<int16_t> days = ReadInt16(run.platform, 2, 1, 31);
  if (!days) return false;
  run.working.missionLength = static_cast<uint8_t>(*days);
  return true;
}

bool ChangeRecipient(EditorRun& run) {
  Console& console = run.platform.console;
  Say(console, "(0 = Everyone, 2 to 149 = a Player)");
  Ask(console, "Who was this mission given to? ");
  // Only a player the game has as active, and whom evaluation looks at, can
  // be given a mission.
  const std::optional<std::string> answer = ReadLine(run.platform, 3);
  if (!answer) return false;
  std::optional<int16_t> player = Int16Entry(*answer, 0, kLastCountedPlayer);
  if (player && *player != 0 && (*player == 1 || !IsActivePlayer(*run.files.twdata, *player))) {
    player.reset();
  }
  if (!BeepIfRefused(run.platform.tone, player)) return false;
  run.working.recipient = static_cast<uint8_t>(*player);
  return true;
}

bool ChangeExperience(EditorRun& run) {
  Console& console = run.platform.console;
  Say(console, "How many experience points should the user receive for this");
  Ask(console, "mission (and lose if they fail it, 1 to 5000) ? ");
  const std::optional<int16_t> points = ReadInt16(run.platform, 4, 1, 5000);
  if (!points) return false;
  run.working.experienceReward = *points;
  return true;
}

bool ChangeCredits(EditorRun& run) {
  Console& console = run.platform.console;
  Say(console, "How many credits should the user receive for successfully");
  Ask(console, "completing this mission (0 to 2000000) ? ");
  const std::optional<int32_t> credits = ReadInt32(run.platform, 7, 0, 2000000);
  if (!credits) return false;
  run.working.creditReward = *credits;
  return true;
}

bool ChangeAlignment(EditorRun& run) {
  Console& console = run.platform.console;
  Say(console, "How many alignment points should the user receive for successfully");
  Ask(console, "completing this mission (0 to 5000) ? ");
  const std::optional<int16_t> points = ReadInt16(run.platform, 4, 0, 5000);
  if (!points) return false;
  run.working.alignmentReward = *points;
  return true;
}

bool ChangeTarget(EditorRun& run) {
  Console& console = run.platform.console;
  MissionRecord& r = run.working;
  const MissionKind& kind = KindOf(r);
  if (kind.targetQuestion == nullptr) return false;
  if (kind.target == TargetForm::kPilot) {
    Ask(console, kind.targetQuestion);
    // A blank name would match any kill the game announces.
    const std::optional<std::string> name = ReadLine(run.platform, kTargetSize);
    if (!name) return false;
    if (name->find_first_not_of(' ') == std::string::npos) {
      RefusalBeep(run.platform.tone);
      return false;
    }
    r.target = NameTarget(*name);
    return true;
  }
  Say(console, "(Note--if the sector holds no fighters, you will be asked to place some)");
  Ask(console, kind.targetQuestion);
  const std::optional<int16_t> sector =
      ReadInt16(run.platform, 3, static_cast<int16_t>(kind.firstSector), kLastEditorSector);
  if (!sector) return false;
  r.target = SectorTarget(static_cast<uint8_t>(*sector));
  return true;
}

// The sector whose fighters decide the completion of `after`, when the save
// of `after` over `before` makes the slot such a mission or changes its kind
// or its sector; 0 otherwise.
int SectorNewlyRead(const MissionRecord& before, const MissionRecord& after) {
  const MissionKind& kind = KindOf(after);
  const int s = TargetSector(after);
  if (kind.completion != Completion::kFightersGone || !TakesSector(kind, s)) return 0;
  const bool same = before.missionType == after.missionType &&
                    before.missionSubType == after.missionSubType && TargetSector(before) == s;
  return same ? 0 : s;
}

// A mission whose sector holds no fighters would count as completed at the
// next run. Offers to place them as creation does (its strength for the
// credit reward, its fighter code) and saves the slot with them; declined,
// says so and saves the slot alone. False when it saved nothing.
bool SaveWithFighters(EditorRun& run, int slot, const RecordBytes& shown, int sector) {
  Console& console = run.platform.console;
  if (console.column() != 1) console.PrintLine("");  // behind a one-key question
  const std::string where = "Sector " + PlainNumber(sector);
  if (run.files.twdata->Size() < kTwDataMinimumLength) {
    Say(console, where + " holds no fighters, and TWDATA.DAT is too short to place any.");
    return WriteRecordIfUnchanged(run, slot, shown, EncodeMissionRecord(run.working));
  }
  Say(console, where + " holds no fighters: the next run would count the mission completed.");
  const int16_t offered = static_cast<int16_t>(
      std::clamp<int32_t>(run.working.creditReward / kCreditsPerFighter, 1, INT16_MAX));
  std::optional<int16_t> fighters;
  while (!fighters) {
    Ask(console, "Fighters to place there (0 = none, <CR> = " + PlainNumber(offered) + ") ? ");
    const std::optional<std::string> answer = ReadLine(run.platform, 5);
    if (!answer) return false;  // Esc: the slot stays as it was
    fighters = answer->empty() ? std::optional<int16_t>(offered)
                               : BeepIfRefused(run.platform.tone, Int16Entry(*answer, 0, INT16_MAX));
  }
  const RecordBytes wanted = EncodeMissionRecord(run.working);
  if (*fighters == 0) {
    if (!WriteRecordIfUnchanged(run, slot, shown, wanted)) return false;
    Say(console, "No fighters placed: the next run will count this mission as completed.");
    return true;
  }
  switch (WriteSlotWithFighters(run, slot, shown, wanted, sector, *fighters)) {
    case FighterSave::kPlaced:
      Say(console, PlainNumber(*fighters) + " fighters placed in sector " + PlainNumber(sector) +
                       ".");
      return true;
    case FighterSave::kSectorHeldFighters:
      Say(console, where + " holds fighters by now: none placed.");
      return true;
    case FighterSave::kNotSaved:
      break;
  }
  return false;
}

// Carries out the command of one key on the current slot.
void Command(EditorRun& run, uint8_t key, int& slot, bool& leave, const RecordBytes& shown) {
  Console& console = run.platform.console;
  const auto echo = [&](std::string_view text) {
    console.SetColor(kYellow);
    console.PrintLine(text);
  };
  bool changed = false;
  switch (key) {
    case 'T':
      echo("Mission Type");
      changed = ChangeType(run);
      break;
    case 'S':
      echo("Mission SubType");
      changed = ChangeSubType(run);
      break;
    case 'L':
      echo("Mission Length");
      changed = ChangeLength(run);
      break;
    case 'P':
      echo("Mission Recipient");
      changed = ChangeRecipient(run);
      break;
    case 'X':
      echo("Experience Point Value");
      changed = ChangeExperience(run);
      break;
    case 'C':
      echo("Credit Reward");
      changed = ChangeCredits(run);
      break;
    case 'A':
      echo("Alignment Value");
      changed = ChangeAlignment(run);
      break;
    case '!':
      echo("Mission Data");
      changed = ChangeTarget(run);
      break;
    case ']':
      echo("Forward one Mission Record");
      slot = slot == kSlotCount ? 1 : slot + 1;
      break;
    case '[':
      echo("Back one Mission Record");
      slot = slot == 1 ? kSlotCount : slot - 1;
      break;
    case 'Q':
      leave = true;
      break;
    default:
      break;
  }
  if (!changed) return;
  const MissionRecord before = DecodeMissionRecord(shown);
  if (before.missionType == kInactive && run.working.missionType != kInactive) {
    // A mission begins now, as one the generator creates: only kill lines
    // the game writes from here on count for it.
    SetCreationMarker(run.working, AnnouncementFileLength(run.platform.files));
  }
  if (const int sector = SectorNewlyRead(before, run.working);
      sector != 0 && ReadSectorFighters(*run.files.twdata, sector) == 0) {
    SaveWithFighters(run, slot, shown, sector);
    return;
  }
  WriteRecordIfUnchanged(run, slot, shown, EncodeMissionRecord(run.working));
}

}  // namespace

void EditMissions(EditorRun& run) {
  Console& console = run.platform.console;
  console.SetColor(kLightGreen);
  console.Print("Edit which mission? (<CR> to start at #1) ");
  const std::optional<std::string> answer = ReadLine(run.platform, 2);
  if (!answer) return;
  int slot = 1;
  if (!answer->empty()) {
    const std::optional<int16_t> number = Int16Entry(*answer, 1, kSlotCount);
    if (!number) return;
    slot = *number;
  }
  bool leave = false;
  while (!leave) {
    const RecordBytes shown = ReadRecord(*run.files.missions, slot);
    run.working = DecodeMissionRecord(shown);
    console.PrintLine("");
    ShowRecord(run, slot);
    const uint8_t key =
        SelectionPrompt(run.platform, "Your Selection(Q = Quit, [ = Back, ] = Forward) ? ");
    Command(run, key, slot, leave, shown);
    console.PrintLine("");
  }
}

}  // namespace corvane
