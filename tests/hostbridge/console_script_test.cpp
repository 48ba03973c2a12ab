// A console script against the real bridge: start-up on the "xiaomi" channel, the
// floating icon and banner 5 s later, a rewarded video asked for by a screen and
// completed by a report the script sends.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/console.h"
#include "content/bridge_object.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "hostbridge/AdsMgr.h"
#include "tests/support/console_run.h"
#include "tests/support/fixtures.h"

namespace {

// A screen with a button that asks for a rewarded video.
struct RewardAsker : eng::Behaviour {
  // Published below, so that the script's inspect line can show how many rewards were given.
  int granted = 0;
  // The action logs its own line, which lets the test see where in the completion traces the coins
  // are granted.
  void Ask() {
    hostbridge::AdsMgr::ins->RequestRewardVideoAd([this] {
      ++granted;
      eng::log::info("coins granted");
    });
  }
  // The script finds these by name: "call Shop Ask" needs the handler and "granted=1" in the
  // inspect line needs the field.
  void publish(eng::Publisher& p) override {
    p.handler("Ask", this, &RewardAsker::Ask);
    p.field("granted", granted);
  }
};

// Used both to register the scene and to start in it; it also appears in the expected "scene
// loaded 9".
constexpr int kScene = 9;

void bridgeScene(eng::Engine& e) {
  e.registerScene(kScene, "bridge", [](eng::Engine& en) {
    content::buildBridgeObject(en);
    en.createObject("Shop")->addComponent<RewardAsker>();
  });
}

// Returns the lines even if the script failed. The check is an EXPECT because ASSERT cannot be
// used in a function that returns a value.
std::vector<std::string> runScriptFile(const std::string& script, const std::string& channel) {
  app::Options o;
  o.scene = kScene;
  o.host.channel = channel;
  auto r = testing_support::runConsoleScript(script, o, bridgeScene);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.lines;
}

TEST(BridgeConsoleScript, XiaomiStartUpThenIconAndBannerThenARewardCompleted) {
  // The icon and banner are due 5 s after start-up. The wait stops just short of that, and the 12
  // frames carry the game past it before the shop asks for its video.
  auto L = runScriptFile(
      "frames 1\n"
      "wait 4.9\n"
      "frames 12\n"
      "call Shop Ask\n"
      "call Shop Ask\n"  // locked: ignored without a line
      "send SDKManager onAdComplete {\"type\":\"reward\",\"param\":\"101\",\"msg\":\"ok\"}\n"
      "inspect Shop\n"
      "inspect AdsMgr\n",
      "xiaomi");
  std::vector<std::string> want = {
      "scene loaded 9",
      "host getChannel []",
      "host initWaterFallBannerAd [\"Banner1\",\"\",1200,-1]",
      "host initWaterFallPatchAd [\"Patch1\",\"\",10001,-1]",
      "host initWaterFallRewardAd [\"RewardVideo1\",\"\",101,-1]",
      "host initWaterFallFloatIconAd [\"Float\",\"\",1400,-1]",
      "host initWaterFallInterstitialAd [\"Insert1\",\"\",16,-1]",
      "log info 初始化广告",
      // 5 s of game time later
      "log info 打开悬浮icon",
      "log error OnAdRequest------Type: ShowWaterFallFloatIconAd Param: 1400",
      "host showWaterFallFloatIconAd [1400]",
      "log info False刷新banner1200",
      "log error OnAdRequest------Type: ShowWaterFallBanner Param: 1200",
      "host showWaterFallBannerAd [1200]",
      // the screen's request
      "log info QX+观看激励视频",
      "log error OnAdRequest------Type: ShowWaterFallReward Param: 101",
      "host showWaterFallRewardAd [101]",
      // the host's report and the completion chain
      "log info QXtavix_onAdComplete:{\"type\":\"reward\",\"param\":\"101\",\"msg\":\"ok\"}",
      "log info QX :reward",
      "log info QX :101",
      "log info QX :ok",
      "log error ===>>>101",
      "log error ===>>>1",
      "log error ===>>>2",
      "log info coins granted",
      "log error ===>>>3",
  };
  // Must stop the test on failure, because the two inspect lines after the expected ones are read
  // by index below.
  ASSERT_GE(L.size(), want.size() + 2);
  EXPECT_EQ(std::vector<std::string>(L.begin(), L.begin() + want.size()), want);
  // Ask was called twice but the coins came once: the second call met the closed lock.
  EXPECT_NE(L[want.size()].find("granted=1"), std::string::npos) << L[want.size()];
  const std::string& bridge = L[want.size() + 1];
  EXPECT_EQ(bridge.rfind("inspect AdsMgr ", 0), 0u) << bridge;
  EXPECT_NE(bridge.find("isRequestAble=true"), std::string::npos) << bridge;
  EXPECT_NE(bridge.find("channel=\"xiaomi\""), std::string::npos) << bridge;
  // The completed action stays stored, and the lock is open again without waiting for the
  // cool-down.
  EXPECT_NE(bridge.find("onAdCompleteDic={101:set}"), std::string::npos) << bridge;
}

TEST(BridgeConsoleScript, OtherChannelsOnlyAskForTheChannel) {
  // 6 s is past the moment when the icon and banner appear on "xiaomi", so the exact comparison
  // proves that neither they nor the advert set-up happen here.
  auto L = runScriptFile("wait 6\n", "desktop");
  EXPECT_EQ(L, (std::vector<std::string>{"scene loaded 9", "host getChannel []"}));
}

}  // namespace
