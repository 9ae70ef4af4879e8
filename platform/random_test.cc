// The generator's random source.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/random.h"
#include "platform/test_support.h"

namespace corvane {
namespace {

TEST(MixedRandom, SameSeedSameStreamWithinRange) {
  auto a = NewMixedRandom();
  auto b = NewMixedRandom();
  a->Seed(-1234);
  b->Seed(-1234);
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
    random->Seed(seed);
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
  // A seed with a fraction is a seed of its own.
  random->Seed(100.25);
  const double with_fraction = random->Next();
  random->Seed(100);
  EXPECT_NE(random->Next(), with_fraction);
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
