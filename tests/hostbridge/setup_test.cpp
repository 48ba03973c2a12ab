// The bridge's scene settings from content data, and a desktop run's setup:
// the simulated host and the console's overrides.
#include "content/scenes.h"
#include "hostbridge/run_setup.h"
#include "tests/hostbridge/bridge_fixture.h"

namespace bridge_test {
namespace {

// Called without a path, the loader reads the game's own settings file, so this test fails if that
// file stops loading or changes one of these three flags.
TEST(BridgeSettingsTest, ShippedFileLoads) {
  auto s = content::loadBridgeSettings();
  EXPECT_FALSE(s.isDemoAPK);
  EXPECT_TRUE(s.isUpdateToQuit);
  EXPECT_TRUE(s.isQuitByPlatform);
}

// An empty object is a valid file. Each later parse starts again from the defaults, so nothing
// carries over from the text before it.
TEST(BridgeSettingsTest, AbsentSettingsTakeTheirDefaults) {
  auto s = content::parseBridgeSettings("{}", "bridge.json");
  EXPECT_FALSE(s.isDemoAPK);
  EXPECT_TRUE(s.isUpdateToQuit);
  EXPECT_TRUE(s.isQuitByPlatform);
  EXPECT_TRUE(s.tdDataItems.empty());
  // Fields of a row may be left out too: the second row has no type and gets 0. Rows keep the
  // order of the file.
  s = content::parseBridgeSettings(
      R"({"isDemoAPK":true,"isQuitByPlatform":false,"tdDataItems":[{"type":2,"evtId":"E2"},{"evtId":"E0"}]})",
      "bridge.json");
  EXPECT_TRUE(s.isDemoAPK);
  EXPECT_FALSE(s.isQuitByPlatform);
  ASSERT_EQ(s.tdDataItems.size(), 2u);
  EXPECT_EQ(static_cast<int>(s.tdDataItems[0].type), 2);
  EXPECT_EQ(s.tdDataItems[1].evtId, "E0");
  EXPECT_EQ(static_cast<int>(s.tdDataItems[1].type), 0);
  // The activity is reached through either a field or a method of the class, and the one not given
  // stays empty. A dollar sign, as in a nested Java class name, is accepted.
  s = content::parseBridgeSettings(R"({"hostActivity":{"class":"com.example.Game$Inner","method":"current"}})",
                                   "bridge.json");
  EXPECT_EQ(s.hostActivity.activityClass, "com.example.Game$Inner");
  EXPECT_EQ(s.hostActivity.currentActivityMethod, "current");
  EXPECT_TRUE(s.hostActivity.currentActivityField.empty());
  // The game's own file names the class the Android host provides.
  s = content::loadBridgeSettings();
  EXPECT_FALSE(s.hostActivity.activityClass.empty());
  EXPECT_FALSE(s.hostActivity.currentActivityField.empty());
}

// Each text has one thing wrong, and the message must lead to it: file name, path to the field,
// then the complaint. Unknown names are refused too, so a misspelt setting such as isDemoApk
// cannot be silently ignored.
TEST(BridgeSettingsTest, MalformedFilesNameTheFileAndTheField) {
  struct Case {
    std::string text;
    // Holds the start of the message, so a row may stop early, as the ones ending in "a 32-bit"
    // do. Row numbers count from zero: tdDataItems[1] is the second row.
    std::string where;  // what the message must say
  } cases[] = {
      {"{", "bridge.json: not valid JSON"},
      {"[]", "bridge.json: (top level): expected an object"},
      {R"({"isDemoAPK":1})", "bridge.json: isDemoAPK: expected true or false"},
      {R"({"isUpdateToQuit":"yes"})", "bridge.json: isUpdateToQuit: expected true or false"},
      {R"({"isQuitByPlatform":null})", "bridge.json: isQuitByPlatform: expected true or false"},
      {R"({"isDemoApk":true})", "bridge.json: isDemoApk: not a bridge setting"},
      {R"({"tdDataItems":{}})", "bridge.json: tdDataItems: expected a list of event rows"},
      {R"({"tdDataItems":[3]})", "bridge.json: tdDataItems[0]: expected an object"},
      {R"({"tdDataItems":[{"type":1,"evtId":"a"},{"type":"1"}]})", "bridge.json: tdDataItems[1].type: expected a 32-bit"},
      {R"({"tdDataItems":[{"type":2147483648}]})", "bridge.json: tdDataItems[0].type: expected a 32-bit"},
      {R"({"tdDataItems":[{"type":1.5}]})", "bridge.json: tdDataItems[0].type: expected a 32-bit"},
      {R"({"tdDataItems":[{"evtId":7}]})", "bridge.json: tdDataItems[0].evtId: expected a text"},
      {R"({"tdDataItems":[{"id":"x"}]})", "bridge.json: tdDataItems[0].id: not a field of an event row"},
      {R"({"hostActivity":"com.example.Game"})", "bridge.json: hostActivity: expected an object"},
      {R"({"hostActivity":{"field":"current"}})", "bridge.json: hostActivity.class: missing"},
      {R"({"hostActivity":{"class":"com.example.Game"}})", "bridge.json: hostActivity: needs exactly one of"},
      {R"({"hostActivity":{"class":"a.B","field":"f","method":"m"}})", "bridge.json: hostActivity: needs exactly one of"},
      {R"({"hostActivity":{"class":"com..Game","field":"f"}})", "bridge.json: hostActivity.class: expected a Java class name"},
      {R"({"hostActivity":{"class":"com/example/Game","field":"f"}})", "bridge.json: hostActivity.class: expected a Java class name"},
      {R"({"hostActivity":{"class":"a.B","field":"a.b"}})", "bridge.json: hostActivity.field: expected a Java name"},
      {R"({"hostActivity":{"class":"a.B","field":"1x"}})", "bridge.json: hostActivity.field: expected a Java name"},
      {R"({"hostActivity":{"class":"a.B","feld":"x"}})", "bridge.json: hostActivity.feld: not a field of the host activity"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      content::parseBridgeSettings(c.text, "bridge.json");
      // Reached when parsing did not throw, which would otherwise let the case pass unnoticed.
      ADD_FAILURE() << "accepted";
    } catch (const content::ContentError& e) {
      // rfind with position 0 can match just at the start of the text, so this asks whether the
      // message begins with the expected words.
      EXPECT_EQ(std::string(e.what()).rfind(c.where, 0), 0u) << e.what();
    }
  }
  testing_support::TempDir dir;
  // A missing file raises the same exception type as a malformed one, so a caller can handle both
  // in one place.
  EXPECT_THROW(content::loadBridgeSettings(dir.path() / "missing.json"), content::ContentError);
}

struct RunSetupTest : ::testing::Test, testing_support::EngineFixture {
  // The desktop host is shared by the whole process, so it is removed even when a test stops
  // early. This body runs before the fixture's engine is destroyed.
  ~RunSetupTest() override { hostbridge::tearDownDesktopRun(); }
  // Follows a desktop start in order: the host first, then the scenes, then one frame. The bridge
  // asks for the channel in that frame, so the host has to be there by then.
  AdsMgr& run(const hostbridge::RunSetup& setup) {
    hostbridge::setUpDesktopRun(e(), setup);
    content::registerScenes(e());
    e().loadSceneNow(0);
    frames(1);
    return *AdsMgr::ins;
  }
};

// Traces the run's flags to both ends: what the simulated host offers and what the bridge has
// after its first frame.
TEST_F(RunSetupTest, FlagsReachTheHostAndTheBridge) {
  struct Case {
    std::string name;
    const char* channelFlag;  // nullptr: no --channel
    bool noHost;
    // Three states in one number: -1 leaves the setting from the content file alone, 0 forces demo
    // off and 1 forces it on.
    int demoFlag;             // -1: no override
    std::string channel;
    bool demo;
    bool activity;
    // An empty list means the calls are not compared, not that there were none. The xiaomi row
    // uses this, since its start also makes the init calls.
    std::vector<std::string> calls;
  } cases[] = {
      {"defaults", nullptr, false, -1, "desktop", false, true, {"getChannel []"}},
      {"xiaomi", "xiaomi", false, -1, "xiaomi", false, true, {}},
      {"no host", "xiaomi", true, -1, "", false, false, {}},
      {"demo", nullptr, false, 1, "", true, false, {}},
      {"not demo", nullptr, false, 0, "desktop", false, true, {"getChannel []"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine.reset();
    engine = std::make_unique<eng::Engine>();
    engine->setPrefs(prefs.get());
    hostbridge::RunSetup setup;
    // A null pointer must not be turned into a string, so the channel is left unset when the flag
    // is absent.
    if (c.channelFlag) setup.channel = c.channelFlag;
    setup.noHost = c.noHost;
    if (c.demoFlag >= 0) setup.demo = c.demoFlag == 1;
    AdsMgr& a = run(setup);
    // The host object exists even in the no-host case. What is missing there is the activity, so
    // the bridge ends with an empty channel and a null ao.
    ASSERT_NE(hostbridge::desktopHost(), nullptr);
    EXPECT_EQ(eng::host::channel(), hostbridge::desktopHost());
    EXPECT_EQ(a.channel, c.channel);
    EXPECT_EQ(a.isDemoAPK, c.demo);
    EXPECT_EQ(a.ao != nullptr, c.activity);
    if (!c.calls.empty()) {
      EXPECT_EQ(hostbridge::desktopHost()->callLines(), c.calls);
    }
  }
  // The destructor tears down again after this, so a second call with nothing left to remove has
  // to be harmless.
  hostbridge::tearDownDesktopRun();
  EXPECT_EQ(eng::host::channel(), nullptr);
  EXPECT_EQ(hostbridge::desktopHost(), nullptr);
}

// The whole loop without a hand-written report: the request shows the video, the host closes it
// after its time and reports, and the bridge runs the stored action.
TEST_F(RunSetupTest, AutoAdsAnswersARewardedVideoEndToEnd) {
  hostbridge::RunSetup setup;
  setup.autoAds = true;
  AdsMgr& a = run(setup);
  int grants = 0;
  a.RequestRewardVideoAd([&] { ++grants; });
  auto* host = hostbridge::desktopHost();
  frames(1);
  EXPECT_TRUE(host->shown(eng::host::AdKind::RewardVideo, 101));
  // 4.9 seconds is just before the end and the 0.2 below passes it, so the reward must come at
  // about five seconds, and once.
  seconds(4.9f);
  EXPECT_EQ(grants, 0);
  seconds(0.2f);
  EXPECT_EQ(grants, 1);
  EXPECT_TRUE(a.isRequestAble);
  EXPECT_FALSE(host->anyShown(eng::host::AdKind::RewardVideo));
}

// Without autoAds the host still gives its channel name but sends no reports and shows no ads.
TEST_F(RunSetupTest, ManualAdsAnswerNothingButTheChannel) {
  hostbridge::RunSetup setup;
  setup.channel = "xiaomi";
  AdsMgr& a = run(setup);
  a.RequestNativeInterstitialAd();
  a.RequestRewardVideoAd();
  // Ten seconds also passes the five-second delay of the xiaomi start, so the banner requested
  // then is covered by the last check.
  seconds(10.f);
  auto* host = hostbridge::desktopHost();
  EXPECT_TRUE(host->sent().empty());
  EXPECT_FALSE(host->anyShown(eng::host::AdKind::Interstitial));
  EXPECT_FALSE(host->anyShown(eng::host::AdKind::Banner));
}

}  // namespace
}  // namespace bridge_test
