// The editor `Pellork`: the sysop's program for the 50 mission slots and the
// generation parameters.
#ifndef CORVANE_EDITOR_EDITOR_H_
#define CORVANE_EDITOR_EDITOR_H_

#include "common/journal.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "common/mission_file.h"
#include "common/startup.h"
#include "platform/tone.h"

namespace corvane {

// The seams the editor runs on.
struct EditorPlatform {
  FileSystem& files;
  Console& console;
  Keyboard& keyboard;
  Tone& tone;
  Clock& clock;  // for the waits on the mission file's lock
};

// The run state, alive for the whole run.
struct EditorRun {
  explicit EditorRun(EditorPlatform& platform) : platform(platform) {}

  EditorPlatform& platform;
  GameFiles files;
  MissionRecord working;       // the slot on the screen, as last read or written
  ParameterRecord parameters;  // record 51
  bool quit = false;           // the sysop chose Q at the main menu
  NoteSink report = [](const std::string&) {};  // lines for the sysop's log
};

// The whole run: the five files, the banner, the mission file check, then the
// main menu until the sysop quits or the keyboard's input ends; either way the
// files are closed and the run returns. Throws Error when a file operation
// fails; what was written before stays written.
void RunEditor(EditorRun& run);

// The main menu's "E": asks for a slot, then shows the slots one at a time
// and carries out the sysop's commands on them until Q. Every change is
// written to the slot at once.
void EditMissions(EditorRun& run);

// The main menu's "S": shows the two parameters, lets the sysop change one of
// them, and writes record 51 back.
void EditParameters(EditorRun& run);

// Writes record n (a slot, or 51 for the parameters) as `wanted`, under the
// mission file's lock and only if the file still holds `shown`, the record as
// the sysop saw it. Otherwise (a run changed it meanwhile, or still holds the
// lock after the wait) writes nothing, says in one line why, and returns
// false.
bool WriteRecordIfUnchanged(EditorRun& run, int n, const RecordBytes& shown,
                            const RecordBytes& wanted);

// What a save of a slot with fighters did.
enum class FighterSave {
  kPlaced,              // the slot and the fighters are written
  kSectorHeldFighters,  // the slot is written; the sector held fighters by then
  kNotSaved,            // nothing is written, and the sysop was told why
};

// Writes slot `slot` as `wanted` and `fighters` fighters of the creation's
// code into `sector` of TWDATA.DAT, as one all-or-nothing step (a view of
// the directory committed with the journal), under the mission file's lock
// and only if the slot still holds `shown`, as WriteRecordIfUnchanged does.
// The fighters go in only if the sector still holds none right before the
// write; otherwise the slot alone is written. Made again while the game
// writes where the save read, up to 5 times.
FighterSave WriteSlotWithFighters(EditorRun& run, int slot, const RecordBytes& shown,
                                  const RecordBytes& wanted, int sector, int16_t fighters);

}  // namespace corvane

#endif  // CORVANE_EDITOR_EDITOR_H_
