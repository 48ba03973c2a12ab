/*
 * Taps the arena's buttons in a running scene and checks what each one changes: the panel shown,
 * the time scale, the scene loaded and the saved progress. A table drives the panel buttons, each
 * from a newly loaded mission 3 with truck 2, first with the advert bridge present and then
 * without it. The bridge's requests are read back from the error log and compared in order.
 * Separate tests cover the briefing clock, the held nitro button and DestroyCar.
 */
#include <functional>

#include "hostbridge/AdsMgr.h"
#include "tests/gameplay/arena_fixture.h"

namespace arena_test {
namespace {

// The advert requests the bridge traced, in order ("ShowWaterFallPatch 10001").
std::vector<std::string> adRequests(const eng::log::MemorySink& log) {
  // Error lines without this head are passed over. The rest is cut at " Param: ", 8 characters
  // long, and joined by one space: "ShowWaterFallPatch Param: 10001" becomes "ShowWaterFallPatch
  // 10001".
  const std::string head = "OnAdRequest------Type: ";
  std::vector<std::string> out;
  for (auto& t : log.texts(eng::LogLevel::Error)) {
    if (t.rfind(head, 0) != 0) continue;
    std::string rest = t.substr(head.size());
    auto p = rest.find(" Param: ");
    out.push_back(rest.substr(0, p) + " " + rest.substr(p + 8));
  }
  return out;
}

const std::string kInterstitial = "ShowWaterFallInterstitialAd 16";
const std::string kPatch = "ShowWaterFallPatch 10001";
const std::string kClosePatch = "CloseWaterFallPatch 10001";

struct ButtonsTest : ArenaFixture {
  void addBridge() {
    e().createObject("Bridge")->addComponent<hostbridge::AdsMgr>();
    frames(1);
    ASSERT_TRUE(hostbridge::AdsMgr::ins);
  }
  // Clicks a button of the scene as a tap would.
  void click(const std::string& path) {
    // A refused click fails here with its reason, so it cannot pass for a handler that ran and did
    // nothing.
    auto r = obj(path)->getComponent<eng::ui::Button>()->click();
    ASSERT_TRUE(r.ran) << path << ": " << r.reason;
  }
};

TEST_F(ButtonsTest, EveryHandlerRunsItsStepsAndAdvertsInOrder) {
  struct Case {
    const char* name;
    std::function<void(ButtonsTest&)> prepare;  // gets the button on screen
    const char* button;
    // Order counts: Restart closes the patch before the interstitial, Next after it.
    std::vector<std::string> adverts;
    std::function<void(ButtonsTest&)> check;  // right after the click's frame
  } cases[] = {
      {"pause", [](ButtonsTest& t) { t.playFromBriefing(); }, "gamePlayBtn/PauseButton",
       {kInterstitial, kPatch},
       [](ButtonsTest& t) {
         EXPECT_TRUE(t.active("pausePanal"));
         EXPECT_EQ(t.e().time().timeScale, 0.f);
       }},
      {"resume",
       [](ButtonsTest& t) {
         t.playFromBriefing();
         t.gc().OnClickPause();
       },
       "pausePanal/Resume", {kInterstitial, kClosePatch},
       [](ButtonsTest& t) {
         EXPECT_FALSE(t.active("pausePanal"));
         EXPECT_EQ(t.e().time().timeScale, 1.f);
       }},
      {"restart from pause",
       [](ButtonsTest& t) {
         t.playFromBriefing();
         t.gc().OnClickPause();
       },
       "pausePanal/Restart", {kClosePatch, kInterstitial},
       [](ButtonsTest& t) {
         EXPECT_EQ(t.e().currentScene(), 1);
         t.frames(1);  // the new arena's set-up
         EXPECT_EQ(t.e().time().timeScale, 1.f);
         EXPECT_EQ(t.gc().CurrentMission, 3);
         EXPECT_EQ(t.gc().playerCarIndex, 2);
         EXPECT_EQ(GamePlayController::EnemyKilled, 0);
         EXPECT_EQ(t.gc().numberofcars, 4);
       }},
      {"main menu from failure",
       [](ButtonsTest& t) {
         t.playFromBriefing();
         t.gc().OnMissionFailed();
       },
       "failPanal/MainMenu", {kClosePatch, kInterstitial},
       [](ButtonsTest& t) {
         EXPECT_EQ(t.e().currentScene(), 0);
         EXPECT_NE(t.e().find("Menu"), nullptr);
         EXPECT_EQ(t.prefs->getInt(progress::Next), 0);
         // The 0 must have been written to the store, not merely read back for an absent key.
         EXPECT_TRUE(t.prefs->hasKey(progress::Next));
       }},
      {"next from completion",
       [](ButtonsTest& t) {
         t.playFromBriefing();
         t.gc().showCompletePanal();
       },
       "completePanal/Next", {kInterstitial, kClosePatch},
       [](ButtonsTest& t) {
         EXPECT_EQ(t.e().currentScene(), 0);
         EXPECT_EQ(t.prefs->getInt(progress::MS), 4);
         EXPECT_EQ(t.prefs->getInt(progress::Next), 1);
       }},
  };
  for (bool withBridge : {true, false}) {
    for (auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (withBridge ? " with the bridge" : " without a bridge"));
      if (withBridge && !hostbridge::AdsMgr::ins) addBridge();
      if (!withBridge && hostbridge::AdsMgr::ins) {
        e().destroy(hostbridge::AdsMgr::ins->gameObject());
        frames(1);
      }
      startArena(3, 2);
      c.prepare(*this);
      // Preparing a case can send adverts too, as OnClickPause does for Resume, so only what
      // follows the click may stay in the log.
      log.clear();
      click(c.button);
      // Loading is shown just before the scene goes (restart, main menu, next).
      if (e().sceneLoadPending()) {
        EXPECT_TRUE(active("loading"));
      }
      // A scene load asked for by the click is still pending until this frame carries it out.
      frames(1);
      EXPECT_EQ(adRequests(log), withBridge ? c.adverts : std::vector<std::string>{});
      c.check(*this);
      // Each error line has to be an advert request, so without the bridge a single error fails
      // the case.
      EXPECT_TRUE(log.texts(eng::LogLevel::Error).size() == adRequests(log).size())
          << "unexpected error: " << log.texts(eng::LogLevel::Error).back();
    }
  }
}

TEST_F(ButtonsTest, ClosingTheBriefingStartsTheClockAndResumeDuringItDoesNot) {
  startArena(0);
  auto& g = gc();
  // Stops just past the 10.05 s that playFromBriefing would reach with one car, but leaves the
  // panel open, which that helper would close.
  runUntil(10.1);
  ASSERT_TRUE(active("objPanal"));
  // Resumed during the briefing: trucks may move, the clock stays stopped.
  g.OnClickResume();
  EXPECT_EQ(e().time().timeScale, 1.f);
  seconds(1.f);
  EXPECT_FALSE(g.gameStarted);
  EXPECT_EQ(g.gameTime, g.missionTime[0]);
  EXPECT_TRUE(active("objPanal"));
  click("objPanal/Close");
  EXPECT_FALSE(active("objPanal"));
  EXPECT_TRUE(g.gameStarted);
  seconds(1.f);
  // The clock counts down; one second of play must take more than 0.9 off it, which leaves room
  // for frame rounding.
  EXPECT_LT(g.gameTime, g.missionTime[0] - 0.9f);
}

TEST_F(ButtonsTest, NitroButtonTracesTheGaugeEachPhysicsStepWhileHeld) {
  startArena(0);
  playFromBriefing();
  auto* nos = obj("gamePlayBtn/nosButton")->getComponent<eng::ui::PointerEvents>();
  log.clear();
  nos->press();
  EXPECT_TRUE(gc().NosPressed);
  // Each 1/50 s frame holds one physics step: two held frames give two "0" lines, and the frame
  // after the release adds none.
  e().step(1.f / 50.f);
  e().step(1.f / 50.f);
  nos->release();
  EXPECT_FALSE(gc().NosPressed);
  e().step(1.f / 50.f);
  EXPECT_EQ(log.count("0"), 2);
  EXPECT_EQ(obj("gamePlayBtn/fillImage")->getComponent<eng::ui::Image>()->fillAmount(), 0.f);
}

TEST_F(ButtonsTest, DestroyCarDoesNothing) {
  startArena(0);
  auto& g = gc();
  g.DestroyCar(g.AiCars[0].get());
  // Destroyed objects go at the end of a frame, so the truck is checked only after one has run.
  frames(1);
  EXPECT_TRUE(g.AiCars[0]);
  EXPECT_EQ(GamePlayController::EnemyKilled, 0);
}

}  // namespace
}  // namespace arena_test
