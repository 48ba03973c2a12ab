// The result panel of a won mission: the mission's own figures, the coins
// counting up with a tick, and the win sting heard clear of the last crash.
#include "engine/audio/audio.h"
#include "engine/fx/particles.h"
#include "engine/input/haptics.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "gameplay/ArenaSounds.h"
#include "gameplay/EnemyCollision.h"
#include "gameplay/MissionReport.h"
#include "gameplay/clock_text.h"
#include "tests/gameplay/arena_fixture.h"

namespace arena_test {
namespace {

struct ResultPanelTest : ArenaFixture {
  // A head-on ram of the parked rival at 25 m/s, then both parked apart past the cool-down.
  void ram() {
    auto* rival = gc().AiCars[0]->getComponent<eng::RigidBody>();
    auto* player = gc().playerCarObj->getComponent<eng::RigidBody>();
    rival->teleport({0.f, 1.6f, 0.f}, eng::headingToQuat(180.f));
    rival->setLinearVelocity({0.f, 0.f, 0.f});
    player->teleport({0.f, 1.6f, -12.f}, eng::headingToQuat(0.f));
    player->setLinearVelocity({0.f, 0.f, 25.f});
    frames(45);
  }
  void apart() {
    if (!gc().AiCars[0]) return;
    gc().AiCars[0]->getComponent<eng::RigidBody>()->teleport({0.f, 1.6f, 60.f}, eng::headingToQuat(0.f));
    gc().playerCarObj->getComponent<eng::RigidBody>()->teleport({0.f, 1.6f, -60.f}, eng::headingToQuat(0.f));
    seconds(2.5f);
  }
  std::string text(const std::string& path) { return obj(path)->getComponent<eng::ui::Text>()->text; }
};

TEST_F(ResultPanelTest, AWonMissionShowsItsFiguresAndCountsItsCoinsUp) {
  startArena(0);
  playFromBriefing();
  auto& report = *obj("HUD")->getComponent<gameplay::MissionReport>();
  const float rivalHealth = gc().AiCars[0]->getComponent<gameplay::EnemyCollision>()->Health;
  const float playerHealth = gc().cM->Health;
  auto* stings = e().findObjectOfType<gameplay::ArenaSounds>()->stings.get();
  ram();
  apart();
  ram();
  apart();
  const int stingsBefore = stings->playCount();
  ram();
  ASSERT_TRUE(gc().won()) << "three rams wreck mission 0's rival";
  EXPECT_EQ(report.rams(), 3);
  EXPECT_FLOAT_EQ(report.dealt(), rivalHealth) << "what the rival had, not what the last ram could have taken";
  EXPECT_FLOAT_EQ(report.taken(), playerHealth - gc().cM->Health);
  EXPECT_GT(report.seconds(), 6.f);
  EXPECT_LT(report.seconds(), 12.f);

  // The sting waits for the crash and the blast to die away, then plays once.
  int cheers = 0;
  for (int f = 0; f < 45 && stings->lastPlayed() != "sting_win"; ++f) {
    frames(1);
    cheers += stings->lastPlayed() == "cheer";
  }
  EXPECT_EQ(stings->lastPlayed(), "sting_win");
  EXPECT_GE(stings->playCount() - stingsBefore, 2) << "the cheer came first, then the sting";

  // The panel: the figures as counted, the coins from +0 up to +150 with a tick a step.
  seconds(3.5f);
  EXPECT_FALSE(active("completePanal"));
  for (int f = 0; f < 90 && !active("completePanal"); ++f) frames(1);
  ASSERT_TRUE(active("completePanal"));
  EXPECT_EQ(text("completePanal/Figures/Rams"), "3");
  EXPECT_EQ(text("completePanal/Figures/Dealt"), std::to_string(static_cast<int>(rivalHealth)));
  EXPECT_EQ(text("completePanal/Figures/Time"), gameplay::formatClock(report.seconds()));
  auto* ticks = obj("completePanal")->getComponent<eng::AudioSource>();
  int last = -1, rises = 0;
  for (int f = 0; f < 120; ++f) {
    const std::string shown = text("completePanal/Reward");
    ASSERT_EQ(shown[0], '+');
    const int n = std::stoi(shown.substr(1));
    EXPECT_GE(n, last) << "the count never goes back";
    rises += n > last && last >= 0;
    last = n;
    frames(1);
  }
  EXPECT_EQ(last, GamePlayController::kWinCoins);
  EXPECT_GE(rises, 10) << "counted up, not shown at once";
  EXPECT_GE(ticks->playCount(), report.countSteps) << "a tick a step and the chime";
  EXPECT_EQ(ticks->lastPlayed(), "coin_total");
  EXPECT_EQ(prefs->getInt(progress::PlayerCoins), GamePlayController::kWinCoins) << "the count is only shown";
}


// A ram and a wreck ask the device for a short vibration, the wreck the
// strongest; with the sound switched off there is none.
TEST_F(ResultPanelTest, RamsAndWrecksVibrateWhileTheSoundIsOn) {
  // Feedback runs only where somebody is there to feel it: as under a window.
  eng::fx::FxSystem::of(e()).setSimulating(true);
  std::vector<eng::haptics::Pulse> felt;
  eng::haptics::setHandler([&](const eng::haptics::Pulse& p) { felt.push_back(p); });
  struct Case {
    float volume;
    bool felt;
  } cases[] = {{1.f, true}, {0.f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.volume);
    felt.clear();
    startArena(0);
    playFromBriefing();
    eng::AudioListener::setVolume(c.volume);
    ram();
    EXPECT_EQ(!felt.empty(), c.felt) << "the first ram";
    apart();
    ram();
    apart();
    ram();
    ASSERT_TRUE(gc().won());
    frames(2);
    if (c.felt) {
      ASSERT_GE(felt.size(), 4u) << "three rams and the wreck";
      EXPECT_FLOAT_EQ(felt.back().strength, 1.f) << "the wreck";
      for (auto& p : felt) EXPECT_LE(p.seconds, 0.3f) << "short";
    } else {
      EXPECT_TRUE(felt.empty());
    }
  }
  eng::AudioListener::setVolume(1.f);
  eng::haptics::setHandler({});
}

}  // namespace
}  // namespace arena_test
