#include <gtest/gtest.h>

#include <string>

#include "content/menu_data.h"
#include "engine/prefs/pref_store.h"
#include "frontend/coins.h"
#include "tests/frontend/menu_fixture.h"

namespace menu_test {
namespace {

struct CoinsTest : MenuFixture {
  static constexpr const char* kVideo = "shopobj/Window/VideoBtn";
  void openShop() {
    call("MenuCanvas", "OnClickShop");
    frames(1);
    host().clearCalls();
    log.clear();
  }
  void completeVideo() {
    host().report("onAdComplete", 101, "rewardVideo");
    frames(1);
  }
  hostbridge::AdsMgr& bridge() { return *hostbridge::AdsMgr::ins; }
};

TEST_F(CoinsTest, AWatchedVideoPaysOnceWhileTheRewardLockIsClosed) {
  store().setInt("PlayerCoins", 250);
  startMenu();
  openShop();
  ASSERT_TRUE(click(kVideo));
  ASSERT_TRUE(click(kVideo));
  EXPECT_EQ(log.count("Add 1000 Coins"), 2);
  EXPECT_EQ(countCalls("showWaterFallRewardAd [101]"), 1);  // the second request is ignored by the lock
  EXPECT_EQ(pref("PlayerCoins"), 250);                        // nothing before the video is watched
  EXPECT_FALSE(active("shopobj/Window/VideoCoinHost/EarnedLabel")) << "no caption before a credit";
  const uint64_t writes = store().writeCount();
  completeVideo();
  EXPECT_EQ(pref("PlayerCoins"), 1250);
  EXPECT_GT(store().writeCount(), writes);
  EXPECT_EQ(eng::PrefStore(store().path()).getInt("PlayerCoins"), 1250);  // on disk
  EXPECT_EQ(text("shopobj/Window/VideoCoinHost/CashEarn"), "1250");
  // The balance it left is said for what it is, not a bare number (from the next frame drawn).
  frames(1);
  EXPECT_TRUE(active("shopobj/Window/VideoCoinHost/EarnedLabel"));
  EXPECT_EQ(text("shopobj/Window/VideoCoinHost/EarnedLabel"), "Added +1000, new balance");
  EXPECT_TRUE(bridge().isRequestAble);
  // The counter label catches up within half a second of game time.
  seconds(0.5f);
  EXPECT_EQ(text("shopobj/Window/youhave"), "1250");
  // The lock is open again: the next click makes a new request.
  host().clearCalls();
  ASSERT_TRUE(click(kVideo));
  EXPECT_EQ(countCalls("showWaterFallRewardAd [101]"), 1);
}

// Both coin labels sit on panels that are hidden and shown again; after a
// purchase in the garage each shows the new balance when it is next on screen.
TEST_F(CoinsTest, LabelsShowTheBalanceAfterAPurchaseWhenShownAgain) {
  const int price = content::loadGarageTable().trucks[2].price;
  store().setInt("PlayerCoins", price + 500);
  startMenu();
  const std::string before = std::to_string(price + 500);
  seconds(0.6f);
  EXPECT_EQ(text("mainmenu/CoinCounter"), before);
  ASSERT_TRUE(click("mainmenu/ShopBtn"));
  seconds(0.6f);
  EXPECT_EQ(text("shopobj/Window/youhave"), before);
  ASSERT_TRUE(click("shopobj/Window/CloseBtn"));

  ASSERT_TRUE(click("mainmenu/PlayBtn"));
  seconds(1.5f);
  ASSERT_FALSE(active("mainmenu"));
  ASSERT_TRUE(click("VehicalSelection/RightBtn"));
  ASSERT_TRUE(click("VehicalSelection/RightBtn"));
  ASSERT_TRUE(click("VehicalSelection/UnlockBtn"));
  ASSERT_EQ(pref("PlayerCoins"), 500);

  ASSERT_TRUE(click("VehicalSelection/ShopBtn"));
  seconds(0.6f);
  EXPECT_EQ(text("shopobj/Window/youhave"), "500");
  ASSERT_TRUE(click("shopobj/Window/CloseBtn"));
  ASSERT_TRUE(click("VehicalSelection/BackBtn"));
  seconds(0.6f);
  ASSERT_TRUE(active("mainmenu"));
  EXPECT_EQ(text("mainmenu/CoinCounter"), "500");
}

TEST_F(CoinsTest, ClickLogsEvenWhenTheVideoNeverCompletes) {
  startMenu();
  openShop();
  ASSERT_TRUE(click(kVideo));
  host().report("onAdFailed", 101, "rewardVideo", "no fill");
  frames(1);
  seconds(1.f);
  EXPECT_EQ(log.count("Add 1000 Coins"), 1);
  EXPECT_EQ(pref("PlayerCoins"), 0);
}

TEST_F(CoinsTest, WithoutAnActiveVideoCoinHostNothingIsRequested) {
  startMenu();
  openShop();
  obj("shopobj/Window/VideoCoinHost")->setActive(false);
  ASSERT_TRUE(click(kVideo));
  EXPECT_EQ(log.count("Add 1000 Coins"), 0);
  EXPECT_TRUE(calls().empty());
  EXPECT_TRUE(log.containsSubstring("VideoCoinHost"));
  EXPECT_EQ(log.texts(eng::LogLevel::Error).size(), 1u);
}

TEST_F(CoinsTest, CoinsAreKeptWhenTheShopIsGoneBeforeTheVideoEnds) {
  startMenu();
  openShop();
  ASSERT_TRUE(click(kVideo));
  e().destroy(obj("shopobj"));
  frames(1);
  completeVideo();
  EXPECT_EQ(pref("PlayerCoins"), 1000);
  EXPECT_EQ(eng::PrefStore(store().path()).getInt("PlayerCoins"), 1000);
  EXPECT_TRUE(bridge().isRequestAble);  // the bridge's chain went on after the label step failed
  EXPECT_TRUE(log.containsSubstring("MissingReference"));
}

TEST_F(CoinsTest, BalanceIsHeldAtTheLimitInsteadOfWrappingRound) {
  store().setInt("PlayerCoins", 2147483000);
  startMenu();
  openShop();
  ASSERT_TRUE(click(kVideo));
  completeVideo();
  EXPECT_EQ(pref("PlayerCoins"), 2147483647);
}

TEST_F(CoinsTest, CounterStandsStillWhileTimeIsFrozen) {
  startMenu();
  seconds(0.6f);
  EXPECT_EQ(text("mainmenu/CoinCounter"), "0");
  e().time().timeScale = 0.f;
  store().setInt("PlayerCoins", 150);
  seconds(2.f);
  EXPECT_EQ(text("mainmenu/CoinCounter"), "0");
  e().time().timeScale = 1.f;
  seconds(0.5f);
  EXPECT_EQ(text("mainmenu/CoinCounter"), "150");
  // Hidden and shown again, the label refreshes again (once, not twice as often).
  obj("mainmenu/CoinCounter")->setActive(false);
  obj("mainmenu/CoinCounter")->setActive(true);
  store().setInt("PlayerCoins", 900);
  seconds(0.5f);
  EXPECT_EQ(text("mainmenu/CoinCounter"), "900");
  EXPECT_EQ(obj("mainmenu/CoinCounter")->getComponent<frontend::youhave>()->runningRoutines(), 1u);
}

}  // namespace
}  // namespace menu_test
