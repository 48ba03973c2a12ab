// Every bridge operation in every mode: the host calls it makes (name, argument
// order and types, through the real desktop host), its log lines word for word
// and in order, and whether the caller's action runs at once.
#include <functional>

#include "tests/hostbridge/bridge_fixture.h"

namespace bridge_test {
namespace {

using hostbridge::AdsType;
using hostbridge::TDDataType;

// One row of the table: an operation, the mode to run it in, and the exact calls and log lines it
// must leave. actionRuns defaults to 0, so a row names it just where the bridge answers the action
// itself.
struct OpCase {
  Mode mode;
  std::string name;
  // Takes the action as a parameter so that the test can pass a counter. Operations without an
  // action ignore it.
  std::function<void(AdsMgr&, const hostbridge::Action&)> op;
  std::vector<std::string> hostCalls;
  std::vector<std::string> logLines;
  int actionRuns = 0;
};

// Common start of the request trace. The leading word is the log level that logLines puts before
// the text, and the rows append the kind's name and the parameter.
const std::string kReq = "error OnAdRequest------Type: ";

// Builds the table that EveryOperationInEveryMode walks through. The lambdas are shared between
// modes, so rows with the same operation differ just in the mode and in what they expect.
std::vector<OpCase> cases() {
  auto interstitial = [](AdsMgr& a, const hostbridge::Action& act) { a.RequestNativeInterstitialAd(act); };
  // This request takes two actions. The first is left empty and the second is the counter, so a
  // count of 1 shows that the second one ran.
  auto interstitial2 = [](AdsMgr& a, const hostbridge::Action& act) { a.RequestNativeInterstitialAd2({}, act); };
  auto interstitial3 = [](AdsMgr& a, const hostbridge::Action& act) { a.RequestNativeInterstitialAd3(act); };
  auto patch = [](AdsMgr& a, const hostbridge::Action& act) { a.RequestWaterFallPatchAd(10001, act); };
  // Leaves the action out on purpose. Before the start step a patch with an action logs a close
  // line and runs the action, while one without an action logs the show line alone.
  auto patchNoAction = [](AdsMgr& a, const hostbridge::Action&) { a.RequestWaterFallPatchAd(10001); };
  auto closePatch = [](AdsMgr& a, const hostbridge::Action&) { a.ClosePatchAd(10001); };
  auto reward = [](AdsMgr& a, const hostbridge::Action& act) { a.RequestRewardVideoAd(act); };
  auto showBanner = [](AdsMgr& a, const hostbridge::Action&) { a.ShowBanner(1200); };
  auto closeBanner = [](AdsMgr& a, const hostbridge::Action&) { a.CloseBanner(1200); };
  auto showFloat = [](AdsMgr& a, const hostbridge::Action&) { a.ShowFloatIcon(); };
  auto closeFloat = [](AdsMgr& a, const hostbridge::Action&) { a.CloseFloatIcon(); };
  // Calls directly the method that start-up on the xiaomi channel schedules with a delay, so its
  // two calls can be checked without waiting.
  auto requre = [](AdsMgr& a, const hostbridge::Action&) { a.RequreFloatIcon(); };
  auto toast = [](AdsMgr& a, const hostbridge::Action&) { a.ShowToast("hi there"); };
  auto privacy0 = [](AdsMgr& a, const hostbridge::Action&) { a.ShowPrivacyDialog(0); };
  auto privacy1 = [](AdsMgr& a, const hostbridge::Action&) { a.ShowPrivacyDialog(1); };
  auto privacyNeg = [](AdsMgr& a, const hostbridge::Action&) { a.ShowPrivacyDialog(-1); };
  auto realName = [](AdsMgr& a, const hostbridge::Action&) { a.RealName(); };
  auto jump = [](AdsMgr& a, const hostbridge::Action&) { a.Jump(3); };
  auto quit = [](AdsMgr& a, const hostbridge::Action&) { a.Quit(); };
  // Number 5 has a meaning only through the event table in the settings, where the test maps it to
  // E5 before the bridge is built.
  auto event = [](AdsMgr& a, const hostbridge::Action&) { a.ReportTalkingDataEvent(TDDataType(5)); };

  const std::string showI16 = "showWaterFallInterstitialAd [16]";
  // Rows are grouped by mode. In live mode an action stays stored until the host reports, so its
  // count is 0. Before the start step and in demo mode the ad requests run it at once. Without an
  // activity the request is traced but neither sent nor answered. The reward row shows this: one
  // call and count 0 when live, no call and count 1 in demo, no call and count 0 without an
  // activity. The real name call does not follow the mode: it reaches the host in demo and before
  // the start step too, and is dropped just where there is no activity.
  std::vector<OpCase> c = {
      // live
      {Mode::Live, "interstitial", interstitial, {showI16}, {"info 显示插屏1", kReq + "ShowWaterFallInterstitialAd Param: 16"}},
      {Mode::Live, "interstitial2", interstitial2, {"showWaterFallInterstitialAd [17]"},
       {"info 显示插屏2", kReq + "ShowWaterFallInterstitialAd Param: 17"}},
      {Mode::Live, "interstitial3", interstitial3, {"showWaterFallInterstitialAd [18]"},
       {"info 显示插屏3", kReq + "ShowWaterFallInterstitialAd Param: 18"}},
      {Mode::Live, "patch", patch, {"showWaterFallPatchAd [10001]"},
       {"info 显示贴片10001", kReq + "ShowWaterFallPatch Param: 10001"}},
      {Mode::Live, "close patch", closePatch, {"closeWaterFallPatchAd [10001]"},
       {"info 关闭贴片10001", kReq + "CloseWaterFallPatch Param: 10001"}},
      {Mode::Live, "reward", reward, {"showWaterFallRewardAd [101]"},
       {"info QX+观看激励视频", kReq + "ShowWaterFallReward Param: 101"}},
      {Mode::Live, "show banner", showBanner, {"showWaterFallBannerAd [1200]"},
       {"info False刷新banner1200", kReq + "ShowWaterFallBanner Param: 1200"}},
      {Mode::Live, "close banner", closeBanner, {"closeWaterFallBannerAd [1200]"},
       {"info True刷新banner1200", kReq + "CloseWaterFallBanner Param: 1200", "info 关闭banner1200"}},
      {Mode::Live, "show float icon", showFloat, {"showWaterFallFloatIconAd [1400]"},
       {"info 打开悬浮icon", kReq + "ShowWaterFallFloatIconAd Param: 1400"}},
      {Mode::Live, "close float icon", closeFloat, {"closeWaterFallFloatIconAd [1400]"},
       {"info 关闭悬浮icon", kReq + "CloseWaterFallFloatIconAd Param: 1400"}},
      {Mode::Live, "float icon then banner", requre, {"showWaterFallFloatIconAd [1400]", "showWaterFallBannerAd [1200]"},
       {"info 打开悬浮icon", kReq + "ShowWaterFallFloatIconAd Param: 1400", "info False刷新banner1200",
        kReq + "ShowWaterFallBanner Param: 1200"}},
      {Mode::Live, "toast", toast, {"showToast [\"hi there\"]"}, {"info ShowToasthi there"}},
      {Mode::Live, "privacy 0", privacy0, {"showPrivacyDialog [0]"}, {"info 展示隐私协议0"}},
      {Mode::Live, "privacy 1", privacy1, {"showPrivacyDialog [1]"}, {"info 展示适龄提示1"}},
      {Mode::Live, "privacy -1", privacyNeg, {"showPrivacyDialog [-1]"}, {"info 展示适龄提示-1"}},
      {Mode::Live, "real name", realName, {"verified []"}, {}},
      {Mode::Live, "jump", jump, {"jump [3]"}, {}},
      {Mode::Live, "quit", quit, {"onQuitGame []"}, {}},
      {Mode::Live, "event", event, {"tdEvent [\"E5\",\"1:1\"]"}, {}},

      // not started: logged, answered locally, nothing reaches the host but the identity check
      {Mode::NotStarted, "interstitial", interstitial, {}, {"info 显示插屏1"}, 1},
      {Mode::NotStarted, "interstitial2", interstitial2, {}, {"info 显示插屏2"}, 1},
      {Mode::NotStarted, "interstitial3", interstitial3, {}, {"info 显示插屏3"}, 1},
      {Mode::NotStarted, "patch", patch, {}, {"info 显示贴片10001", "info 关闭贴片10001"}, 1},
      {Mode::NotStarted, "patch without action", patchNoAction, {}, {"info 显示贴片10001"}},
      {Mode::NotStarted, "close patch", closePatch, {}, {"info 关闭贴片10001", kReq + "CloseWaterFallPatch Param: 10001"}},
      {Mode::NotStarted, "reward", reward, {}, {"info QX+观看激励视频", "info QX+激励视频关闭"}, 1},
      {Mode::NotStarted, "close banner", closeBanner, {},
       {"info True刷新banner1200", kReq + "CloseWaterFallBanner Param: 1200", "info 关闭banner1200"}},
      {Mode::NotStarted, "toast", toast, {}, {"info ShowToasthi there"}},
      {Mode::NotStarted, "privacy 0", privacy0, {}, {"info 展示隐私协议0"}},
      {Mode::NotStarted, "real name", realName, {"verified []"}, {}},
      {Mode::NotStarted, "jump", jump, {}, {}},
      {Mode::NotStarted, "quit", quit, {}, {"error onQuitGame===>>>True"}},
      {Mode::NotStarted, "event", event, {}, {}},

      // demo: silent but for the patch lines; waiting requests answered at once
      {Mode::Demo, "interstitial", interstitial, {}, {}, 1},
      {Mode::Demo, "interstitial2", interstitial2, {}, {}, 1},
      {Mode::Demo, "interstitial3", interstitial3, {}, {}, 1},
      {Mode::Demo, "patch", patch, {}, {"info 显示贴片10001", "info 关闭贴片10001"}, 1},
      {Mode::Demo, "close patch", closePatch, {}, {"info 关闭贴片10001"}},
      {Mode::Demo, "reward", reward, {}, {}, 1},
      {Mode::Demo, "show banner", showBanner, {}, {}},
      {Mode::Demo, "float icon then banner", requre, {}, {}},
      {Mode::Demo, "toast", toast, {}, {}},
      {Mode::Demo, "privacy 1", privacy1, {}, {}},
      {Mode::Demo, "real name", realName, {"verified []"}, {}},
      {Mode::Demo, "jump", jump, {}, {}},
      {Mode::Demo, "event", event, {}, {}},

      // live without a host activity: every call dropped after the log lines
      {Mode::NoActivity, "interstitial", interstitial, {}, {"info 显示插屏1", kReq + "ShowWaterFallInterstitialAd Param: 16"}},
      {Mode::NoActivity, "reward", reward, {}, {"info QX+观看激励视频", kReq + "ShowWaterFallReward Param: 101"}},
      {Mode::NoActivity, "toast", toast, {}, {"info ShowToasthi there"}},
      {Mode::NoActivity, "privacy 0", privacy0, {}, {"info 展示隐私协议0"}},
      {Mode::NoActivity, "real name", realName, {}, {}},
      {Mode::NoActivity, "quit", quit, {}, {}},
      {Mode::NoActivity, "event", event, {}, {}},
  };
  return c;
}

struct OperationsTest : BridgeFixture {};

// Runs the whole table and compares calls, log lines and action count for exact equality, so an
// extra line or a changed order fails as well as a missing one.
TEST_F(OperationsTest, EveryOperationInEveryMode) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(std::string(modeName(c.mode)) + ": " + c.name);
    // A fresh engine and host per case: the modes must not leak into each other.
    engine.reset();
    // Replaced while no engine exists, since an engine would still point to the old store.
    prefs = std::make_unique<eng::PrefStore>(dir.path() / ("prefs-" + c.name + ".txt"));
    engine = std::make_unique<eng::Engine>();
    engine->setPrefs(prefs.get());
    settings = {};
    // Must come before begin, which builds the bridge from the settings. The live event row then
    // expects E5 as the first argument of tdEvent.
    settings.tdDataItems = {{TDDataType(5), "E5"}};
    AdsMgr& a = begin(c.mode);
    int runs = 0;
    // No frame runs between the operation and the checks, so an action counted here ran inside the
    // call itself.
    c.op(a, [&] { ++runs; });
    EXPECT_EQ(calls(), c.hostCalls);
    EXPECT_EQ(logLines(), c.logLines);
    EXPECT_EQ(runs, c.actionRuns);
  }
}

// Feeds kind numbers straight to RequestAds and pins the mapping from number to logged name and
// host method. Renumbering or reordering the enum breaks it.
TEST_F(OperationsTest, DispatcherCallsEachKindsMethodWithItsParam) {
  AdsMgr& a = begin(Mode::Live);
  // The numbers 21 and -1 lie outside the named kinds. They are logged as plain digits and send
  // nothing, and 0 logs its name but sends nothing either.
  struct Kind {
    int value;
    std::string name;
    std::string call;  // empty: nothing sent
  } kinds[] = {
      {0, "Null", ""},
      {1, "ShowBanner", "showBanner [7]"},
      {2, "CloseBanner", "closeBanner [7]"},
      {3, "ShowNativeBanner", "showNativeBanner [7]"},
      {4, "CloseNativeBanner", "closeNativeBanner [7]"},
      {5, "ShowInterstitialAd", "showInterstitialAd [7]"},
      {6, "ShowReward", "showRewardVideo [7]"},
      {7, "ShowFullScreenVideo", "showFullVideo [7]"},
      {8, "ShowNativeInterstitialAd", "showNativeInterstitialAd [7]"},
      {9, "ShowSplashAd", "showSplashAd []"},
      {10, "ShowMultipleNativeInterstitialAd", "showMultipleNativeInterstitialAd [7]"},
      {11, "ShowNativePatch", "showNativePatch [7]"},
      {12, "CloseNativePatch", "closeNativePatch [7]"},
      {13, "ShowWaterFallBanner", "showWaterFallBannerAd [7]"},
      {14, "CloseWaterFallBanner", "closeWaterFallBannerAd [7]"},
      {15, "ShowWaterFallInterstitialAd", "showWaterFallInterstitialAd [7]"},
      {16, "ShowWaterFallReward", "showWaterFallRewardAd [7]"},
      {17, "ShowWaterFallPatch", "showWaterFallPatchAd [7]"},
      {18, "CloseWaterFallPatch", "closeWaterFallPatchAd [7]"},
      {19, "ShowWaterFallFloatIconAd", "showWaterFallFloatIconAd [7]"},
      {20, "CloseWaterFallFloatIconAd", "closeWaterFallFloatIconAd [7]"},
      {21, "21", ""},
      {-1, "-1", ""},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    // Calls and log lines pile up on the shared host and log, so both are emptied before the next
    // kind is tried.
    host->clearCalls();
    log.clear();
    // The parameter 7 is none of the bridge's own slot ids, so finding it in the call shows that
    // it was passed through and not replaced by a default. Kind 9 is the exception: it sends no
    // argument.
    a.RequestAds(static_cast<AdsType>(k.value), 7);
    EXPECT_EQ(logLines(), std::vector<std::string>{kReq + k.name + " Param: 7"});
    std::vector<std::string> want;
    // An empty name leaves the expected list empty, which is how the table says that the host must
    // not be called.
    if (!k.call.empty()) want.push_back(k.call);
    EXPECT_EQ(calls(), want);
    // The argument is a boxed 32-bit integer, not its text.
    if (!host->calls().empty() && !host->calls()[0].args.empty()) {
      // Both conditions above are needed before this indexing: kinds 0, 21 and -1 make no call,
      // and kind 9 makes one without arguments.
      EXPECT_TRUE(std::holds_alternative<int32_t>(host->calls()[0].args[0]));
    }
  }
}

// Checks the banner's refresh state next to the calls: closing turns refresh off, showing turns it
// on, and both set the elapsed time back to zero.
TEST_F(OperationsTest, BannerBookkeepingFollowsShowAndClose) {
  AdsMgr& a = begin(Mode::Live);
  // Starts from a value other than zero, because a reset could not be seen otherwise. The same is
  // done again with 2 before the show.
  a.bannerRefreshCurTime1 = 4.f;
  a.CloseBanner(1200);
  EXPECT_FALSE(a.isRefreshBanner1);
  EXPECT_EQ(a.bannerRefreshCurTime1, 0.f);
  a.bannerRefreshCurTime1 = 2.f;
  // The first argument says whether the banner is paused, so false shows it. The id 1300 differs
  // from the 1200 closed above, which proves that the given id is used.
  a.OnUpdateBannerPaused(false, 1300);
  EXPECT_TRUE(a.isRefreshBanner1);
  EXPECT_EQ(a.bannerRefreshCurTime1, 0.f);
  EXPECT_EQ(calls(), (std::vector<std::string>{"closeWaterFallBannerAd [1200]", "showWaterFallBannerAd [1300]"}));
}

// Pins slot ids, start values and the published field list. The ids are passed to the host as they
// stand, so changing one changes what is requested.
TEST_F(OperationsTest, FixedTablesAndDefaults) {
  // Uses a bridge that has not started, so the values read are the initial ones and the start step
  // has not touched isEditor or channel.
  AdsMgr& a = begin(Mode::NotStarted);
  EXPECT_EQ(a.m_BannerAdParam1, 1200);
  EXPECT_EQ(a.m_BannerAdParam2, 1300);
  EXPECT_EQ(a.m_InterstitialAdParam, 16);
  EXPECT_EQ(a.m_InterstitialAdParam2, 17);
  EXPECT_EQ(a.m_InterstitialAdParam3, 18);
  EXPECT_EQ(a.m_FullScreenAdParam, 1001);
  const int32_t patches[] = {a.m_PatchAdParam1, a.m_PatchAdParam2, a.m_PatchAdParam3, a.m_PatchAdParam4,
                             a.m_PatchAdParam5, a.m_PatchAdParam6, a.m_PatchAdParam7, a.m_PatchAdParam8,
                             a.m_PatchAdParam9};
  // The first nine patch ids run without a gap: index 0 is 10001 and index 8 is 10009.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(patches[i], 10001 + i);
  // The tenth id is 100010 and does not continue the run of nine, so it is checked on its own and
  // cannot be computed from its index.
  EXPECT_EQ(a.m_PatchAdParam10, 100010);
  EXPECT_EQ(a.m_RewardVideoAdParam, 101);
  EXPECT_EQ(a.m_FloatIconAdParam, 1400);
  EXPECT_TRUE(a.isEditor);
  EXPECT_TRUE(a.isRequestAble);
  EXPECT_FALSE(a.isRunning);
  // The two refresh limits are compared exactly, which is sound because 15 and 30 have exact float
  // values.
  EXPECT_EQ(a.bannerRefreshMaxTime, 15.f);
  EXPECT_EQ(a.InterstitialAdRefreshMaxTime, 30.f);
  EXPECT_EQ(hostbridge::callBcakState::CODE_INIT_SDK_ACTIVITY_SUCCESS, 101);
  EXPECT_EQ(hostbridge::callBcakState::CODE_VERIFIED_FAILED_STOP_GAME, 411);
  // Every field is there for inspect.
  eng::Publisher p(eng::Publisher::Mode::ListFields);
  a.publish(p);
  std::map<std::string, std::string> f(p.fields().begin(), p.fields().end());
  // at throws when a name is missing, so these four lines check both that the field is published
  // and how its value is written.
  EXPECT_EQ(f.at("m_PatchAdParam10"), "100010");
  EXPECT_EQ(f.at("isEditor"), "true");
  // A text value is published with its quotes, so an empty channel reads as two quote marks and
  // not as an empty string.
  EXPECT_EQ(f.at("channel"), "\"\"");
  EXPECT_EQ(f.at("onAdCloseDic"), "{}");
  // Here the presence of the name is enough. The name is streamed into the failure message because
  // the loop would otherwise not say which field is missing.
  for (const char* name : {"ins", "isDemoAPK", "isRequestAble", "isRunning", "ac", "ao", "channel", "isRefreshBanner1",
                           "bannerRefreshMaxTime", "bannerRefreshCurTime1", "InterstitialAdRefreshMaxTime",
                           "InterstitialAdRefreshCurTime", "isUpdateToQuit", "isQuitByPlatform", "onAdCompleteDic",
                           "onAdFailedDic", "onAdShowDic", "tdDataItems", "m_BannerAdParam1", "m_FloatIconAdParam"})
    EXPECT_TRUE(f.count(name)) << name;
}

}  // namespace
}  // namespace bridge_test
