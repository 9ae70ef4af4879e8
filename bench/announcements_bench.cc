// The announcement file only grows while a game runs, so the searches that
// evaluation makes in it set the pace of a run. Each benchmark over a large
// file reports its time beside one plain read of the same file in the same
// process, as the counter `x_read`.
//
// The large file is CORVANE_BENCH_MIB mebibytes (256 by default) of lines
// that look like the game's, in a temporary directory: every one a kill line
// (the worst case for the run's pass), or one in 50 as in a game's file.
// The whole runs report `peak_rss_mb`, the most memory the process had
// resident while the run worked, and `grown_rss_mb`, how much of it came
// above what it held before (Linux only: 0 elsewhere).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/announcements.h"
#include "common/counted_string.h"
#include "common/day_number.h"
#include "common/host_files.h"
#include "common/mission_file.h"
#include "common/startup.h"
#include "testing/test_support.h"
#include "platform/copy_on_write_file_system.h"
#include "platform/virtual_screen.h"
#include "generator/evaluation.h"
#include "generator/generator.h"
#include "testing/game_files.h"

namespace corvane {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// About `mebibytes` MiB of lines of `line_length` characters that look like
// the game's, every one of them a kill, none of them one searched for.
std::string AnnouncementText(size_t mebibytes, size_t line_length) {
  const std::string kill = "Trader~6 DESTROYED ~1Vujitoeff Cuexitev~5 in sector 1234. ";
  std::string line;
  while (line.size() < line_length) line += kill;
  line.resize(line_length);
  line += "\r\n";
  std::string text;
  text.reserve(mebibytes << 20);
  while (text.size() < (mebibytes << 20)) text += line;
  return text;
}

// The lines of the game that are not kills, for a file like a game's.
const char* const kOtherLines[] = {
    "~2Zyra Vel~5 docked at the Star Port in sector ~31234~5 and traded her holds.",
    "~2Kel Brannok~5 was seen leaving sector ~3877~5 with a full load of Equipment.",
    "~2Odra Whist~5 claimed the planet ~1Faevvus Prime~5 in sector ~3412~5 today.",
    "~5The Federation raised the bounty on ~1the Ferrengi~5 raiders of the rim.",
    "~2Tam Yorrick~5 bought 40 fighters at the Class 0 port of ~3Stardock~5.",
};

// About `mebibytes` MiB of lines that look like the game's, a kill line
// every `kill_every` lines, none of the kills one searched for, appended
// to `file` in pieces.
void WriteAnnouncements(File& file, size_t mebibytes, size_t kill_every) {
  const std::string kill = "Trader~6 DESTROYED ~1Vujitoeff Cuexitev~5 in sector 1234. ";
  std::string lines;
  for (size_t i = 0; i < 50 * 5; ++i) {
    std::string line = i % kill_every == 0 ? kill + kill : kOtherLines[i % 5];
    line.resize(80, ' ');
    lines += line + "\r\n";
  }
  std::string piece;
  while (piece.size() < (4 << 20)) piece += lines;
  for (size_t written = 0; written < (mebibytes << 20); written += piece.size()) {
    file.Append(std::span(reinterpret_cast<const uint8_t*>(piece.data()), piece.size()));
  }
}

// Wall-clock and processor time, so that the ratios hold on a busy machine.
struct Times {
  double wall = 0, cpu = 0;
  Times& operator+=(const Times& t) {
    wall += t.wall;
    cpu += t.cpu;
    return *this;
  }
};

template <typename Work>
Times Time(Work work) {
  const auto wall = Clock::now();
  const std::clock_t cpu = std::clock();
  work();
  return {Seconds(Clock::now() - wall),
          static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC};
}

// One plain read of the file through the file seam, in blocks as large as
// the searches read.
void PlainRead(FileSystem& files) {
  std::vector<uint8_t> block(kAnnouncementBlockSize);
  auto file = files.OpenForReading(kAnnouncementFileName);
  for (uint64_t at = 0;;) {
    const size_t got = file->Read(at, block);
    if (got == 0) break;
    at += got;
  }
}

// Each iteration makes ready, then times a plain read of the file and the
// work; the benchmark's time is the work's, and the counters give the read's
// time and the work's as a multiple of it (x_read by the clock, x_read_cpu by
// processor time).
template <typename Ready, typename Work>
void RunBesidePlainRead(benchmark::State& state, FileSystem& files, uint64_t bytes, Ready ready,
                        Work work, bool resident = false) {
  Times read, worked;
  double peak = 0, grown = 0;
  for (auto _ : state) {
    ready();
    read += Time([&] { PlainRead(files); });
    double before = 0;
    if (resident) {
      ResetPeakResident();
      before = ResidentMebibytes("VmRSS:");
    }
    const Times once = Time(work);
    if (resident) {
      const double most = ResidentMebibytes("VmHWM:");
      peak = std::max(peak, most);
      grown = std::max(grown, most - before);
    }
    worked += once;
    state.SetIterationTime(once.wall);
  }
  const auto n = static_cast<double>(state.iterations());
  if (resident) {
    state.counters["peak_rss_mb"] = peak;   // the whole process's
    state.counters["grown_rss_mb"] = grown;  // above what it held before the work
  }
  state.counters["read_ms"] = read.wall / n * 1000;
  state.counters["x_read"] = worked.wall / read.wall;
  state.counters["x_read_cpu"] = read.cpu > 0 ? worked.cpu / read.cpu : 0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// One search through the whole file: the text is not there. Arguments: the
// size in MiB and the length of a line (0: one single line).
void BM_ContainsAnnouncement(benchmark::State& state) {
  const size_t mebibytes = static_cast<size_t>(state.range(0));
  const size_t line_length =
      state.range(1) == 0 ? (mebibytes << 20) : static_cast<size_t>(state.range(1));
  testing::TempDir dir;
  const std::string text = AnnouncementText(mebibytes, line_length);
  dir.Write("TWOPENG.DAT", text);
  auto files = NewDirectoryFileSystem(dir.path());
  const std::string search = "Zyra~6 DESTROYED ~1Feccixu Vachiat";
  RunBesidePlainRead(state, *files, text.size(), [] {},
                     [&] { benchmark::DoNotOptimize(ContainsAnnouncement(*files, search)); });
}
BENCHMARK(BM_ContainsAnnouncement)
    ->Args({32, 80})
    ->Args({32, 4096})
    ->Args({32, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// A game of 149 active players, P1 to P149, around the large announcement
// file, a kill line every `kill_every` lines; with `kill_at_end`, its last
// line is P149's kill of the pilot of slot 1.
struct LargeGame {
  LargeGame(bool kill_at_end, size_t kill_every) {
    files = NewDirectoryFileSystem(dir.path());
    auto news = files->OpenOrCreate("TWOPENG.DAT");
    WriteAnnouncements(*news, LargeFileMebibytes(), kill_every);
    if (kill_at_end) {
      const std::string kill = "P149~6 DESTROYED ~1" + Pilot(1) + "\r\n";
      news->Append(std::span(reinterpret_cast<const uint8_t*>(kill.data()), kill.size()));
    }
    size = news->Size();
    news->Close();
    auto twdata = files->OpenOrCreate(kTwDataFileName);
    for (int p = 1; p <= 149; ++p) {
      twdata->Write(PlayerOffset(p), WriteCountedString("P" + std::to_string(p), 41));
      const uint8_t active[] = {kActivePlayerStatus};
      twdata->Write(PlayerOffset(p) + player_field::kStatus, active);
    }
    const uint8_t last[] = {0};  // as long as the fields the programs use
    twdata->Write(kTwDataMinimumLength - 1, last);
    twdata->Close();
  }
  static std::string Pilot(int slot) { return "Jecceva Boefix " + std::to_string(slot); }

  testing::TempDir dir;
  std::unique_ptr<FileSystem> files;
  uint64_t size = 0;
};

// One game at a time on the disk: the one asked for last.
LargeGame& Game(bool kill_at_end, size_t kill_every = 1) {
  static std::unique_ptr<LargeGame> game;
  static std::pair<bool, size_t> made;
  if (game == nullptr || made != std::pair(kill_at_end, kill_every)) {
    game.reset();
    game = std::make_unique<LargeGame>(kill_at_end, kill_every);
    made = {kill_at_end, kill_every};
  }
  return *game;
}

// Where the creation markers of a whole run's missions stand.
enum Markers {
  kAllFromZero = 0,  // missions older than markers: the whole file for each
  kAllInLastMiB = 1,  // all created while the game wrote its last MiB
  kOneFromZero = 2,  // the same, but slot 1's from byte 0: the whole file
};

// A whole run of `missions`, on a view of the game's files as the program
// makes it (its lock and commit aside), with `slots` Ferrengi missions in the
// first slots, public (personal 0) or each for a player (personal 1); with
// kill_at_end 1 the file ends with the kill of slot 1's pilot, so that one
// mission is completed and, when public, its destroyer looked for. With
// one_pass 0 the slots are evaluated one by one with a search each, as a run
// did before it made one pass for all of them. `markers` places the
// missions' creation markers (Markers); a kill line every `kill_every` lines.
void BM_WholeRun(benchmark::State& state) {
  const int slots = static_cast<int>(state.range(0));
  const bool is_public = state.range(1) == 0;
  const bool kill_at_end = state.range(2) == 1;
  const bool one_pass = state.range(3) == 1;
  const auto markers = static_cast<Markers>(state.range(4));
  const auto kill_every = static_cast<size_t>(state.range(5));
  LargeGame& game = Game(kill_at_end, kill_every);
  const uint64_t last_mib = game.size - std::min<uint64_t>(game.size, 1 << 20);
  std::vector<MissionRecord> missions;
  for (int slot = 1; slot <= slots; ++slot) {
    MissionRecord mission = BlankMissionRecord(kGeneratorBlankExperience);
    mission.missionType = kSearchAndDestroy;
    mission.missionSubType = kFerrengi;
    mission.missionLength = 5;
    mission.startDay = DayNumber("12-11-2026");
    mission.recipient = is_public ? 0 : static_cast<uint8_t>(149 - (slot - 1) % 148);
    mission.target = NameTarget(LargeGame::Pilot(slot));
    mission.experienceReward = 100;
    uint64_t marker = 0;
    if (markers == kAllInLastMiB || (markers == kOneFromZero && slot > 1)) {
      marker = last_mib + static_cast<uint64_t>(slot) * 20000;
    }
    SetCreationMarker(mission, marker);
    missions.push_back(mission);
  }
  VirtualScreen screen;
  testing::FixedClock clock;
  testing::ScriptedRandom random;
  // The run works on a view of the directory, as the program's run does.
  std::unique_ptr<CopyOnWriteFileSystem> view;
  std::unique_ptr<GeneratorPlatform> platform;
  std::unique_ptr<GeneratorRun> run;
  auto ready = [&] {
    auto file = game.files->OpenOrCreate("MISSIONS.DAT");
    FillNewMissionFile(*file, kGeneratorBlankExperience);
    for (int slot = 1; slot <= slots; ++slot) {
      WriteMissionRecord(*file, slot, missions[static_cast<size_t>(slot - 1)]);
    }
    file->Close();
    random.Add({0.95, 0.95});  // the creation roll: no mission
    run.reset();
    view = NewCopyOnWriteFileSystem(*game.files);
    platform = std::make_unique<GeneratorPlatform>(GeneratorPlatform{*view, screen, clock, random});
    run = std::make_unique<GeneratorRun>(*platform);
  };
  RunBesidePlainRead(
      state, *game.files, game.size, ready,
      [&] {
        if (one_pass) {
          RunGenerator(*run);
          return;
        }
        run->files = OpenGameFiles(*view);
        ReadActivePlayers(*run);
        for (int slot = 1; slot <= slots; ++slot) {
          EvaluateMission(*run, slot, ReadMissionRecord(*run->files.missions, slot));
        }
        run->files.Close();
      },
      true);
}
BENCHMARK(BM_WholeRun)
    ->ArgNames({"slots", "personal", "kill_at_end", "one_pass", "markers", "kill_every"})
    // The goals: 50 searching slots created in the last MiB; one of them
    // from byte 0, every line a kill line, then one in 50.
    ->Args({50, 0, 0, 1, kAllInLastMiB, 1})
    ->Args({50, 0, 0, 1, kOneFromZero, 1})
    ->Args({50, 0, 1, 1, kOneFromZero, 1})
    ->Args({50, 1, 0, 1, kOneFromZero, 1})
    ->Args({50, 0, 0, 1, kOneFromZero, 50})
    ->Args({50, 1, 0, 1, kOneFromZero, 50})
    // As before the markers counted: every slot from byte 0.
    ->Args({1, 0, 0, 1, kAllFromZero, 1})
    ->Args({1, 1, 1, 1, kAllFromZero, 1})
    ->Args({50, 0, 0, 1, kAllFromZero, 1})
    ->Args({50, 0, 0, 0, kAllFromZero, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// A public Ferrengi mission completed in the large file, all 149 players
// active and the last of them its destroyer, whose kill line is the file's
// last: evaluated alone, one search for the kill, then one for the destroyer.
void BM_PublicShipCompletion(benchmark::State& state) {
  LargeGame& game = Game(true);
  VirtualScreen screen;
  testing::FixedClock clock;
  testing::ScriptedRandom random;
  GeneratorPlatform platform{*game.files, screen, clock, random};
  GeneratorRun run(platform);
  run.files = OpenGameFiles(*game.files);
  FillNewMissionFile(*run.files.missions, kGeneratorBlankExperience);
  ReadActivePlayers(run);
  MissionRecord mission = BlankMissionRecord(kGeneratorBlankExperience);
  mission.missionType = kSearchAndDestroy;
  mission.missionSubType = kFerrengi;
  mission.missionLength = 5;
  mission.target = NameTarget(LargeGame::Pilot(1));
  mission.experienceReward = 100;
  RunBesidePlainRead(state, *game.files, game.size, [] {}, [&] {
    EvaluateMission(run, 1, mission);
  });
  run.files.Close();
}
BENCHMARK(BM_PublicShipCompletion)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace corvane
