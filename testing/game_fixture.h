// A game directory for the generator's tests: the files, the seams, and
// readable views of what a run wrote.
#ifndef CORVANE_TESTING_GAME_FIXTURE_H_
#define CORVANE_TESTING_GAME_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/mission_file.h"
#include "testing/test_support.h"
#include "platform/virtual_screen.h"
#include "generator/generator.h"

namespace corvane::testing {

// One record of TWSMF.DAT.
struct Message {
  std::string text;
  int recipient = 0;
  int flag = 0;
  std::string time;
  std::string date;
  bool operator==(const Message&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Message& m);

// Keeps a run's events, in order.
class RecordingRunEvents : public RunEventSink {
 public:
  void Add(const RunEvent& event) override { events_.push_back(event); }
  const std::vector<RunEvent>& events() const { return events_; }
  // Their lines, as the log shows them.
  std::vector<std::string> lines() const {
    std::vector<std::string> lines;
    for (const RunEvent& event : events_) lines.push_back(event.line);
    return lines;
  }

 private:
  std::vector<RunEvent> events_;
};

// A mission of 5 days, 250 experience, 40 alignment and 55000 credits.
MissionRecord FiveDayMission(uint8_t type, uint8_t subtype, uint8_t recipient,
                             const Target& target, int32_t start_day);

class GameFixture : public ::testing::Test {
 protected:
  // Where the game directory lives: in memory, unless real file behaviour is
  // under test.
  enum class Storage { kMemory, kDisk };
  explicit GameFixture(Storage storage = Storage::kMemory);

  // MISSIONS.DAT with these records in slots 1, 2, ... and generator blanks
  // after them.
  void WriteMissionFile(const std::vector<MissionRecord>& slots = {},
                        const ParameterRecord& parameters = DefaultParameterRecord());
  MissionRecord Slot(int n) const;

  // Player p with this name and status in TWDATA.DAT.
  void SetPlayer(int p, const std::string& name, uint8_t status = 1);
  void SetStanding(int p, int16_t experience, int16_t alignment, double credits);
  void SetSectorFighters(int s, int16_t fighters);

  // Fills a file with a recognisable pattern of `size` bytes.
  Bytes FillWithPattern(const std::string& name, size_t size);
  // Offsets at which the file now differs from `before` (or lies beyond it).
  std::vector<size_t> ChangedOffsets(const std::string& name, const Bytes& before) const;

  std::vector<Message> Messages() const;
  std::string Announcements() const;  // TWOPENG.DAT whatever its case, "" when missing

  // The whole run, forced when the tail is the word FORCE; returns the
  // message of the error it ended with, or "".
  std::string RunWhole(const std::string& command_tail = "");

  // A run with its five files open and its parameters read, as the slot loop
  // has it, for calling creation or evaluation directly.
  GeneratorRun& OpenRun();

  // The directory on the disk of a fixture made with Storage::kDisk, else
  // nullptr.
  TempDir* disk() const { return disk_; }

 private:
  std::unique_ptr<TestDirectory> storage_;
  TempDir* disk_;

 protected:
  TestDirectory& dir;
  FileSystem* files;
  VirtualScreen screen;
  FixedClock clock;
  ScriptedRandom random;
  RecordingRunEvents events;
  GeneratorPlatform platform{*files, screen, clock, random, events};
  std::unique_ptr<GeneratorRun> run;

 private:
  std::unique_ptr<File> Open(const std::string& name) const;
};

}  // namespace corvane::testing

#endif  // CORVANE_TESTING_GAME_FIXTURE_H_
