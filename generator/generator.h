// The generator `missions`: one unattended run over the 50 mission slots.
// Every active slot is evaluated; the first free slot reached while a creation
// is pending gets a new mission.
#ifndef CORVANE_GENERATOR_GENERATOR_H_
#define CORVANE_GENERATOR_GENERATOR_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/event_sink.h"
#include "platform/file_system.h"
#include "common/mission_file.h"
#include "platform/random.h"
#include "common/startup.h"

namespace corvane {

// The seams the generator runs on.
struct GeneratorPlatform {
  FileSystem& files;
  Console& console;
  Clock& clock;
  Random& random;
  EventSink& events = DroppedEvents();  // the lines of the sysop's log
};

// The run state, alive for the whole run.
struct GeneratorRun {
  explicit GeneratorRun(GeneratorPlatform& platform) : platform(platform) {}

  GeneratorPlatform& platform;
  GameFiles files;
  MissionRecord working;  // the slot record most recently read
  ParameterRecord parameters;
  int16_t activePlayerCount = 0;  // players 1 to 149 of status 1
  bool creationPending = false;   // the run still has to create its mission
  bool missionCreated = false;    // it has done so
  int16_t slot = 0;               // the slot being processed, 1 to 50
};

// The whole run: files, banner, mission file check, player count, creation
// roll, the slot loop and the closing line. `command_tail` is the text after
// the program's name. Throws Error when a file operation fails; what was
// written before stays written.
void RunGenerator(GeneratorRun& run, std::string_view command_tail);

// The program's words joined by single blanks.
std::string CommandTail(int argc, const char* const argv[]);

// True when the tail, its leading blanks dropped and a to z upper-cased, is
// exactly "FORCE".
bool IsForceWord(std::string_view command_tail);

// Seeds the random generator with floor(T - 32767), T being the seconds since
// midnight with their fraction.
void SeedFromClock(GeneratorRun& run);

// The creation roll: two draws make a number from 1 to 100; true when it is
// at most the percentage.
bool RollCreation(Random& random, int creation_percentage);

// Today's day number, from the clock.
int32_t Today(GeneratorRun& run);

// Sends one line of subspace message, stamped with the clock.
void SendMessage(GeneratorRun& run, std::string_view text, int recipient, int first_line_flag);

// Writes the working record into its slot.
void WriteWorkingRecord(GeneratorRun& run, int slot);

// Writes the generator's blank record into the slot; the working record
// becomes blank too.
void ClearSlot(GeneratorRun& run, int slot);

}  // namespace corvane

#endif  // CORVANE_GENERATOR_GENERATOR_H_
