// corvane-show reads only what it shows: the report on a game whose
// TWSMF.DAT is CORVANE_BENCH_MIB mebibytes (256 by default; a sparse file,
// written in no time) costs what the report on the same last messages alone
// costs. The counter `x_small` is the time of the large game's report as a
// multiple of the small one's, measured in the same process; `grown_rss_mb`
// the memory resident that the report added (Linux only). With fewer
// completed missions near the end than the report shows (10), it looks for
// them through the last kCompletionSearch messages: the bound, not the goal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "common/host_files.h"
#include "common/startup.h"
#include "common/subspace.h"
#include "show/report.h"
#include "testing/test_support.h"

namespace corvane {
namespace {



// A game whose TWSMF.DAT holds `blank_messages` records of zero bytes, then
// the last days' messages: `completions` completed missions among the
// game's lines.
struct ReportGame {
  ReportGame(uint64_t blank_messages, int completions) {
    files = NewDirectoryFileSystem(dir.path());
    files->OpenOrCreate(kTwDataFileName)->Write(kTwDataMinimumLength - 1, std::vector<uint8_t>{0});
    auto messages = files->OpenOrCreate(kMessagesFileName);
    if (blank_messages > 0) {
      messages->Write(blank_messages * message_field::kSize - 1, std::vector<uint8_t>{0});
    }
    testing::FixedClock clock;
    for (int completion = 0; completion < completions; ++completion) {
      for (int i = 0; i < 10; ++i) {
        SendSubspaceMessage(*messages, clock, "~EThe game says " + std::to_string(i), 2, 0);
      }
      SendSubspaceMessage(*messages, clock, "~EThank you for destroying Zed!", 3, 1);
      SendSubspaceMessage(*messages, clock,
                          "~5For completing this mission, you receive~2 250~5 experience points,",
                          3, 0);
      SendSubspaceMessage(*messages, clock, "~5You receive~2 55000~5 credits as a reward!", 3, 0);
    }
    size = messages->Size();
  }

  testing::TempDir dir;
  std::unique_ptr<FileSystem> files;
  uint64_t size = 0;
};

double ReportSeconds(ReportGame& game) {
  testing::FixedClock clock;
  const auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(BuildReport(*game.files, clock, {}));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The report (as the text, --json and --bulletin all read it) on the large
// game, beside the same report on the small one. Argument: the completed
// missions among the last messages.
void BM_ShowReport(benchmark::State& state) {
  const int completions = static_cast<int>(state.range(0));
  ReportGame large((LargeFileMebibytes() << 20) / message_field::kSize, completions);
  ReportGame small(0, completions);
  double large_seconds = 0, small_seconds = 0, grown = 0;
  for (auto _ : state) {
    small_seconds += ReportSeconds(small);
    const double before = ResidentMebibytes("VmRSS:");
    const double once = ReportSeconds(large);
    grown = std::max(grown, ResidentMebibytes("VmRSS:") - before);
    large_seconds += once;
    state.SetIterationTime(once);
  }
  state.counters["message_file_mb"] = static_cast<double>(large.size) / (1 << 20);
  state.counters["small_us"] = small_seconds / static_cast<double>(state.iterations()) * 1e6;
  state.counters["x_small"] = large_seconds / small_seconds;
  state.counters["grown_rss_mb"] = grown;
}
BENCHMARK(BM_ShowReport)
    ->ArgNames({"completions"})
    ->Arg(12)  // the goal: as many as the report shows, and more, near the end
    ->Arg(3)   // the bound: fewer than it shows, looked for further back
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

}  // namespace
}  // namespace corvane
