// The generator `missions`: one unattended run over the 50 mission slots.
// Every active slot is evaluated; the first free slot reached while a creation
// is pending gets a new mission.
#ifndef CORVANE_GENERATOR_GENERATOR_H_
#define CORVANE_GENERATOR_GENERATOR_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/announcements.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "common/mission_file.h"
#include "common/mission_history.h"
#include "platform/random.h"
#include "common/startup.h"
#include "generator/run_event.h"

namespace corvane {

// The seams the generator runs on.
struct GeneratorPlatform {
  FileSystem& files;
  Console& console;
  Clock& clock;
  Random& random;
  RunEventSink& events = DroppedRunEvents();  // the sysop's log
};

// What the command line asks of the run.
struct GeneratorOptions {
  bool force = false;    // create a mission whatever the roll says
  bool dryRun = false;   // run in memory only and change no file
  bool verbose = false;  // event lines to standard error on a terminal too
  bool quiet = false;    // no screen: the log's start, event and end lines only
};

// A player of status 1 among players 1 to 149.
struct ActivePlayer {
  int number;
  std::string name;
};

// The run state, alive for the whole run. What a slot is doing is not in
// it: each slot's record is passed to the functions that act on it.
struct GeneratorRun {
  explicit GeneratorRun(GeneratorPlatform& platform) : platform(platform) {}

  GeneratorPlatform& platform;
  GameFiles files;
  ParameterRecord parameters;
  // The active players in player order, read once per run.
  std::vector<ActivePlayer> activePlayers;
  // The names the game's file holds for the other players 1 to 149, in
  // player order: a line of destruction may give one of them.
  std::vector<std::string> inactiveNames;
  bool creationPending = false;   // the run still has to create its mission
  bool missionCreated = false;    // it has done so
  AnnouncementPass announcementPass;  // the run's searches of TWOPENG.DAT
  // The events of the missions, in order, for the history file.
  std::vector<HistoryRecord> history;
};

// The whole run: files, banner, mission file check, player count, creation
// roll, the slot loop, the events' lines appended to the mission history
// and the closing line. Throws Error when a file operation fails; what was
// written before stays written.
void RunGenerator(GeneratorRun& run, const GeneratorOptions& options = {});

// Seeds the random generator with `clock`, a reading of `now`, mixed with
// the date and time of `now` and the random source's entropy: a job started
// at the same second every night still draws differently every night.
void SeedRandom(GeneratorRun& run, const LocalTime& now, double clock);

// Seeds the random generator with floor(T - 32767), T being the seconds since
// midnight with their fraction, mixed as SeedRandom says.
void SeedFromClock(GeneratorRun& run);

// The creation roll: two draws make a number from 1 to 100; true when it is
// at most the percentage.
bool RollCreation(Random& random, int creation_percentage);

// Reads the active players, and the other players' names, into the run.
void ReadActivePlayers(GeneratorRun& run);

// Whether player `p` was active when the run read the players.
bool IsActive(const GeneratorRun& run, int p);

// Today's day number, from the clock.
int32_t Today(GeneratorRun& run);

// Sends one line of subspace message, stamped with the clock.
void SendMessage(GeneratorRun& run, std::string_view text, int recipient, int first_line_flag);

// Writes the generator's blank record into the slot.
void ClearSlot(GeneratorRun& run, int slot);

}  // namespace corvane

#endif  // CORVANE_GENERATOR_GENERATOR_H_
