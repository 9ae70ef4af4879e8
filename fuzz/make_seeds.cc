// Writes the seed corpus of every fuzz target into the directory given, one
// subdirectory per target. The seeds are games our own programs made: players
// written field by field, missions created by forced runs of the generator.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "common/announcements.h"
#include "common/counted_string.h"
#include "common/host_files.h"
#include "common/journal.h"
#include "common/mission_file.h"
#include "common/real48.h"
#include "fuzz/cases.h"
#include "generator/generator.h"
#include "platform/copy_on_write_file_system.h"
#include "testing/memory_file_system.h"
#include "platform/virtual_screen.h"

namespace corvane::fuzz {
namespace {

std::filesystem::path g_directory;

// Writes the seed, after checking that it reads back as the case it encodes.
template <class Case>
void WriteSeed(const std::string& target, const std::string& name, Case c,
               const std::vector<uint32_t>& draws = {}) {
  SeedWriter writer;
  Describe(writer, c);
  for (uint32_t draw : draws) writer.Fraction(draw);
  const Bytes input = writer.Finish();

  FuzzReader reader(input.data(), input.size());
  Case back = ReadCase<Case>(reader);
  SeedWriter again;
  Describe(again, back);
  for (uint32_t draw : draws) {
    if (reader.Fraction() != draw / 4294967296.0) std::abort();
    again.Fraction(draw);
  }
  if (again.Finish() != input) {
    std::fprintf(stderr, "seed %s/%s does not read back\n", target.c_str(), name.c_str());
    std::exit(1);
  }

  const std::filesystem::path dir = g_directory / target;
  std::filesystem::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
    std::exit(1);
  }
}

LocalTime TimeOn(int day, int hour) {
  LocalTime t{2026, 12, day, hour, 0, 0, hour * 3600.0};
  return t;
}

std::vector<uint32_t> Draws(std::mt19937& engine, int count) {
  std::vector<uint32_t> draws;
  for (int i = 0; i < count; ++i) draws.push_back(static_cast<uint32_t>(engine()));
  return draws;
}

// Random numbers from a list of draws, 0 once it is used up.
class ListRandom : public Random {
 public:
  explicit ListRandom(std::vector<uint32_t> draws) : draws_(std::move(draws)) {}
  void Seed(const SeedParts&) override {}
  uint64_t Entropy() override { return 0; }
  double Next() override { return next_ < draws_.size() ? draws_[next_++] / 4294967296.0 : 0; }

 private:
  std::vector<uint32_t> draws_;
  size_t next_ = 0;
};

void RunGeneratorOn(MemoryFileSystem& files, const LocalTime& time, bool force,
                    const std::vector<uint32_t>& draws) {
  VirtualScreen screen;
  StandingClock clock(time);
  ListRandom random(draws);
  GeneratorPlatform platform{files, screen, clock, random};
  GeneratorRun run(platform);
  RunGenerator(run, GeneratorOptions{.force = force});
}

std::optional<Bytes> FileOf(MemoryFileSystem& files, const std::string& name) {
  const std::string found = files.Find(name);
  if (found.empty()) return std::nullopt;
  return files.FileBytes(found);
}

GeneratorCase CaseOf(MemoryFileSystem& files, const LocalTime& time, bool force) {
  GeneratorCase c;
  c.force = force;
  c.time = time;
  c.missions = FileOf(files, "MISSIONS.DAT");
  c.twdata = FileOf(files, "TWDATA.DAT");
  c.ferrengi = FileOf(files, "FERRENGI.DAT");
  c.aliens = FileOf(files, "ALIENS.DAT");
  c.announcements = FileOf(files, "TWOPENG.DAT");
  c.messages = FileOf(files, "TWSMF.DAT");
  return c;
}

// A game of four active players with missions of several kinds, made by
// forced runs of the generator on the days before the 20th of December.
MemoryFileSystem BusyGame(std::mt19937& engine) {
  MemoryFileSystem files;
  files.SetFile("TWOPENG.DAT", {});
  // The game's whole TWDATA.DAT reaches past every field the programs use.
  files.SetFile("TWDATA.DAT", Bytes(PortTableOffset(255) + 2, 0));
  auto twdata = files.OpenOrCreate("TWDATA.DAT");
  const char* names[] = {"Captain Zyra", "Old Marek", "Ilse Varn", "Tobiah"};
  for (int p = 2; p <= 5; ++p) {
    twdata->Write(PlayerOffset(p), WriteCountedString(names[p - 2], player_field::kNameCapacity));
    const uint8_t status = kActivePlayerStatus;
    twdata->Write(PlayerOffset(p) + player_field::kStatus, std::span(&status, 1));
    WritePlayerExperience(*twdata, p, static_cast<int16_t>(100 * p));
    WritePlayerAlignment(*twdata, p, static_cast<int16_t>(50 * p));
    WritePlayerCredits(*twdata, p, EncodeReal48(10000.0 * p));
  }
  for (int day = 10; day < 20; ++day) RunGeneratorOn(files, TimeOn(day, 22), true, Draws(engine, 40));
  return files;
}

// Every target destroyed, as the game would announce it.
void DestroyEveryTarget(MemoryFileSystem& game) {
  std::vector<std::string> lines;
  auto missions = game.OpenExisting("MISSIONS.DAT");
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    const MissionRecord r = ReadMissionRecord(*missions, slot);
    if (r.missionType == kSearchAndDestroy && r.missionSubType != kFighters) {
      std::string name(r.target.begin(), r.target.end());
      name.erase(name.find_last_not_of(' ') + 1);
      lines.push_back("~2Old Marek~6 DESTROYED ~1" + name + "~5!");
    }
    if (r.missionType == kSearchAndDestroy && r.missionSubType == kFighters) {
      WriteSectorFighters(*game.OpenExisting("TWDATA.DAT"), r.target[0], 0);
    }
  }
  AppendAnnouncement(game, lines);
}

void GeneratorSeeds() {
  std::mt19937 engine(2026);
  MemoryFileSystem empty;
  WriteSeed("generator_fuzz", "empty-directory", CaseOf(empty, TimeOn(12, 9), true),
            Draws(engine, 40));
  MemoryFileSystem game = BusyGame(engine);
  WriteSeed("generator_fuzz", "busy", CaseOf(game, TimeOn(21, 9), false), Draws(engine, 40));
  WriteSeed("generator_fuzz", "busy-forced-late", CaseOf(game, TimeOn(30, 23), true),
            Draws(engine, 40));

  DestroyEveryTarget(game);
  WriteSeed("generator_fuzz", "busy-destroyed", CaseOf(game, TimeOn(22, 9), false),
            Draws(engine, 40));
}

void EditorSeeds() {
  std::mt19937 engine(1990);
  MemoryFileSystem game = BusyGame(engine);
  EditorCase c;
  c.missions = *FileOf(game, "MISSIONS.DAT");
  c.twdata = FileOf(game, "TWDATA.DAT");
  c.twdata->resize(1 << 15);
  const std::string keys =
      "]]][[T S\rL31\rP3\rX5000\rA0\rC2000000\r!Zarnak\r]TR!255\r]TDQS1\r50\rQ";
  c.keys.assign(keys.begin(), keys.end());
  WriteSeed("record_screen_fuzz", "busy", c);
  c.missions = Bytes(kMissionFileSize, 0xFF);
  c.keys = {'Q'};
  WriteSeed("record_screen_fuzz", "all-ones", c);
}

// A journal of changes of every kind over a busy game, then the nine bytes
// the journal target reads from the end: the choices of each step, and how
// the game's files stand (0 to 3).
void JournalSeeds() {
  std::mt19937 engine(1989);
  MemoryFileSystem game = BusyGame(engine);
  const std::unique_ptr<CopyOnWriteFileSystem> view = NewCopyOnWriteFileSystem(game);
  WriteMissionRecord(*view->OpenExisting("MISSIONS.DAT"), 3, BlankMissionRecord(2));
  AppendAnnouncement(*view, {"~2A line of the run"});
  view->Rename("MISSIONS.DAT", "MISSIONS.BAK");
  FillNewMissionFile(*view->OpenOrCreate("Missions.Dat"), 2);
  const Bytes journal = EncodeJournal(view->Changes());
  const std::filesystem::path dir = g_directory / "journal_fuzz";
  std::filesystem::create_directories(dir);
  for (uint8_t state = 0; state < 4; ++state) {
    Bytes input = journal;
    for (int i = 0; i < 8; ++i) input.push_back(static_cast<uint8_t>(0x5A + i));
    input.push_back(state);
    std::ofstream out(dir / ("busy-" + std::to_string(state)), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", dir.c_str());
      std::exit(1);
    }
  }
}

// The busy game's run that completes every mission, stopped at a few of its
// writes, with each kind of write of the game's before the next start.
void RestartSeeds() {
  std::mt19937 engine(2025);
  MemoryFileSystem game = BusyGame(engine);
  DestroyEveryTarget(game);
  RestartCase c;
  c.run = CaseOf(game, TimeOn(22, 9), true);
  c.at = static_cast<uint32_t>(PlayerOffset(2) + player_field::kAlignment);
  c.length = 10;
  const std::vector<uint32_t> draws = Draws(engine, 40);
  for (uint16_t stop : {2, 3, 12, 30}) {
    for (uint8_t write = 0; write <= 5; ++write) {
      c.stop = stop;
      c.half = stop != 2;  // a stop before the first change in place
      c.write = write;
      // The game's write over a part of the credits of player 4, whom the
      // run pays.
      c.length = write == 1 ? 3 : 10;
      c.at = static_cast<uint32_t>(PlayerOffset(4) + (write == 1 ? player_field::kCredits + 2
                                                                  : player_field::kAlignment));
      WriteSeed("restart_fuzz", "busy-" + std::to_string(stop) + "-" + std::to_string(write), c,
                draws);
    }
  }
}

void LineInputSeeds() {
  LineInputCase c;
  c.maxLength = 7;
  c.lo16 = 1, c.hi16 = 5000;
  c.lo32 = 0, c.hi32 = 2000000;
  const std::string keys = "2000000\r-12\r 3.5\r12abc\b\b\b\r+0.51\r\r99999999\r";
  c.keys.assign(keys.begin(), keys.end());
  WriteSeed("line_input_fuzz", "numbers", c);
}

void Real48Seeds() {
  for (double value : {551420.0, -1.5, 1092840.0}) {
    Real48Case c;
    const Real48 stored = EncodeReal48(value);
    c.stored.assign(stored.begin(), stored.end());
    c.number.resize(8);
    std::memcpy(c.number.data(), &value, 8);
    WriteSeed("real48_fuzz", std::to_string(static_cast<long long>(value)), c);
  }
}

}  // namespace
}  // namespace corvane::fuzz

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  corvane::fuzz::g_directory = argv[1];
  try {
    corvane::fuzz::GeneratorSeeds();
    corvane::fuzz::EditorSeeds();
    corvane::fuzz::LineInputSeeds();
    corvane::fuzz::Real48Seeds();
    corvane::fuzz::JournalSeeds();
    corvane::fuzz::RestartSeeds();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
