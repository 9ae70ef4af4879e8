// corvane-show over a mission history of 100,000 lines, about ten years of
// a busy game: the listing of --history (text and JSON) and the hall of
// fame of the report. The goal is under one second each, in memory that
// does not grow with the file: `grown_rss_mb` is how much the process's
// resident memory rose above what it held before the work (Linux only).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/mission_history.h"
#include "show/history.h"
#include "show/history_listing.h"
#include "testing/test_support.h"

namespace corvane {
namespace {

constexpr int kLines = 100000;

// A history of kLines lines of every event, for 148 players, once.
FileSystem& History() {
  static testing::TempDir dir;
  static std::unique_ptr<FileSystem> files;
  if (files == nullptr) {
    files = NewDirectoryFileSystem(dir.path());
    std::vector<HistoryRecord> records;
    for (int i = 0; i < kLines; ++i) {
      HistoryRecord r;
      r.time = "20" + std::to_string(16 + i / 10000) + "-0" + std::to_string(1 + i % 9) +
               "-1" + std::to_string(i % 10) + " 04:10:00";
      r.slot = 1 + i % 50;
      r.event = static_cast<HistoryEvent>(i % 5);
      r.kind = i % 2 == 0 ? "Ferrengi" : "Fighters";
      if (i % 2 == 0) {
        r.pilot = "Vuji Faevvus";
      } else {
        r.sector = 12 + i % 244;
      }
      r.recipient = 2 + i % 148;
      r.recipientName = "Captain Player " + std::to_string(r.recipient);
      if (r.event == HistoryEvent::kCompleted || r.event == HistoryEvent::kFailed) {
        r.player = r.recipient;
        r.playerName = r.recipientName;
        r.experience = r.event == HistoryEvent::kFailed ? -125 : 250;
        r.alignment = r.event == HistoryEvent::kFailed ? 0 : 40;
        r.credits = r.event == HistoryEvent::kFailed ? 0 : 1000 + i;
      }
      r.days = 5;
      r.rewardExperience = 250;
      r.rewardAlignment = 40;
      r.rewardCredits = 55000;
      records.push_back(r);
    }
    AppendHistory(*files, records);
  }
  return *files;
}

// Times `work` and its memory.
template <typename Work>
void Measure(benchmark::State& state, Work work) {
  double grown = 0;
  for (auto _ : state) {
    ResetPeakResident();
    const double before = ResidentMebibytes("VmRSS:");
    work();
    grown = std::max(grown, ResidentMebibytes("VmHWM:") - before);
  }
  state.counters["grown_rss_mb"] = grown;
  state.counters["lines"] = kLines;
}

// --history, as text (0) or JSON (1), into nothing.
void BM_HistoryListing(benchmark::State& state) {
  FileSystem& files = History();
  size_t written = 0;
  Measure(state, [&] {
    WriteHistoryListing(files, {}, state.range(0) == 1, {},
                        [&written](std::string_view piece) { written += piece.size(); });
  });
  benchmark::DoNotOptimize(written);
}
BENCHMARK(BM_HistoryListing)->ArgName("json")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The hall of fame of the whole history.
void BM_HallOfFame(benchmark::State& state) {
  FileSystem& files = History();
  Measure(state, [&] {
    std::vector<std::string> notes;
    benchmark::DoNotOptimize(BuildHallOfFame(files, "", notes));
  });
}
BENCHMARK(BM_HallOfFame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvane
