// The whole loop through the automation console, from an empty data folder:
// first start, the garage, mission 0 played and won in the arena, back to the
// garage through the next-mission button, a rewarded video, the controls and the
// sound changed, and the store on disk checked at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/console.h"
#include "content/menu_data.h"
#include "engine/prefs/pref_store.h"
#include "engine/vehicle/truck_controller.h"
#include "tests/support/console_run.h"
#include "tests/support/fixtures.h"

namespace {

// Three head-on rams of the parked opponent by the player at 25 m/s, the cool-down
// apart: 50 each against mission 0's rival (more than 100, at most 150) wreck it.
const char* kRamOnce =
    "place Enemy0 0 1.6 0 180\n"
    "place PlayerTruck 0 1.6 -12 0\n"
    "velocity PlayerTruck 0 0 25\n"
    "frames 45\n";
const char* kApart =
    "place Enemy0 0 1.6 60 0\n"
    "place PlayerTruck 0 1.6 -60 0\n"
    "wait 2.5\n";
const std::string kRam = std::string(kRamOnce) + kApart + kRamOnce + kApart + kRamOnce;

const std::string kScript = std::string(
                                "frames 1\n"
                                "prefs\n"
                                // main menu -> garage -> mission list, truck 0; each
                                // tap waits for the fade and the loading overlay to go
                                "wait 0.3\n"
                                "click mainmenu/PlayBtn\n"
                                "wait 1.1\n"
                                "active VehicalSelection\n"
                                "click VehicalSelection/NextBtn\n"
                                "wait 1.1\n"
                                "active LevelSelection\n"
                                "enabled LevelSelection/Panel1/Mission1\n"
                                "click LevelSelection/Panel1/Mission0\n"
                                "frames 2\n"
                                "scene\n"
                                // the tour, the briefing, the ram, the panel 5 s after the win
                                "wait 10.1\n"
                                "click objPanal/Close\n") +
                            kRam +
                            "wait 5.5\n"
                            "active completePanal\n"
                            "click completePanal/Next\n"
                            "frames 2\n"
                            // back in the menu, on the garage
                            "scene\n"
                            "active VehicalSelection\n"
                            "active mainmenu\n"
                            "text VehicalSelection/userCoin\n"
                            // a rewarded video for 1000 coins
                            "wait 1.1\n"
                            "click VehicalSelection/ShopBtn\n"
                            "wait 1.1\n"
                            "click shopobj/Window/VideoBtn\n"
                            "send SDKManager onAdComplete {\"type\":\"rewardVideo\",\"param\":\"101\",\"msg\":\"\"}\n"
                            "text shopobj/Window/VideoCoinHost/CashEarn\n"
                            "wait 0.6\n"
                            "text shopobj/Window/youhave\n"
                            "click shopobj/Window/CloseBtn\n"
                            "wait 1.1\n"
                            // the controls and the sound, from the main menu
                            "click VehicalSelection/BackBtn\n"
                            "wait 1.1\n"
                            "click mainmenu/SettingBtn\n"
                            "frames 1\n"
                            "click Setting/Window/TiltBtn\n"
                            "click Setting/Window/SoundOf\n"
                            "click Setting/Window/CloseBtn\n"
                            "prefs\n";

TEST(WholeLoopScript, FromFirstStartThroughAWonMissionToCoinsAndSettings) {
  testing_support::TempDir dir;
  app::Options o;
  o.dataDir = dir.path();
  auto run = testing_support::runConsoleScript(kScript, o);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string>& L = run.lines;
  auto has = [&](const std::string& line) { return std::find(L.begin(), L.end(), line) != L.end(); };
  auto at = [&](const std::string& line) { return std::find(L.begin(), L.end(), line) - L.begin(); };

  // First start: the defaults, sound on.
  for (const char* line : {"pref Control 0", "pref Mission 0", "pref PlayerCoins 0", "pref Sound 0", "pref V0L 1",
                           "pref V7L 0", "pref VS 0", "log info Audio Sound On!"})
    EXPECT_TRUE(has(line)) << line;
  // Forward through the panels, each asking for an interstitial.
  EXPECT_TRUE(has("active VehicalSelection 1"));
  EXPECT_TRUE(has("active LevelSelection 1"));
  EXPECT_TRUE(has("enabled LevelSelection/Panel1/Mission1 0"));
  EXPECT_GE(std::count(L.begin(), L.end(), "host showWaterFallInterstitialAd [16]"), 3);
  // Mission 0 played and won.
  EXPECT_TRUE(has("scene 1"));
  EXPECT_TRUE(has("log info Dead"));
  EXPECT_TRUE(has("active completePanal 1"));
  // Back through the next-mission button: the garage opens directly.
  EXPECT_TRUE(has("scene 0"));
  EXPECT_LT(at("active completePanal 1"), at("scene 0"));
  EXPECT_TRUE(has("active mainmenu 0"));
  EXPECT_TRUE(has("text VehicalSelection/userCoin 150"));
  // The video: requested once, credited once, on every label.
  EXPECT_TRUE(has("host showWaterFallRewardAd [101]"));
  EXPECT_TRUE(has("log info Add 1000 Coins"));
  EXPECT_TRUE(has("text shopobj/Window/VideoCoinHost/CashEarn 1150"));
  EXPECT_TRUE(has("text shopobj/Window/youhave 1150"));
  EXPECT_TRUE(has("log info Audio Sound Off!"));
  // Nothing went wrong on the way (the bridge's own traces are error lines by design).
  for (auto& l : L) {
    EXPECT_EQ(l.find("MissingReference"), std::string::npos) << l;
    EXPECT_EQ(l.find("ignored"), std::string::npos) << l;
  }

  // The store on disk after the run.
  const std::vector<std::pair<std::string, int32_t>> want = {
      {"Control", 2}, {"ML", 0},  {"MS", 1},  {"Mission", 1}, {"Next", 0}, {"PlayerCoins", 1150}, {"Sound", 1},
      {"V0L", 1},     {"V1L", 0}, {"V2L", 0}, {"V3L", 0},     {"V4L", 0},  {"V5L", 0},           {"V6L", 0},
      {"V7L", 0},     {"VS", 0}};
  EXPECT_EQ(eng::PrefStore(dir.path() / eng::PrefStore::kFileName).entries(), want);
  auto last = std::find(L.rbegin(), L.rend(), "prefs end");
  ASSERT_NE(last, L.rend());
  EXPECT_EQ(*std::next(last), "pref VS 0");
  EXPECT_EQ(eng::TruckController::touchMode(), eng::TouchMode::Tilt);
  eng::TruckController::setTouchMode(eng::TruckController::kDefaultTouchMode);
}

}  // namespace

namespace {

// The garage's Coins button opens the shop over the garage: back from a watched
// video, the garage's balance is the one the video paid, and it buys with it.
TEST(WholeLoopScript, CoinsFromTheShopOverTheGarageShowInTheGarage) {
  auto run = testing_support::runConsoleScript(
      "setpref PlayerCoins 600\n"
      "wait 0.3\n"
      "click mainmenu/PlayBtn\n"
      "wait 1.1\n"
      "text VehicalSelection/userCoin\n"
      "click VehicalSelection/ShopBtn\n"
      "wait 1.1\n"
      "click shopobj/Window/VideoBtn\n"
      "send SDKManager onAdComplete {\"type\":\"rewardVideo\",\"param\":\"101\",\"msg\":\"\"}\n"
      "click shopobj/Window/CloseBtn\n"
      "wait 1.1\n"
      "text VehicalSelection/userCoin\n"
      "click VehicalSelection/RightBtn\n"
      "click VehicalSelection/UnlockBtn\n"
      "text VehicalSelection/userCoin\n"
      "prefs\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string transcript = run.transcript();
  const size_t before = run.at("text VehicalSelection/userCoin 600");
  const size_t paid = run.at("text VehicalSelection/userCoin 1600");
  const int price = content::loadGarageTable().trucks[1].price;
  const size_t bought = run.at("text VehicalSelection/userCoin " + std::to_string(1600 - price));
  EXPECT_LT(before, paid) << transcript;
  EXPECT_LT(paid, bought) << transcript;
  EXPECT_LT(bought, run.lines.size()) << transcript;
  EXPECT_TRUE(run.has("pref V1L 1")) << transcript;
}

}  // namespace
