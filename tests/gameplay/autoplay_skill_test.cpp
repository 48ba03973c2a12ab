// The bot's skill: the middle keeps the decisions the content is tuned with; a
// novice and an expert differ from it in what they decide, not only in how
// late and how far off they steer.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/engine.h"
#include "gameplay/Autoplay.h"

namespace {

TEST(AutoplaySkill, TheMiddleKeepsItsChoicesAndTheEndsDecideOtherwise) {
  eng::Engine e;
  auto* bot = e.createObject("truck")->addComponent<gameplay::Autoplay>();
  struct Case {
    float skill;
    float angleWeight, retarget, turnThrottle, wounded, lead, hunt;
  } cases[] = {
      {0.f, 2.f, 0.3f, 0.1f, 0.f, 0.f, 0.5f},
      {gameplay::kMiddlingSkill, 1.f, 1.f, 0.3f, 0.f, 0.f, 1.f},
      {1.f, 0.f, 3.f, 1.f, 0.6f, 1.f, 1.f},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.skill);
    bot->setSkill(c.skill);
    EXPECT_FLOAT_EQ(bot->angleWeight, c.angleWeight);
    EXPECT_FLOAT_EQ(bot->retargetInterval, c.retarget);
    EXPECT_FLOAT_EQ(bot->turnThrottle, c.turnThrottle);
    EXPECT_FLOAT_EQ(bot->woundedWeight, c.wounded);
    EXPECT_FLOAT_EQ(bot->leadFactor, c.lead);
    EXPECT_FLOAT_EQ(bot->huntThrottle, c.hunt);
    EXPECT_FLOAT_EQ(bot->regroupTime, 1.2f);
  }
  // Delay and error fall with skill, and an expert keeps a trace of both, so
  // that its seeds still play different games.
  float lastDelay = 1e9f, lastError = 1e9f;
  for (float s : {0.f, 0.25f, 0.5f, 0.75f, 1.f}) {
    bot->setSkill(s);
    EXPECT_LT(bot->reactionTime, lastDelay) << s;
    EXPECT_LT(bot->aimError, lastError) << s;
    lastDelay = bot->reactionTime;
    lastError = bot->aimError;
  }
  EXPECT_GT(lastDelay, 0.f);
  EXPECT_GT(lastError, 0.f);
  bot->setSkill(gameplay::kMiddlingSkill);
  EXPECT_FLOAT_EQ(bot->reactionTime, 0.175f);
  EXPECT_FLOAT_EQ(bot->aimError, 7.f);
}

// Neighbouring seeds play unrelated games: no seed's draws are another's
// shifted by a draw or a few (a sweep over seeds 1..N counts them as N games).
TEST(AutoplaySkill, NeighbouringSeedsDrawUnrelatedNumbers) {
  auto draws = [](uint32_t seed) {
    eng::Engine e;
    auto* bot = e.createObject("truck")->addComponent<gameplay::Autoplay>();
    bot->seed = seed;
    std::vector<float> out;
    for (int i = 0; i < 16; ++i) out.push_back(bot->nextNoise());
    return out;
  };
  const auto first = draws(1);
  EXPECT_EQ(draws(1), first);  // the same seed, the same game
  for (uint32_t seed : {2u, 3u, 1001u}) {
    SCOPED_TRACE(seed);
    for (float v : draws(seed))
      EXPECT_EQ(std::count(first.begin(), first.end(), v), 0);
  }
}

}  // namespace
