// The "auto" graphics quality picks by frame times: Medium first, High when
// Medium keeps up and High does too, Low when Medium does not; frames that do
// not show the world and each trial's first frames are not counted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/auto_quality.h"

namespace {

using client::AutoQuality;
using eng::Quality;

// Feeds a trial's worth of world frames at `ms` each (warm-up included).
void trial(AutoQuality& a, double ms) {
  for (int i = 0; i < AutoQuality::kWarmUp + AutoQuality::kSample; ++i) a.frame(ms, true);
}

struct Case {
  const char* name;
  double mediumMs, highMs;
  Quality picked;
};

class AutoQualityPick : public testing::TestWithParam<Case> {};

TEST_P(AutoQualityPick, PicksTheHighestLevelThatKeepsUp) {
  const Case& c = GetParam();
  AutoQuality a;
  EXPECT_EQ(a.level(), Quality::Medium) << "tries Medium first";
  trial(a, c.mediumMs);
  if (!a.decided()) {
    EXPECT_EQ(a.level(), Quality::High) << "Medium kept up: High on trial";
    trial(a, c.highMs);
  }
  ASSERT_TRUE(a.decided());
  EXPECT_EQ(a.level(), c.picked);
  // Once picked it stays, whatever comes after.
  trial(a, 200.0);
  EXPECT_EQ(a.level(), c.picked);
}

INSTANTIATE_TEST_SUITE_P(Cases, AutoQualityPick,
                         testing::Values(Case{"fast", 6.0, 9.0, Quality::High},
                                         Case{"vsynced", 16.7, 16.7, Quality::High},
                                         Case{"highTooSlow", 12.0, 26.0, Quality::Medium},
                                         Case{"slow", 30.0, 0.0, Quality::Low},
                                         Case{"atTheLine", AutoQuality::kKeepsUpMs, 40.0, Quality::Medium}),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(AutoQuality, MenuFramesAndWarmUpAreNotTimedAndOneSlowFrameDoesNotDecide) {
  AutoQuality a;
  for (int i = 0; i < 500; ++i) a.frame(100.0, false);  // the menu, however slow
  EXPECT_FALSE(a.decided());
  EXPECT_EQ(a.level(), Quality::Medium);
  // Programs being made: a long first few frames, then a quick world.
  for (int i = 0; i < AutoQuality::kWarmUp; ++i) a.frame(250.0, true);
  for (int i = 0; i < AutoQuality::kSample; ++i) a.frame(i == 7 ? 300.0 : 8.0, true);
  EXPECT_EQ(a.level(), Quality::High) << "the median, not the mean or the worst";
  EXPECT_DOUBLE_EQ(a.lastMedianMs(), 8.0);
}

}  // namespace
