// The generator's random source.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/random.h"
#include "testing/test_support.h"

namespace corvane {
namespace {

SeedParts ClockOnly(double clock) {
  SeedParts parts;
  parts.clock = clock;
  return parts;
}

TEST(MixedRandom, SameSeedSameStreamWithinRange) {
  auto a = NewMixedRandom();
  auto b = NewMixedRandom();
  a->Seed(ClockOnly(-1234));
  b->Seed(ClockOnly(-1234));
  for (int i = 0; i < 1000; ++i) {
    const double r = a->Next();
    EXPECT_EQ(r, b->Next());
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
  }
}

TEST(MixedRandom, NearbySeedsGiveUnrelatedStreams) {
  // Clock readings one second apart seed the generator: the draws that follow
  // must not move together. Compare the first draws of 2000 neighbouring seeds.
  auto random = NewMixedRandom();
  std::vector<double> first;
  for (int seed = -2000; seed < 0; ++seed) {
    random->Seed(ClockOnly(seed));
    first.push_back(random->Next());
  }
  double mean = 0, lag1 = 0;
  for (double r : first) mean += r;
  mean /= static_cast<double>(first.size());
  double var = 0;
  for (size_t i = 0; i < first.size(); ++i) {
    var += (first[i] - mean) * (first[i] - mean);
    if (i + 1 < first.size()) lag1 += (first[i] - mean) * (first[i + 1] - mean);
  }
  EXPECT_NEAR(mean, 0.5, 0.03);
  EXPECT_LT(std::fabs(lag1 / var), 0.1);
}

// Each part of a seed starts a stream of its own: the clock reading, the
// date, the time's fraction and the entropy.
TEST(MixedRandom, EveryPartOfTheSeedCounts) {
  SeedParts base = ClockOnly(100);
  base.now = {2026, 12, 12, 4, 10, 0, 15000};
  base.entropy = 9;
  const struct {
    const char* name;
    void (*change)(SeedParts&);
  } cases[] = {
      {"clock with a fraction", [](SeedParts& p) { p.clock = 100.25; }},
      {"next day", [](SeedParts& p) { p.now.day = 13; }},
      {"next year", [](SeedParts& p) { p.now.year = 2027; }},
      {"a fraction of a second later", [](SeedParts& p) { p.now.seconds_since_midnight += 0.001; }},
      {"other entropy", [](SeedParts& p) { p.entropy = 10; }},
  };
  auto random = NewMixedRandom();
  random->Seed(base);
  const double first = random->Next();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SeedParts changed = base;
    c.change(changed);
    random->Seed(changed);
    EXPECT_NE(random->Next(), first);
    random->Seed(base);
    EXPECT_EQ(random->Next(), first);
  }
}

TEST(MixedRandom, EntropyIsNewEachTime) {
  auto random = NewMixedRandom();
  EXPECT_NE(random->Entropy(), random->Entropy());
}

TEST(Draw, FloorOfScaledNumberPlusOffset) {
  testing::ScriptedRandom random({0.0, 0.999999, 0.5, 0.1});
  EXPECT_EQ(Draw(random, 25, 1), 1);
  EXPECT_EQ(Draw(random, 25, 1), 25);
  EXPECT_EQ(Draw(random, 244, 12), 134);
  EXPECT_EQ(Draw(random, 3000, 101), 401);
}

}  // namespace
}  // namespace corvane
