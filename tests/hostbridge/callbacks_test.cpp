// The host's reports, sent through the desktop host to "SDKManager" between
// frames: log lines, map handling per callback, key parsing, the reward lock.
#include "tests/hostbridge/bridge_fixture.h"

namespace bridge_test {
namespace {

struct CallbacksTest : BridgeFixture {
  int runs = 0;
  // Every action made here adds to the same runs, so a test that must tell two actions apart
  // counts the other one in a local variable. The action holds this and must not be called after
  // the fixture is gone.
  hostbridge::Action counter() {
    return [this] { ++runs; };
  }
};

TEST_F(CallbacksTest, CloseRunsOnceThenEmptiesTheEntry) {
  AdsMgr& a = begin(Mode::Live);
  a.RequestNativeInterstitialAd(counter());
  hostSends("onAdClose", R"({"type":"interstitial","param":"16","msg":""})");
  EXPECT_EQ(runs, 1);
  ASSERT_EQ(a.onAdCloseDic.count(16), 1u);  // the key stays, emptied
  EXPECT_FALSE(a.onAdCloseDic.at(16));
  // The second close still finds key 16, but its entry holds no action by now, so runs stays at 1.
  hostSends("onAdClose", R"({"param":"16"})");
  EXPECT_EQ(runs, 1);
  // A new request stores again.
  a.RequestNativeInterstitialAd(counter());
  hostSends("onAdClose", R"({"param":"16"})");
  EXPECT_EQ(runs, 2);
}

TEST_F(CallbacksTest, FailureRunsAndKeepsTheEntrySoALaterCloseRunsItAgain) {
  AdsMgr& a = begin(Mode::Live);
  // One request stores its action for both close and failure. Two failures and one close therefore
  // bring runs to 3, where a failure that emptied its entry would stop the count at 1 before the
  // close.
  a.RequestNativeInterstitialAd(counter());
  hostSends("onAdFailed", R"({"param":"16"})");
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(a.onAdFailedDic.at(16));
  hostSends("onAdFailed", R"({"param":"16"})");
  EXPECT_EQ(runs, 2);
  hostSends("onAdClose", R"({"param":"16"})");
  EXPECT_EQ(runs, 3);
  EXPECT_TRUE(calls() == std::vector<std::string>{"showWaterFallInterstitialAd [16]"});  // no toast for 16
}

TEST_F(CallbacksTest, LatestInterstitialRequestReplacesTheStoredAction) {
  AdsMgr& a = begin(Mode::Live);
  int first = 0;
  a.RequestNativeInterstitialAd([&] { ++first; });
  a.RequestNativeInterstitialAd(counter());
  hostSends("onAdClose", R"({"param":"16"})");
  EXPECT_EQ(first, 0);
  EXPECT_EQ(runs, 1);
}

TEST_F(CallbacksTest, ShowRunsTheStoredShowActionAndKeepsIt) {
  AdsMgr& a = begin(Mode::Live);
  int closes = 0;
  // The show action comes first and the close action second, both under key 17. Separate counters
  // prove that a show report leaves the close action alone.
  a.RequestNativeInterstitialAd2(counter(), [&] { ++closes; });
  hostSends("onAdShow", R"({"param":"17"})");
  hostSends("onAdShow", R"({"param":" 17 "})");
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(closes, 0);
  // The id " 17 " above is read as 17 despite its spaces, while a word gives no key, so this
  // report finds no action.
  hostSends("onAdShow", R"({"param":"seventeen"})");
  EXPECT_EQ(runs, 2);
  hostSends("onAdClose", R"({"param":"17"})");
  EXPECT_EQ(closes, 1);
}

TEST_F(CallbacksTest, InterstitialTwoEntriesStayStoredWhenAnsweredLocally) {
  AdsMgr& a = begin(Mode::Demo);
  // Both actions share one counter, so a count of 1 means that just one of them ran. A demo sends
  // no advert to the host, and the entries stay because no report comes to empty them.
  a.RequestNativeInterstitialAd2(counter(), counter());
  EXPECT_EQ(runs, 1);  // the close action, at once
  EXPECT_TRUE(a.onAdShowDic.at(17));
  EXPECT_TRUE(a.onAdFailedDic.at(17));
  EXPECT_TRUE(a.onAdCloseDic.at(17));
}

TEST_F(CallbacksTest, CompletionLogsItsFieldsAndTracesAndRunsTheChainEachTime) {
  AdsMgr& a = begin(Mode::Live);
  a.RequestRewardVideoAd([this] {
    ++runs;
    eng::log::info("coins granted");
  });
  EXPECT_FALSE(a.isRequestAble);
  // Drops the lines logged by the request itself, so that the expected list starts with the host's
  // report.
  log.clear();
  const std::string rec = R"({"type":"rewardVideo","param":"101","msg":"done"})";
  hostSends("onAdComplete", rec);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(a.isRequestAble);  // reopened by the chain, before the cool-down ends
  EXPECT_EQ(logLines(), (std::vector<std::string>{
                            "info QXtavix_onAdComplete:" + rec,
                            "info QX :rewardVideo",
                            "info QX :101",
                            "info QX :done",
                            "error ===>>>101",
                            "error ===>>>1",
                            "error ===>>>2",
                            "info coins granted",
                            "error ===>>>3",
                        }));
  hostSends("onAdComplete", rec);
  EXPECT_EQ(runs, 2);  // the entry stays: a repeat grants again
}

TEST_F(CallbacksTest, CompletionForAnUnknownOrEmptyEntryStopsAtItsTraces) {
  AdsMgr& a = begin(Mode::Live);
  // The traces show how far a report gets. Key 7 is readable but not stored, so the chain ends
  // after "===>>>7".
  hostSends("onAdComplete", R"({"param":"7"})");
  EXPECT_EQ(logLines(), (std::vector<std::string>{"info QXtavix_onAdComplete:{\"param\":\"7\"}", "info QX :",
                                                   "info QX :7", "info QX :", "error ===>>>7"}));
  log.clear();
  // With the key present but no action in it, the lookup succeeds and traces 1 and 2 appear; trace
  // 3 belongs after a finished action and is missing.
  a.onAdCompleteDic[7] = nullptr;
  hostSends("onAdComplete", R"({"param":"7"})");
  EXPECT_EQ(logLines(), (std::vector<std::string>{"info QXtavix_onAdComplete:{\"param\":\"7\"}", "info QX :",
                                                   "info QX :7", "info QX :", "error ===>>>7", "error ===>>>1",
                                                   "error ===>>>2"}));
  log.clear();
  // "x7" gives no key, so the fields are logged but not even the first error trace appears.
  hostSends("onAdComplete", R"({"param":"x7","type":"t"})");
  EXPECT_EQ(logLines(), (std::vector<std::string>{"info QXtavix_onAdComplete:{\"param\":\"x7\",\"type\":\"t\"}",
                                                   "info QX :t", "info QX :x7", "info QX :"}));
}

// Two different tests are applied to the same param: the toast compares the raw text, the stored
// action is looked up by the parsed number. So "0101" runs the action for 101 without a toast, and
// "101" does both.
TEST_F(CallbacksTest, RewardFailureShowsTheToastOnlyForTheExactText101) {
  struct Case {
    std::string param;
    bool toast;
  } cases[] = {{"101", true}, {" 101", false}, {"+101", false}, {"0101", false}, {"16", false}, {"abc", false}};
  AdsMgr& a = begin(Mode::Live);
  a.onAdFailedDic[101] = counter();  // the game stores none; here it shows which entry is found
  for (const auto& c : cases) {
    SCOPED_TRACE(c.param);
    host->clearCalls();
    log.clear();
    runs = 0;
    const std::string rec = "{\"param\":\"" + c.param + "\"}";
    hostSends("onAdFailed", rec);
    std::vector<std::string> want = {"info QXtavix_onAdFailed:" + rec};
    if (c.toast) want.push_back("info ShowToast暂无广告资源");
    EXPECT_EQ(logLines(), want);
    EXPECT_EQ(calls(), c.toast ? std::vector<std::string>{"showToast [\"暂无广告资源\"]"} : std::vector<std::string>{});
    int32_t key = 0;
    // key counts only if the parse succeeded, hence the order of the two conditions. " 101",
    // "+101" and "0101" all read as 101 and expect one run; "16" reads as another key and "abc" as
    // none, so both expect zero.
    bool reads101 = hostbridge::parsePlacementKey(c.param, key) && key == 101;
    EXPECT_EQ(runs, reads101 ? 1 : 0);
  }
}

TEST_F(CallbacksTest, ReadyAndClickOnlyLogEvenWhenNotJson) {
  AdsMgr& a = begin(Mode::Live);
  // An action is stored under 16 so that the click report below, whose id is readable, would raise
  // runs if clicks ran anything.
  a.RequestNativeInterstitialAd(counter());
  log.clear();
  hostSends("onAdReady", "not json {");
  hostSends("onAdClick", R"({"param":"16"})");
  hostSends("onAdClick", "\x01\xff");
  // A byte that is no UTF-8 is logged as U+FFFD: the log stays text.
  EXPECT_EQ(logLines(), (std::vector<std::string>{"info not json {", "info QXtavix_onAdClick:{\"param\":\"16\"}",
                                                   "info QXtavix_onAdClick:\x01\xEF\xBF\xBD"}));
  EXPECT_EQ(runs, 0);
}

// A record whose texts hold ill-formed UTF-8 (here the modified UTF-8 a Java
// host hands over for an emoji and a NUL, and a stray byte) still reads: the
// placement id decides, and the bad bytes are logged as U+FFFD.
TEST_F(CallbacksTest, IllFormedUtf8InTheTextsDoesNotLoseTheRecord) {
  AdsMgr& a = begin(Mode::Live);
  a.RequestRewardVideoAd(counter());
  log.clear();
  // No byte of this text fits into a valid sequence, since UTF-8 does not allow A0 or B8 after ED.
  // Its six bytes therefore become six U+FFFD, and the C0 80 after it becomes two more.
  const std::string emoji = "\xED\xA0\xBD\xED\xB8\x80";  // U+1F600 as a surrogate pair
  hostSends("onAdComplete", "{\"type\":\"rewardVideo\xff\",\"param\":\"101\",\"msg\":\"ok " + emoji + "\xC0\x80\"}");
  EXPECT_EQ(runs, 1) << "the coins are granted";
  const std::string r = "\xEF\xBF\xBD";
  const std::string six = r + r + r + r + r + r;
  EXPECT_TRUE(log.contains("QX :rewardVideo" + r));
  EXPECT_TRUE(log.contains("QX :ok " + six + r + r)) << "each maximal bad part is one U+FFFD";
  EXPECT_TRUE(log.containsSubstring("QXtavix_onAdComplete:{\"type\":\"rewardVideo" + r + "\",\"param\":\"101\""));
  // Bad bytes in the id itself leave no key: nothing runs.
  hostSends("onAdClose", "{\"param\":\"1\xff6\"}");
  // Stores an action under 16 first, so the next report would run it if the stray byte were simply
  // dropped from the id. runs stays at 1, the count left by the completion.
  a.RequestNativeInterstitialAd(counter());
  hostSends("onAdClose", "{\"param\":\"16\xff\"}");
  EXPECT_EQ(runs, 1);
}

TEST_F(CallbacksTest, RecordsThatDoNotReadStopAfterTheFirstLine) {
  AdsMgr& a = begin(Mode::Live);
  a.RequestNativeInterstitialAd(counter());
  // "16", "null" and the array are valid JSON but not objects; the other texts do not parse at
  // all. Both kinds are refused alike.
  const std::string bad[] = {"", "16", "[\"param\",\"16\"]", "{\"param\":\"16\"", "{param:16}", "null"};
  for (const auto& text : bad) {
    SCOPED_TRACE(text);
    for (const char* cb : {"onAdShow", "onAdClose", "onAdFailed", "onAdComplete"}) {
      log.clear();
      hostSends(cb, text);
      EXPECT_EQ(logLines(), std::vector<std::string>{std::string("info QXtavix_") + cb + ":" + text});
    }
  }
  EXPECT_EQ(runs, 0);
  // The unreadable close reports have not used up the stored action.
  EXPECT_TRUE(a.onAdCloseDic.at(16));
}

// Spaces around the number, one sign and leading zeros are accepted; anything else beside the
// digits is refused. The value must fit in 32 bits: 2147483647 reads, while 2147483648 is refused
// instead of wrapping round. Full-width digits do not count as digits.
TEST_F(CallbacksTest, PlacementKeyReading) {
  struct Case {
    std::string text;
    bool ok;
    int32_t key;
  } cases[] = {
      {"16", true, 16},         {" 16", true, 16},       {"16 ", true, 16},          {"\t16\n", true, 16},
      {"+16", true, 16},        {"-16", true, -16},      {"0016", true, 16},         {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"", false, 0},           {" ", false, 0},         {"+", false, 0},            {"16a", false, 0},
      {"1 6", false, 0},        {"+-16", false, 0},      {"--16", false, 0},         {"0x10", false, 0},
      {"16.0", false, 0},       {"1e2", false, 0},       {"2147483648", false, 0},   {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},                {"１６", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    // Starts at a value that no case expects, so a successful parse has to write the key. After a
    // refusal the value is not checked.
    int32_t key = 12345;
    EXPECT_EQ(hostbridge::parsePlacementKey(c.text, key), c.ok);
    if (c.ok) {
      EXPECT_EQ(key, c.key);
    }
  }
}

TEST_F(CallbacksTest, RecordFieldsReadAsText) {
  hostbridge::CallBackJson r;
  ASSERT_TRUE(hostbridge::parseCallBackJson(R"({"type":"t","param":"16","msg":"m","extra":[1]})", r));
  EXPECT_EQ(r.type, "t");
  EXPECT_EQ(r.param, "16");
  EXPECT_EQ(r.msg, "m");
  ASSERT_TRUE(hostbridge::parseCallBackJson(R"({"param":16})", r));
  EXPECT_EQ(r.param, "16");  // a host that sends a number is read the same way
  // Values that are neither text nor number read as empty. r is reused on purpose here: param
  // still holds "16" from the parse before, so "" shows that old contents do not linger.
  ASSERT_TRUE(hostbridge::parseCallBackJson(R"({"param":true,"type":null,"msg":{}})", r));
  EXPECT_EQ(r.param, "");
  EXPECT_EQ(r.type, "");
  EXPECT_FALSE(hostbridge::parseCallBackJson("[]", r));
  EXPECT_FALSE(hostbridge::parseCallBackJson("{", r));
}

TEST_F(CallbacksTest, ActionsMayRequestAgainInsideTheirCallback) {
  AdsMgr& a = begin(Mode::Live);
  int second = 0;
  a.RequestNativeInterstitialAd([&] {
    ++runs;
    // The new action goes into the very entry whose close is being handled. The bridge must not
    // empty that entry after the action returns, or this request would lose its action and second
    // would stay at 0.
    a.RequestNativeInterstitialAd([&] { ++second; });
  });
  hostSends("onAdClose", R"({"param":"16"})");
  EXPECT_EQ(runs, 1);
  // The close action the first one stored is kept for the next close.
  hostSends("onAdClose", R"({"param":"16"})");
  EXPECT_EQ(second, 1);
  // A show action that replaces itself while it runs is safe too.
  a.RequestNativeInterstitialAd2([&] { a.RequestNativeInterstitialAd2([&] { ++second; }, {}); }, {});
  hostSends("onAdShow", R"({"param":"17"})");
  hostSends("onAdShow", R"({"param":"17"})");
  EXPECT_EQ(second, 2);
}

TEST_F(CallbacksTest, AFailingActionStopsItsCallbackAndTheGameGoesOn) {
  AdsMgr& a = begin(Mode::Live);
  a.RequestRewardVideoAd([] {
    // This reference points at no object, so using it fails inside the action. The failure is
    // logged as MissingReference, and the rest of the chain, with trace 3 and the reopening, is
    // skipped.
    eng::Ref<eng::GameObject> gone;
    gone->setActive(false);  // a screen's reference that is gone
  });
  hostSends("onAdComplete", R"({"param":"101"})");
  EXPECT_TRUE(log.containsSubstring("MissingReference"));
  EXPECT_FALSE(log.contains("===>>>3"));
  EXPECT_FALSE(a.isRequestAble);  // the chain stopped before reopening; the cool-down will
  seconds(10.1f);
  EXPECT_TRUE(a.isRequestAble);
}

// ------------------------------------------------------------------ reward lock

struct RewardLockTest : BridgeFixture {
  int grants = 0;
  // Goes through AdsMgr::ins at the time of the call, so it reaches the current bridge even after
  // a test has built a new engine.
  void ask() {
    AdsMgr::ins->RequestRewardVideoAd([this] { ++grants; });
  }
  // Counts the requests that reached the host since begin() cleared its calls. An ignored request
  // leaves this number unchanged, which grants alone could not show.
  int requestsSent() const {
    int n = 0;
    for (auto& c : host->callMethods()) n += c == "showWaterFallRewardAd";
    return n;
  }
};

TEST_F(RewardLockTest, SecondRequestIgnoredUntilTheCoolDownEnds) {
  AdsMgr& a = begin(Mode::Live);
  ask();
  EXPECT_FALSE(a.isRequestAble);
  EXPECT_TRUE(a.isRunning);
  log.clear();
  ask();
  EXPECT_TRUE(log.lines().empty());  // ignored completely
  EXPECT_EQ(requestsSent(), 1);
  // The cool-down lasts 10 s: at 9.9 s a request is still ignored, and 0.15 s more takes the clock
  // past the end.
  seconds(9.9f);
  ask();
  EXPECT_EQ(requestsSent(), 1);
  seconds(0.15f);
  EXPECT_TRUE(a.isRequestAble);
  EXPECT_FALSE(a.isRunning);
  ask();
  EXPECT_EQ(requestsSent(), 2);
  EXPECT_EQ(grants, 0);
}

TEST_F(RewardLockTest, CompletionReopensAtOnceAndAnEarlierCoolDownReopensALaterRequestEarly) {
  AdsMgr& a = begin(Mode::Live);
  ask();  // t = 0: cool-down until t = 10
  seconds(3.f);
  hostSends("onAdComplete", R"({"param":"101"})");
  EXPECT_EQ(grants, 1);
  EXPECT_TRUE(a.isRequestAble);
  // The lock and the cool-down are separate: completion opens isRequestAble but lets the running
  // routine go on. That routine later reopens the lock for the second request after about 6 s
  // instead of 10.
  EXPECT_TRUE(a.isRunning);
  seconds(1.f);
  ask();  // t ~ 4: no new cool-down
  EXPECT_EQ(requestsSent(), 2);
  EXPECT_FALSE(a.isRequestAble);
  EXPECT_EQ(a.runningRoutines(), 1u);
  seconds(5.8f);  // t ~ 9.9
  EXPECT_FALSE(a.isRequestAble);
  seconds(0.2f);  // past the first request's 10 s
  EXPECT_TRUE(a.isRequestAble);
  EXPECT_FALSE(a.isRunning);
  EXPECT_EQ(a.runningRoutines(), 0u);
}

TEST_F(RewardLockTest, CoolDownStandsStillAtTimeScaleZero) {
  AdsMgr& a = begin(Mode::Live);
  ask();
  seconds(2.f);
  e().time().timeScale = 0.f;
  seconds(60.f);
  EXPECT_FALSE(a.isRequestAble);
  EXPECT_TRUE(a.isRunning);
  e().time().timeScale = 1.f;
  // The cool-down counts scaled time, so the 60 s at scale zero add nothing: 2 + 7.9 = 9.9 s is
  // still locked, and 0.2 s more opens it.
  seconds(7.9f);
  EXPECT_FALSE(a.isRequestAble);
  seconds(0.2f);
  EXPECT_TRUE(a.isRequestAble);
}

TEST_F(RewardLockTest, FailedVideoOnlyTheCoolDownReopens) {
  AdsMgr& a = begin(Mode::Live);
  ask();
  // Neither report grants coins or opens the lock, unlike a completion for the same placement.
  hostSends("onAdFailed", R"({"param":"101"})");
  hostSends("onAdClose", R"({"param":"101"})");
  EXPECT_FALSE(a.isRequestAble);
  EXPECT_EQ(grants, 0);
  seconds(10.1f);
  EXPECT_TRUE(a.isRequestAble);
}

TEST_F(RewardLockTest, LocalAnswersLeaveTheLockOpen) {
  struct Case {
    Mode mode;
    bool coolDownRuns;
    std::vector<std::string> lines;
  } cases[] = {
      {Mode::NotStarted, true, {"info QX+观看激励视频", "info QX+激励视频关闭"}},
      {Mode::Demo, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(modeName(c.mode));
    engine.reset();
    engine = std::make_unique<eng::Engine>();
    engine->setPrefs(prefs.get());
    settings = {};
    grants = 0;
    AdsMgr& a = begin(c.mode);
    ask();
    // The second request is granted at once as well, because an answer given locally leaves
    // isRequestAble true even while a cool-down runs.
    ask();
    EXPECT_EQ(grants, 2);
    EXPECT_TRUE(a.isRequestAble);
    EXPECT_EQ(a.isRunning, c.coolDownRuns);
    auto want = c.lines;
    // Two requests log their lines twice. The copy is taken from c.lines, since a vector must not
    // be given a range of itself to insert.
    if (!want.empty()) want.insert(want.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(logLines(), want);
  }
}

TEST_F(RewardLockTest, LaterRequestReplacesTheStoredChain) {
  AdsMgr& a = begin(Mode::Live);
  int first = 0;
  a.RequestRewardVideoAd([&] { ++first; });
  // Waits out the first cool-down; a request made earlier would be ignored and its action never
  // stored.
  seconds(10.1f);
  ask();
  hostSends("onAdComplete", R"({"param":"101"})");
  EXPECT_EQ(first, 0);
  EXPECT_EQ(grants, 1);
}

}  // namespace
}  // namespace bridge_test
