#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/frontend/menu_fixture.h"

namespace menu_test {
namespace {

struct MissionsTest : MenuFixture {
  std::string button(int i) { return "LevelSelection/Panel" + std::to_string(i < 10 ? 1 : 2) + "/Mission" + std::to_string(i); }
  bool clickable(int i) { return comp<eng::ui::Button>(button(i)).interactable; }
  bool lockShown(int i) { return obj(button(i))->child(1)->activeSelf(); }
  void openList() {
    call("mainmenu", "OnClickNext");
    call("VehicalSelection", "OnClickNext");
  }
};

TEST_F(MissionsTest, MissionsAboveTheUnlockedOneAreLockedATenthOfASecondAfterTheFirstShowing) {
  struct Case {
    int mission;
    int lastOpen;  // missions 0..lastOpen clickable without a lock icon
  } cases[] = {{0, 0}, {9, 9}, {19, 19}, {25, 19}, {-3, -1}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.mission);
    log.clear();
    store().setInt("Mission", c.mission);
    startMenu();
    openList();
    ASSERT_EQ(obj(button(1))->child(1)->name(), "LockIcon");
    frames(1);  // the list's start ran; its wait has not
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(clickable(i) && lockShown(i)) << i;
    seconds(0.11f);
    for (int i = 0; i < 20; ++i) {
      EXPECT_EQ(clickable(i), i <= c.lastOpen) << i;
      EXPECT_EQ(lockShown(i), i > c.lastOpen) << i;
    }
    EXPECT_FALSE(log.containsSubstring("IndexOutOfRange"));
  }
  // A locked button ignores the tap.
  store().setInt("Mission", 0);
  startMenu();
  openList();
  seconds(0.2f);
  EXPECT_FALSE(click(button(1)));
  EXPECT_EQ(pref("MS"), 0);
  EXPECT_EQ(arenaLoads, 0);
}

TEST_F(MissionsTest, MissionButtonsWriteMSAndLoadTheArenaOrTheMenu) {
  struct Case {
    std::string arg;
    int ms;          // -1: unchanged
    int scene;       // -1: nothing loads
  } cases[] = {{"12", 12, 1}, {"0", 0, 1}, {"15", 15, 1}, {"16", 16, 0}, {"17", 17, 0}, {"19", 19, 0},
               {"20", -1, -1}, {" 3", -1, -1}, {"03", -1, -1}, {"x", -1, -1}, {"", -1, -1}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.arg);
    store().setInt("MS", 5);
    startMenu();
    openList();
    frames(1);
    host().clearCalls();
    const int arenaBefore = arenaLoads;
    call("LevelSelection", "OnClickPlayMission", c.arg);
    // A mission not built yet says so through the host's toast, over the menu it reloads.
    std::vector<std::string> want{"showWaterFallInterstitialAd [16]"};
    if (c.scene == 0) want.push_back("showToast [\"More missions coming soon\"]");
    EXPECT_EQ(calls(), want);
    EXPECT_EQ(active("loading"), c.scene >= 0);
    EXPECT_EQ(pref("MS"), c.ms < 0 ? 5 : c.ms);
    EXPECT_EQ(e().sceneLoadPending(), c.scene >= 0);
    frames(2);
    if (c.scene == 1) {
      EXPECT_EQ(arenaLoads, arenaBefore + 1);
      EXPECT_EQ(e().currentScene(), 1);
    } else if (c.scene == 0) {
      // A fresh menu, on the main menu panel since Next is 0.
      EXPECT_EQ(arenaLoads, arenaBefore);
      EXPECT_TRUE(active("mainmenu"));
      EXPECT_FALSE(active("LevelSelection"));
      EXPECT_FALSE(active("loading"));
    } else {
      EXPECT_TRUE(active("LevelSelection"));
    }
  }
}

TEST_F(MissionsTest, TappingAMissionButtonPassesItsIndex) {
  store().setInt("Mission", 19);
  startMenu();
  openList();
  seconds(0.3f);
  call("LevelSelection", "OnClickRight");
  seconds(0.3f);
  ASSERT_TRUE(click(button(12)));
  EXPECT_EQ(pref("MS"), 12);
  frames(1);
  EXPECT_EQ(e().currentScene(), 1);
}

TEST_F(MissionsTest, PagesTurnAndLeaveTheHiddenPageShrunk) {
  startMenu();
  openList();
  seconds(0.3f);
  for (int i = 0; i < 20; ++i) EXPECT_FLOAT_EQ(obj(button(i))->localScale().x, 1.f) << i;  // the pop ends full size
  call("LevelSelection", "OnClickRight");
  EXPECT_FALSE(active("LevelSelection/Panel1"));
  EXPECT_TRUE(active("LevelSelection/Panel2"));
  seconds(0.3f);
  call("LevelSelection", "OnClickLeft");
  seconds(0.3f);
  EXPECT_TRUE(active("LevelSelection/Panel1"));
  EXPECT_FALSE(active("LevelSelection/Panel2"));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(obj(button(i))->localScale(), eng::Vec3(i < 10 ? 1.f : 0.f)) << i;
}

TEST_F(MissionsTest, CoinLabelIsCurrentEachTimeTheListIsShown) {
  store().setInt("PlayerCoins", 10);
  startMenu();
  openList();
  EXPECT_EQ(text("LevelSelection/userCoin"), "10");
  call("LevelSelection", "OnClickBack");
  store().setInt("PlayerCoins", 1010);
  call("VehicalSelection", "OnClickNext");
  EXPECT_EQ(text("LevelSelection/userCoin"), "1010");
  EXPECT_TRUE(active("animatedLoading"));  // shown on the way back
}


// Won missions wear their own colour and a tick, the next one to play keeps the
// plain face, and the four missions not built yet are marked as coming soon.
TEST_F(MissionsTest, WonMissionsAreTickedAndTheLastFourAreComingSoon) {
  store().setInt("Mission", 3);
  startMenu();
  openList();
  seconds(0.2f);
  const eng::Vec4 next = comp<eng::ui::Image>(button(3)).color();
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(obj(button(i))->findChild("Won")->activeSelf(), i < 3);
    EXPECT_EQ(comp<eng::ui::Image>(button(i)).color() != next, i < 3) << "won ones look unlike the next one";
    EXPECT_EQ(obj(button(i))->findChild("Soon") != nullptr, i >= 16);
  }
  EXPECT_EQ(text(button(17) + "/Soon/Text"), "COMING SOON");
  // The page dots: each page lights its own.
  EXPECT_NE(comp<eng::ui::Image>("LevelSelection/Panel1/Page1").color(),
            comp<eng::ui::Image>("LevelSelection/Panel1/Page2").color());
  EXPECT_EQ(comp<eng::ui::Image>("LevelSelection/Panel1/Page1").color(),
            comp<eng::ui::Image>("LevelSelection/Panel2/Page2").color());
}

}  // namespace
}  // namespace menu_test
