// The announcement file only grows while a game runs, so the searches that
// evaluation makes in it set the pace of a run: one search for a kill over a
// large file, and the evaluation of a public mission whose destroyer is the
// last of 149 active players.
#include <benchmark/benchmark.h>

#include <string>

#include "common/announcements.h"
#include "common/counted_string.h"
#include "common/host_files.h"
#include "common/mission_file.h"
#include "common/startup.h"
#include "platform/test_support.h"
#include "platform/virtual_screen.h"
#include "generator/evaluation.h"
#include "generator/generator.h"

namespace corvane {
namespace {

// About `mebibytes` MiB of lines of `line_length` characters that look like
// the game's, none of them the kill searched for.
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
  for (auto _ : state) {
    benchmark::DoNotOptimize(ContainsAnnouncement(*files, search));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ContainsAnnouncement)
    ->Args({32, 80})
    ->Args({32, 4096})
    ->Args({32, 0})
    ->Unit(benchmark::kMillisecond);

// A public Ferrengi mission completed in a file of `range(0)` MiB, all 149
// players active and the last of them its destroyer: one search for the
// kill, then one pass for the destroyer.
void BM_PublicShipCompletion(benchmark::State& state) {
  testing::TempDir dir;
  const std::string pilot = "Jecceva Boefix";
  dir.Write("TWOPENG.DAT", AnnouncementText(static_cast<size_t>(state.range(0)), 80) +
                               "P149~6 DESTROYED ~1" + pilot + "\r\n");
  auto files = NewDirectoryFileSystem(dir.path());
  {
    auto twdata = files->OpenOrCreate(kTwDataFileName);
    for (int p = 1; p <= 149; ++p) {
      twdata->Write(PlayerOffset(p), WriteCountedString("P" + std::to_string(p), 41));
      const uint8_t active[] = {kActivePlayerStatus};
      twdata->Write(PlayerOffset(p) + player_field::kStatus, active);
    }
  }
  VirtualScreen screen;
  testing::FixedClock clock;
  testing::ScriptedRandom random;
  GeneratorPlatform platform{*files, screen, clock, random};
  GeneratorRun run(platform);
  run.files = OpenGameFiles(*files);
  FillNewMissionFile(*run.files.missions, kGeneratorBlankExperience);
  MissionRecord mission = BlankMissionRecord(kGeneratorBlankExperience);
  mission.missionType = kSearchAndDestroy;
  mission.missionSubType = kFerrengi;
  mission.missionLength = 5;
  mission.target = NameTarget(pilot);
  mission.experienceReward = 100;
  for (auto _ : state) {
    run.working = mission;
    EvaluateMission(run, 1);
  }
  run.files.Close();
}
BENCHMARK(BM_PublicShipCompletion)->Arg(1)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvane
