// Registration, start-up on each channel, the back key, quitting, erasing the
// store, and the bridge surviving a reload of its scene.
#include "hostbridge/PatchAd.h"
#include "tests/hostbridge/bridge_fixture.h"

namespace bridge_test {
namespace {

// Fixture for the start-up, quit and reload tests. onChannel builds a desktop host configuration
// that differs from the default just in its channel name, which is the text the bridge receives
// from getChannel.
struct LifecycleTest : BridgeFixture {
  DesktopHostConfig onChannel(const std::string& ch) {
    DesktopHostConfig c;
    c.channel = ch;
    return c;
  }
};

// Calls expected from a start on the xiaomi channel, in order. getChannel has to come first
// because its answer decides whether the five init calls follow. The third argument is the slot id
// that later show and close calls use, such as 1200 for the banner or 16 for the interstitial.
const std::vector<std::string> kInitCalls = {
    "getChannel []",
    "initWaterFallBannerAd [\"Banner1\",\"\",1200,-1]",
    "initWaterFallPatchAd [\"Patch1\",\"\",10001,-1]",
    "initWaterFallRewardAd [\"RewardVideo1\",\"\",101,-1]",
    "initWaterFallFloatIconAd [\"Float\",\"\",1400,-1]",
    "initWaterFallInterstitialAd [\"Insert1\",\"\",16,-1]",
};

// Builds the host and scene by hand instead of through begin, so the call list can be read between
// the scene load and the first frame.
TEST_F(LifecycleTest, XiaomiInitialisesFiveSlotsThenFloatIconAndBannerFiveSecondsLater) {
  host = std::make_unique<DesktopHost>(onChannel("xiaomi"));
  // The channel must be in place before the first frame, since the bridge asks it for the channel
  // name in its start step.
  eng::host::setChannel(host.get());
  e().registerScene(0, "menu", [this](eng::Engine& en) { content::buildBridgeObject(en, settings); });
  e().loadSceneNow(0);
  EXPECT_TRUE(calls().empty());  // nothing before the first frame's start step
  frames(1);
  EXPECT_EQ(calls(), kInitCalls);
  AdsMgr& a = ads();
  EXPECT_EQ(a.channel, "xiaomi");
  EXPECT_FALSE(a.isEditor);
  EXPECT_TRUE(log.contains("初始化广告"));
  // The float icon and banner hang on this one pending delayed call, which the rest of the test
  // follows until it fires.
  EXPECT_TRUE(a.isInvoking("RequreFloatIcon"));

  // The delay is game time: it stands still while the game is paused.
  e().time().timeScale = 0.f;
  // Twenty seconds is four times the delay, so a timer running on unscaled time would have fired
  // here and added calls.
  seconds(20.f);
  EXPECT_EQ(calls().size(), kInitCalls.size());
  e().time().timeScale = 1.f;
  // 4.9 seconds stays just short of the five-second mark, and the 0.15 below takes the total to
  // 5.05, so the two steps bracket the moment of firing.
  seconds(4.9f);
  EXPECT_EQ(calls().size(), kInitCalls.size());
  // Drops the start-up lines so that the exact comparison below sees just what the delayed call
  // writes.
  log.clear();
  seconds(0.15f);
  // The host's call list was not cleared after start-up, so the expected list is a copy of the
  // init calls with the two late calls appended.
  auto want = kInitCalls;
  want.push_back("showWaterFallFloatIconAd [1400]");
  want.push_back("showWaterFallBannerAd [1200]");
  EXPECT_EQ(calls(), want);
  // The request trace is written at error level in normal operation, so an error line here does
  // not mean that a request failed.
  EXPECT_EQ(logLines(), (std::vector<std::string>{"info 打开悬浮icon",
                                                   "error OnAdRequest------Type: ShowWaterFallFloatIconAd Param: 1400",
                                                   "info False刷新banner1200",
                                                   "error OnAdRequest------Type: ShowWaterFallBanner Param: 1200"}));
}

// The channel is compared exactly: a change of case, a space at either end, a longer name or an
// empty one leaves the slots alone.
TEST_F(LifecycleTest, OnlyTheExactXiaomiChannelInitialisesSlots) {
  const char* channels[] = {"Xiaomi", "XIAOMI", " xiaomi", "xiaomi ", "xiaomi2", "desktop", ""};
  for (const char* ch : channels) {
    SCOPED_TRACE(std::string("channel '") + ch + "'");
    // Destroys the old engine first. A plain assignment would construct the new engine while the
    // old one and its bridge still existed.
    engine.reset();
    engine = std::make_unique<eng::Engine>();
    // The engine gets a raw pointer while the fixture keeps the store, so a rebuilt engine must be
    // handed it again.
    engine->setPrefs(prefs.get());
    begin(Mode::NotStarted, onChannel(ch));
    // Six seconds passes the five-second delay, so a float icon or banner scheduled by mistake
    // would show up in the calls.
    seconds(6.f);
    EXPECT_EQ(calls(), std::vector<std::string>{"getChannel []"});
    EXPECT_EQ(ads().channel, ch);
    EXPECT_FALSE(ads().isEditor);
    EXPECT_FALSE(log.contains("初始化广告"));
  }
}

// Runs the start step in three modes and checks what it decided: whether the bridge still counts
// as editor, whether it holds a host activity, and which calls it made.
TEST_F(LifecycleTest, StartUpInEachMode) {
  struct Case {
    Mode mode;
    bool isEditor;
    bool hasActivity;
    std::vector<std::string> calls;
  } cases[] = {
      {Mode::Demo, true, false, {}},
      {Mode::Live, false, true, {"getChannel []"}},
      {Mode::NoActivity, false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(modeName(c.mode));
    engine.reset();
    engine = std::make_unique<eng::Engine>();
    engine->setPrefs(prefs.get());
    // The settings belong to the fixture and outlive an iteration, so they are put back to their
    // defaults before the next bridge is built from them.
    settings = {};
    // Begins as NotStarted in each case so that the start step is still to come and the demo flag
    // can be set ahead of it.
    begin(Mode::NotStarted, c.mode == Mode::NoActivity ? DesktopHostConfig{.activity = false, .android = false}
                                                       : DesktopHostConfig{});
    if (c.mode == Mode::Demo) ads().isDemoAPK = true;
    // This frame runs the start step. In demo mode it leaves isEditor true and asks the host
    // nothing, while without an activity isEditor turns false but no call gets out.
    frames(1);
    EXPECT_EQ(calls(), c.calls);
    EXPECT_EQ(ads().isEditor, c.isEditor);
    EXPECT_EQ(ads().ao != nullptr, c.hasActivity);
    EXPECT_EQ(ads().object().name(), "SDKManager");
    EXPECT_TRUE(ads().object().persistent());
  }
}

TEST_F(LifecycleTest, ReloadingTheSceneKeepsOneBridgeWithItsState) {
  int grants = 0;
  int copiesStarted = 0;
  // Counts start steps. Placed on the second bridge's object, it shows whether that object lived
  // long enough to be started.
  struct StartSpy : eng::Behaviour {
    int* counter = nullptr;
    void start() override { ++*counter; }
  };
  // Scene 0 also holds a spy on the bridge object's own level, built after the bridge.
  AdsMgr& a = begin(Mode::Live, onChannel("xiaomi"));
  EXPECT_EQ(copiesStarted, 0);
  // Leaves one action under key 101 in onAdCompleteDic and, with the next request, one under key
  // 16 in onAdCloseDic, so the reload has state it could lose.
  a.RequestRewardVideoAd([&] { ++grants; });
  a.RequestNativeInterstitialAd([] {});
  seconds(2.f);
  host->clearCalls();
  // Set after begin, so the hook does not run for the first build of the scene but for the reload.
  sceneExtras = [&](eng::Engine&) {
    // The new copy of the bridge is the last object built before this: give it a spy.
    for (auto* r : e().roots())
      if (r->name() == "AdsMgr") r->addComponent<StartSpy>()->counter = &copiesStarted;
  };
  e().loadScene(0);
  frames(2);
  auto bridges = e().findObjectsOfType<AdsMgr>();
  ASSERT_EQ(bridges.size(), 1u);
  EXPECT_EQ(bridges[0], &a);
  EXPECT_EQ(AdsMgr::ins.get(), &a);
  EXPECT_EQ(a.object().name(), "SDKManager");
  // findAny also finds inactive objects, so a copy that was merely switched off would be caught
  // too.
  EXPECT_EQ(e().findAny("AdsMgr"), nullptr);  // the copy is gone
  EXPECT_EQ(copiesStarted, 0);                // and none of its steps ran
  EXPECT_TRUE(calls().empty());               // it never called the host
  EXPECT_EQ(a.channel, "xiaomi");
  // A fresh bridge has isRequestAble true and isRunning false. The opposite values show that the
  // running cool-down was kept, not reset.
  EXPECT_FALSE(a.isRequestAble);
  EXPECT_TRUE(a.isRunning);
  EXPECT_EQ(a.onAdCompleteDic.count(101), 1u);
  EXPECT_EQ(a.onAdCloseDic.count(16), 1u);
  // The cool-down and the stored chain run on across the load.
  hostSends("onAdComplete", R"({"param":"101"})");
  EXPECT_EQ(grants, 1);
  // Closed again by hand so that the true value expected below has to come from the cool-down's
  // end and not from the reward report.
  a.isRequestAble = false;
  seconds(8.f);
  EXPECT_TRUE(a.isRequestAble);
  EXPECT_FALSE(a.isRunning);
  // Going to the arena and back changes nothing either.
  e().loadScene(1);
  frames(1);
  EXPECT_EQ(e().find("SDKManager"), &a.object());
  e().loadScene(0);
  frames(1);
  EXPECT_EQ(e().findObjectsOfType<AdsMgr>().size(), 1u);
}

// Covers the two settings and the mode that decide what a back press does: a call to the host, a
// quit of the engine itself, or nothing.
TEST_F(LifecycleTest, BackKeyQuitsThroughTheHostUnlessDemoOrSwitchedOff) {
  struct Case {
    std::string name;
    Mode mode;
    bool updateToQuit;
    bool byPlatform;
    std::vector<std::string> calls;
    bool quits;
  } cases[] = {
      {"live", Mode::Live, true, true, {"onQuitGame []"}, false},
      {"live, quits itself", Mode::Live, true, false, {}, true},
      {"back key switched off", Mode::Live, false, true, {}, false},
      {"demo", Mode::Demo, true, true, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine.reset();
    engine = std::make_unique<eng::Engine>();
    engine->setPrefs(prefs.get());
    settings = {};
    // Both flags are set before begin because the bridge is built from these settings there.
    settings.isUpdateToQuit = c.updateToQuit;
    settings.isQuitByPlatform = c.byPlatform;
    begin(c.mode);
    frames(3);
    EXPECT_TRUE(calls().empty());  // no press, no quit
    // The press takes effect in the frame that follows, so the outcome is read after one frame.
    eng::Input::of(e()).pressBack();
    frames(1);
    EXPECT_EQ(calls(), c.calls);
    // When the host is asked to quit, the engine must not request a quit of its own; the host
    // decides what happens next.
    EXPECT_EQ(e().quitRequested(), c.quits);
  }
}

// Calling Quit directly ends the run even in demo mode with isQuitByPlatform on, unlike the back
// key, which does nothing there.
TEST_F(LifecycleTest, QuitItselfPersistsTheStore) {
  struct Case {
    std::string name;
    Mode mode;
    bool byPlatform;
  } cases[] = {{"demo", Mode::Demo, true}, {"live, not through the host", Mode::Live, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The engine holds a raw pointer to the store, so it has to go before prefs is replaced in the
    // next lines.
    engine.reset();
    // The flag prints as 1 or 0, giving quit-1.txt for demo and quit-0.txt for live, so neither
    // case reads the other's file.
    auto file = dir.path() / ("quit-" + std::to_string(c.byPlatform) + ".txt");
    prefs = std::make_unique<eng::PrefStore>(file);
    engine = std::make_unique<eng::Engine>();
    engine->setPrefs(prefs.get());
    settings = {};
    settings.isQuitByPlatform = c.byPlatform;
    begin(c.mode);
    prefs->setInt("PlayerCoins", 1234);
    ads().Quit();
    EXPECT_TRUE(e().quitRequested());
    EXPECT_TRUE(calls().empty());
    // No frame runs between the write and this second store, so the value can be on disk only if
    // Quit itself caused the write.
    eng::PrefStore reread(file);
    EXPECT_EQ(reread.getInt("PlayerCoins", -1), 1234);
  }
}

// Before the start step Quit traces isQuitByPlatform and then quits the engine whatever the flag
// says. The flag is printed with a capital letter, as False.
TEST_F(LifecycleTest, NotStartedQuitTracesThePlatformFlag) {
  settings.isQuitByPlatform = false;
  AdsMgr& a = begin(Mode::NotStarted);
  a.Quit();
  EXPECT_EQ(logLines(), std::vector<std::string>{"error onQuitGame===>>>False"});
  EXPECT_TRUE(e().quitRequested());
}

TEST_F(LifecycleTest, ClearErasesEveryKeyInAnyMode) {
  for (Mode m : {Mode::Demo, Mode::NotStarted, Mode::Live}) {
    SCOPED_TRACE(modeName(m));
    engine.reset();
    auto file = dir.path() / (std::string("clear-") + modeName(m) + ".txt");
    prefs = std::make_unique<eng::PrefStore>(file);
    engine = std::make_unique<eng::Engine>();
    engine->setPrefs(prefs.get());
    settings = {};
    begin(m);
    prefs->setInt("PlayerCoins", 5);
    prefs->setInt("Mission", 3);
    // Puts both keys on disk first; otherwise the empty file read at the end would prove nothing.
    prefs->flush();
    ads().Clear();
    // The store in memory is empty at once, while the file follows at the end of the frame.
    EXPECT_TRUE(prefs->entries().empty());
    frames(1);  // the frame's end writes the store
    EXPECT_TRUE(eng::PrefStore(file).entries().empty());
  }
}

// Sends messages by handler name, as text lookups do, so renaming one of these handlers breaks
// this test even if the code still builds.
TEST_F(LifecycleTest, HandlersAreReachableByName) {
  AdsMgr& a = begin(Mode::Live);
  auto& o = a.object();
  // The text "1" must reach the host as the number 1. The expected calls show the difference:
  // numbers print bare, while the toast's text prints in quotes.
  o.sendMessage("ShowPrivacyDialog", std::string("1"));
  o.sendMessage("Jump", 4);
  o.sendMessage("RequestWaterFallPatchAd", std::string("10001"));
  o.sendMessage("ClosePatchAd", 10001);
  o.sendMessage("RequestNativeInterstitialAd");
  o.sendMessage("RequestRewardVideoAd");
  o.sendMessage("ShowToast", std::string("x"));
  EXPECT_EQ(calls(), (std::vector<std::string>{"showPrivacyDialog [1]", "jump [4]", "showWaterFallPatchAd [10001]",
                                               "closeWaterFallPatchAd [10001]", "showWaterFallInterstitialAd [16]",
                                               "showWaterFallRewardAd [101]", "showToast [\"x\"]"}));
}

// ------------------------------------------------------------------ PatchAd

struct PatchAdTest : BridgeFixture {};

// Follows the component from its start to its scene's end: one patch request, an optional
// interstitial, and one close request when the scene is replaced.
TEST_F(PatchAdTest, StartsWithPatchAndInterstitialAndClosesWhenItsSceneGoes) {
  struct Case {
    bool showInterstitial;
    std::vector<std::string> onStart;
  } cases[] = {
      {true, {"showWaterFallPatchAd [10001]", "showWaterFallInterstitialAd [16]"}},
      {false, {"showWaterFallPatchAd [10001]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.showInterstitial);
    engine.reset();
    engine = std::make_unique<eng::Engine>();
    engine->setPrefs(prefs.get());
    AdsMgr& a = begin(Mode::Live);
    e().registerScene(2, "shop", [&](eng::Engine& en) {
      // The flag is set after the component is added, which is early enough because it is read in
      // the start step of a later frame.
      en.createObject("Shop")->addComponent<hostbridge::PatchAd>()->IsShowInster = c.showInterstitial;
    });
    e().loadScene(2);
    frames(2);
    EXPECT_EQ(calls(), c.onStart);
    // The entry exists but holds an empty action, so code that looks up a key must still test the
    // action before it runs it.
    EXPECT_EQ(a.onAdCloseDic.count(10001), 1u);
    EXPECT_FALSE(a.onAdCloseDic.at(10001));  // no action passed
    host->clearCalls();
    // Switching it off and on asks for nothing new.
    e().find("Shop")->setActive(false);
    // find does not return an inactive object, so findAny is needed to switch the shop back on.
    e().findAny("Shop")->setActive(true);
    frames(1);
    // Start work runs once per component, so reactivation sends no second request, and switching
    // off sends no close.
    EXPECT_TRUE(calls().empty());
    e().loadScene(1);
    frames(1);
    EXPECT_EQ(calls(), std::vector<std::string>{"closeWaterFallPatchAd [10001]"});
  }
}

TEST_F(PatchAdTest, StartingBeforeTheBridgeOnlyLogs) {
  // The shop's component starts before the bridge does: its requests only log.
  e().registerScene(2, "shop", [](eng::Engine& en) {
    // Build order decides start order here: with the shop first, its requests reach a bridge that
    // still has isEditor true.
    en.createObject("Shop")->addComponent<hostbridge::PatchAd>();
    content::buildBridgeObject(en, {});
  });
  host = std::make_unique<DesktopHost>();
  eng::host::setChannel(host.get());
  e().loadSceneNow(2);
  frames(1);
  EXPECT_EQ(calls(), std::vector<std::string>{"getChannel []"});
  // There is no close line for the patch, because no action was passed and so none was answered
  // locally.
  EXPECT_EQ(logLines(), (std::vector<std::string>{"info 显示贴片10001", "info 显示插屏1"}));
  host->clearCalls();
  // By now the bridge has started, so the same component's close request does go to the host.
  e().destroy(e().find("Shop"));
  frames(1);
  EXPECT_EQ(calls(), std::vector<std::string>{"closeWaterFallPatchAd [10001]"});
}

TEST_F(PatchAdTest, EndingTheRunAfterTheBridgeWritesNoError) {
  begin(Mode::Live);
  e().createObject("Shop")->addComponent<hostbridge::PatchAd>();
  frames(1);
  // Showing the patch and interstitial has already written request traces at error level, which
  // would fail the check below.
  log.clear();
  // The shop is torn down when the bridge is already gone, so its closing step has to cope with a
  // missing bridge without logging an error.
  engine.reset();  // the bridge, built first, goes first
  EXPECT_TRUE(log.texts(LogLevel::Error).empty());
}

}  // namespace
}  // namespace bridge_test
