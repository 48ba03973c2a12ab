// The desktop host: what it answers, what it reports back and when, what it
// shows, and that a seed gives the same run every time.
#include "engine/host/desktop_host.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/engine.h"
#include "tests/support/fixtures.h"

namespace {

using eng::host::AdKind;
using eng::host::Arg;
using eng::host::DesktopHost;
using eng::host::DesktopHostConfig;

// Stands where the bridge stands: the object the host's reports are sent to.
struct Receiver : eng::Behaviour {
  std::vector<std::string> got;  // "frame callback record"
  // Empty unless a test sets it, and calling an empty std::function throws, so note() checks it
  // first.
  std::function<void(const std::string&, const std::string&)> react;
  // Stamps each report with the frame it arrived in, and stores it before react runs, so a
  // reaction that calls the host again finds the report that set it off already in the list.
  void note(const std::string& cb, const std::string& rec) {
    got.push_back(std::to_string(engine().frameCount()) + " " + cb + " " + rec);
    if (react) react(cb, rec);
  }
  void onAdReady(const std::string& r) { note("onAdReady", r); }
  void onAdShow(const std::string& r) { note("onAdShow", r); }
  void onAdClick(const std::string& r) { note("onAdClick", r); }
  void onAdClose(const std::string& r) { note("onAdClose", r); }
  void onAdFailed(const std::string& r) { note("onAdFailed", r); }
  void onAdComplete(const std::string& r) { note("onAdComplete", r); }
  void publish(eng::Publisher& p) override {
    p.handler("onAdReady", this, &Receiver::onAdReady);
    p.handler("onAdShow", this, &Receiver::onAdShow);
    p.handler("onAdClick", this, &Receiver::onAdClick);
    p.handler("onAdClose", this, &Receiver::onAdClose);
    p.handler("onAdFailed", this, &Receiver::onAdFailed);
    p.handler("onAdComplete", this, &Receiver::onAdComplete);
  }
};

// The host is a member of the derived struct, so at the end of a test it is destroyed before the
// engine held by the fixture base, unless the test has reset either one itself.
struct DesktopHostTest : ::testing::Test, testing_support::EngineFixture {
  std::unique_ptr<DesktopHost> host;
  // Belongs to the engine of the moment: once that engine is reset the pointer must not be used
  // until begin() has set it again.
  Receiver* rx = nullptr;

  // Needs a live engine, since it attaches the host to it and creates the receiver there. Called
  // again, it replaces the host of the run before, then makes the new one the channel.
  void begin(DesktopHostConfig cfg) {
    host = std::make_unique<DesktopHost>(cfg);
    eng::host::setChannel(host.get());
    host->attach(e());
    // Reports go to the object of this name; without one they are dropped with a log line, as
    // NoActivityAndAMissingReceiver checks.
    rx = e().createObject("SDKManager")->addComponent<Receiver>();
    frames(1);
  }
  // Goes through the free function and the channel set in begin(), not straight to the host, so
  // the routing is tested as well. An empty optional means the method gave no answer.
  std::optional<std::string> call(const std::string& m, std::vector<Arg> args) {
    return eng::host::callHost(m, args);
  }
  // The callbacks only, without frame numbers.
  std::vector<std::string> names() const {
    // Cuts out what stands between the first two spaces: in "12 onAdShow {...}" they are at 2 and
    // 11, so substr(3, 8) gives "onAdShow". Spaces further on, inside the record, do no harm.
    std::vector<std::string> out;
    for (auto& g : rx->got) {
      auto a = g.find(' ');
      auto b = g.find(' ', a + 1);
      out.push_back(g.substr(a + 1, b - a - 1));
    }
    return out;
  }
};

// Returned by value with the other fields at their defaults, so a test that depends on a failure
// share, a skip share or an interval sets it on its own copy before begin().
DesktopHostConfig autoAds(uint32_t seed = 1) {
  DesktopHostConfig c;
  c.autoAds = true;
  c.seed = seed;
  return c;
}

TEST_F(DesktopHostTest, AnswersTheChannelAndRecordsEveryCallInOrder) {
  DesktopHostConfig cfg;
  cfg.channel = "xiaomi";
  begin(cfg);
  EXPECT_EQ(call("getChannel", {}), std::optional<std::string>("xiaomi"));
  EXPECT_EQ(call("initWaterFallBannerAd", {std::string("Banner1"), std::string(), 1200, -1}), std::nullopt);
  EXPECT_EQ(call("showToast", {std::string("hi")}), std::nullopt);
  // A line is the method, a space and the arguments as a JSON array: strings quoted, even empty
  // ones, and numbers bare. Calls that return nothing are recorded like the one that answers.
  EXPECT_EQ(host->callLines(), (std::vector<std::string>{"getChannel []", "initWaterFallBannerAd [\"Banner1\",\"\",1200,-1]",
                                                         "showToast [\"hi\"]"}));
  EXPECT_EQ(host->state().toasts, std::vector<std::string>{"hi"});
  EXPECT_TRUE(eng::host::hostActivityExists());
  EXPECT_TRUE(eng::host::runningOnAndroid());
}

TEST_F(DesktopHostTest, ManualModeReportsNothingByItself) {
  begin({});
  call("showWaterFallInterstitialAd", {16});
  call("showWaterFallRewardAd", {101});
  call("showWaterFallBannerAd", {1200});
  call("onQuitGame", {});
  // Twenty seconds outlast both the interstitial (about 3) and the rewarded video (about 5) of
  // automatic mode, so a report that was merely late would show up here too.
  seconds(20.f);
  EXPECT_TRUE(rx->got.empty());
  EXPECT_TRUE(host->pending().empty());
  EXPECT_FALSE(e().quitRequested());
  EXPECT_TRUE(host->state().quitAsked);
  // A report the script asks for goes out like the host's own, between frames.
  host->report("onAdClose", 16);
  EXPECT_TRUE(rx->got.empty());
  frames(1);
  EXPECT_EQ(names(), std::vector<std::string>{"onAdClose"});
}

TEST_F(DesktopHostTest, InterstitialShowsThenClosesAfterAFewSeconds) {
  begin(autoAds());
  call("showWaterFallInterstitialAd", {16});
  EXPECT_TRUE(rx->got.empty());  // nothing inside the call itself
  // Read before the frame runs, so that f + 1 is the very frame in which both reports must arrive.
  const auto f = e().frameCount();
  frames(1);
  EXPECT_EQ(rx->got, (std::vector<std::string>{
                         std::to_string(f + 1) + " onAdReady {\"type\":\"interstitial\",\"param\":\"16\",\"msg\":\"ready\"}",
                         std::to_string(f + 1) + " onAdShow {\"type\":\"interstitial\",\"param\":\"16\",\"msg\":\"shown\"}",
                     }));
  EXPECT_TRUE(host->shown(AdKind::Interstitial, 16));
  // Host time is unscaled: a paused game does not hold the advert up.
  e().time().timeScale = 0.f;
  // 2.9 seconds and then 0.2 more bracket the closing time: still up just before 3 seconds, gone
  // just after, all with the time scale at 0.
  seconds(2.9f);
  EXPECT_TRUE(host->shown(AdKind::Interstitial, 16));
  seconds(0.2f);
  EXPECT_FALSE(host->shown(AdKind::Interstitial, 16));
  EXPECT_EQ(names(), (std::vector<std::string>{"onAdReady", "onAdShow", "onAdClose"}));
}

TEST_F(DesktopHostTest, RewardedVideoCompletesOrIsSkippedOrHasNoAdvert) {
  struct Case {
    std::string name;
    // Shares of 0 and 1 make the outcome certain, so these cases do not depend on the seed.
    double failShare, skipShare;
    std::vector<std::string> reports;
  } cases[] = {
      {"watched", 0, 0, {"onAdReady", "onAdShow", "onAdComplete", "onAdClose"}},
      {"skipped", 0, 1, {"onAdReady", "onAdShow", "onAdClose"}},
      {"no advert", 1, 0, {"onAdFailed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh engine, which needs the prefs handed to it again. The host of the
    // case before lives on until begin() replaces it, and rx is stale until then.
    engine.reset();
    engine = std::make_unique<eng::Engine>();
    engine->setPrefs(prefs.get());
    auto cfg = autoAds();
    cfg.failShare = c.failShare;
    cfg.skipShare = c.skipShare;
    begin(cfg);
    call("showWaterFallRewardAd", {101});
    // 4.9 and then 5.1 seconds bracket the end of the video. A skipped one is also still up at
    // 4.9; it differs only in sending no onAdComplete.
    seconds(4.9f);
    EXPECT_EQ(host->shown(AdKind::RewardVideo, 101), c.failShare == 0);
    seconds(0.2f);
    EXPECT_EQ(names(), c.reports);
    EXPECT_FALSE(host->anyShown(AdKind::RewardVideo));
  }
}

TEST_F(DesktopHostTest, PatchBannerAndFloatIconStayUntilClosed) {
  begin(autoAds());
  call("showWaterFallPatchAd", {10001});
  call("showWaterFallBannerAd", {1200});
  call("showWaterFallFloatIconAd", {1400});
  // Far longer than any full-screen advert here lasts, so a closing timer wrongly given to these
  // three kinds would have run out.
  seconds(60.f);
  EXPECT_TRUE(host->shown(AdKind::Patch, 10001));
  EXPECT_TRUE(host->shown(AdKind::Banner, 1200));
  EXPECT_TRUE(host->shown(AdKind::FloatIcon, 1400));
  call("closeWaterFallPatchAd", {10001});
  call("closeWaterFallBannerAd", {1200});
  call("closeWaterFallFloatIconAd", {1400});
  call("closeWaterFallPatchAd", {10001});  // closed already: nothing more
  frames(1);
  EXPECT_FALSE(host->anyShown(AdKind::Patch));
  EXPECT_FALSE(host->anyShown(AdKind::Banner));
  EXPECT_FALSE(host->anyShown(AdKind::FloatIcon));
  int closes = 0;
  // The comparison adds 1 or 0. Four close calls were made but only three reports are due, since
  // the second call for patch 10001 found nothing open.
  for (auto& n : names()) closes += n == "onAdClose";
  EXPECT_EQ(closes, 3);
}

TEST_F(DesktopHostTest, ASecondFullScreenAdvertWhileOneRunsFails) {
  begin(autoAds());
  call("showWaterFallRewardAd", {101});
  call("showWaterFallInterstitialAd", {16});
  frames(1);
  EXPECT_EQ(names(), (std::vector<std::string>{"onAdReady", "onAdShow", "onAdFailed"}));
  // Both requests are answered in the same frame; the id in the last record proves that the
  // interstitial was refused, not the video that came first.
  EXPECT_NE(rx->got.back().find("\"param\":\"16\""), std::string::npos);
}

// Every game interstitial is 16: a second request for 16 while it shows is
// refused as busy, and the refusal leaves the one showing as it is (no second
// onAdShow, no rewarded video on top, one close at its time).
TEST_F(DesktopHostTest, ABusyRefusalForTheSameIdLeavesTheOneShowing) {
  begin(autoAds());
  call("showWaterFallInterstitialAd", {16});
  frames(1);
  call("showWaterFallInterstitialAd", {16});
  frames(1);
  EXPECT_EQ(names(), (std::vector<std::string>{"onAdReady", "onAdShow", "onAdFailed"}));
  EXPECT_NE(rx->got.back().find("\"msg\":\"busy\""), std::string::npos);
  EXPECT_TRUE(host->shown(AdKind::Interstitial, 16)) << "the refusal did not erase it";
  EXPECT_TRUE(host->coversGame());
  // Two requests in one frame, of different kinds, are each refused on their own, which brings the
  // failures to three.
  call("showWaterFallInterstitialAd", {16});
  call("showWaterFallRewardAd", {101});
  frames(1);
  EXPECT_EQ(names(), (std::vector<std::string>{"onAdReady", "onAdShow", "onAdFailed", "onAdFailed", "onAdFailed"}));
  EXPECT_FALSE(host->shown(AdKind::RewardVideo, 101));
  // The advert has already been up for a few frames, so three more seconds carry it past its
  // closing time.
  seconds(3.f);
  // names() builds a new vector at each call, and std::count needs both iterators from the same
  // one, so the result is kept.
  const auto got = names();
  EXPECT_EQ(got.back(), "onAdClose");
  EXPECT_EQ(std::count(got.begin(), got.end(), "onAdClose"), 1);
  EXPECT_FALSE(host->shown(AdKind::Interstitial, 16));
  EXPECT_FALSE(host->coversGame());
  // Now a video opens.
  call("showWaterFallRewardAd", {101});
  frames(1);
  EXPECT_TRUE(host->shown(AdKind::RewardVideo, 101));
}

// Advert mediation paces interstitials: one shows, the next is refused at once
// until the interval since that one's show has passed; rewarded videos are
// never held back. The refusal runs the game's close action, as a failure does.
TEST_F(DesktopHostTest, InterstitialsArePacedAndRewardedVideosAreNot) {
  struct Step {
    double at;         // host seconds since the first request
    const char* what;  // "i" interstitial 16, "v" rewarded video 101
    const char* answer;  // the first report it gets
    const char* msg;
  };
  struct Case {
    double interval;
    std::vector<Step> steps;
  };
  // With an interval of 60, the shows at 0 and 60 are what counts: 59.5 is still refused, and 60
  // passes although requests were refused at 4, 20 and 59.5, so a refusal does not restart the
  // wait. 100 is only 40 after the show at 60, while 121 is 61 after it. The steps are also far
  // enough apart for the advert before to have closed; otherwise the answer would be "busy"
  // instead.
  const Case cases[] = {
      {60.0,
       {{0, "i", "onAdReady", "ready"},
        {4, "i", "onAdFailed", "frequency capped"},
        {10, "v", "onAdReady", "ready"},
        {20, "i", "onAdFailed", "frequency capped"},
        {59.5, "i", "onAdFailed", "frequency capped"},
        {60, "i", "onAdReady", "ready"},
        {64, "v", "onAdReady", "ready"},
        {100, "i", "onAdFailed", "frequency capped"},
        {121, "i", "onAdReady", "ready"}}},
      {0.0, {{0, "i", "onAdReady", "ready"}, {4, "i", "onAdReady", "ready"}, {8, "i", "onAdReady", "ready"}}},
  };
  for (const auto& c : cases) {
    engine.reset();
    engine = std::make_unique<eng::Engine>();
    engine->setPrefs(prefs.get());
    auto cfg = autoAds();
    cfg.interstitialInterval = c.interval;
    begin(cfg);
    int closes = 0;
    // Counts the two ways a request may end here, a close or a pacing refusal. A "busy" failure is
    // left out, so it would make the total at the end fall short.
    rx->react = [&](const std::string& cb, const std::string& rec) {
      if (cb == "onAdClose" || (cb == "onAdFailed" && rec.find("capped") != std::string::npos)) ++closes;
    };
    const double start = host->now();
    // Runs frames until the step is due. The 1e-6 absorbs rounding in the summed frame times,
    // which could otherwise push a step one frame late.
    for (const auto& s : c.steps) {
      while (host->now() - start + 1e-6 < s.at) frames(1);
      // The index of the first report to arrive after the request. The ASSERT below keeps
      // got[before] from reading past the end when nothing came.
      const size_t before = rx->got.size();
      call(*s.what == 'i' ? "showWaterFallInterstitialAd" : "showWaterFallRewardAd", {*s.what == 'i' ? 16 : 101});
      frames(1);
      ASSERT_GT(rx->got.size(), before) << c.interval << " s: nothing answered the request at " << s.at;
      const std::string& got = rx->got[before];
      EXPECT_NE(got.find(std::string(" ") + s.answer + " "), std::string::npos) << c.interval << " s, at " << s.at << ": " << got;
      EXPECT_NE(got.find(std::string("\"msg\":\"") + s.msg + "\""), std::string::npos) << got;
      if (std::string(s.answer) == "onAdFailed") {
        EXPECT_FALSE(host->coversGame()) << "a refusal shows nothing";
      }
    }
    // Gives the last advert time to close before the endings are counted. In the first case 4
    // refusals and 5 closes make up the 9 steps.
    seconds(6.f);
    EXPECT_EQ(closes, static_cast<int>(c.steps.size())) << "every request ends in a close or a refusal";
  }
}

TEST_F(DesktopHostTest, SlotsNeverInitialisedAreRefusedWhenTheChannelNeedsThem) {
  DesktopHostConfig cfg = autoAds();
  cfg.needsInit = true;
  begin(cfg);
  call("showWaterFallInterstitialAd", {16});
  frames(1);
  // Drops the frame number, up to the first space, so that the callback and its whole record can
  // be compared as one text.
  EXPECT_EQ(rx->got.back().substr(rx->got.back().find(' ') + 1),
            R"(onAdFailed {"type":"interstitial","param":"16","msg":"not initialised"})");
  call("initWaterFallInterstitialAd", {std::string("Insert1"), std::string(), 16, -1});
  // The earlier refusal does not stick: once its slot is initialised, the same id opens.
  call("showWaterFallInterstitialAd", {16});
  call("showWaterFallPatchAd", {10001});  // the patch slot is still not prepared
  frames(1);
  EXPECT_TRUE(host->shown(AdKind::Interstitial, 16));
  EXPECT_FALSE(host->shown(AdKind::Patch, 10001));
  // Reports keep the order of the calls, so the last one belongs to the patch advert.
  EXPECT_EQ(names().back(), "onAdFailed");
}

TEST_F(DesktopHostTest, TheQuitDialogAsksBeforeTheHostEndsTheGame) {
  DesktopHostConfig cfg = autoAds();
  cfg.askBeforeQuit = true;
  begin(cfg);
  call("onQuitGame", {});
  frames(1);
  EXPECT_TRUE(host->state().quitDialog);
  EXPECT_TRUE(host->coversGame()) << "the game waits for the answer";
  EXPECT_FALSE(e().quitRequested());
  // Answering no takes the dialog away and leaves the engine running, and the game may ask again
  // afterwards.
  host->answerQuit(false);
  frames(1);
  EXPECT_FALSE(host->state().quitDialog);
  EXPECT_FALSE(e().quitRequested());
  // No frame runs between asking and answering: the answer must count even when it comes straight
  // after the call.
  call("onQuitGame", {});
  host->answerQuit(true);
  EXPECT_FALSE(e().quitRequested()) << "the host ends the game at its next turn";
  frames(1);
  EXPECT_TRUE(e().quitRequested());
  EXPECT_TRUE(host->state().finished);
}

TEST_F(DesktopHostTest, ReportsQueuedWhileDeliveringWaitForTheNextFrame) {
  begin(autoAds());
  int asked = 0;
  rx->react = [&](const std::string& cb, const std::string&) {
    // asked goes up only on a close, because && stops at the first false. The limit of 1000 ends
    // the chain, so that a host which did loop inside one frame would fail the test and not hang
    // it.
    if (cb == "onAdClose" && asked++ < 1000) call("showWaterFallInterstitialAd", {16});
  };
  // Changed on the running host after begin(); the requests below must already follow the new
  // values.
  host->config().interstitialSeconds = 0.0;  // closes as soon as it shows
  host->config().interstitialInterval = 0.0;  // and shows every one
  call("showWaterFallInterstitialAd", {16});
  frames(1);
  // One show and its close per frame, never a loop inside one frame.
  EXPECT_EQ(names(), (std::vector<std::string>{"onAdReady", "onAdShow", "onAdClose"}));
  frames(1);
  // The request made from the close handler in the first frame is answered in the second: 3
  // reports and 3 more.
  EXPECT_EQ(names().size(), 6u);
}

TEST_F(DesktopHostTest, SameSeedSameRunAndAShareOfFailures) {
  // Builds a new engine and host for each run, so that nothing but the seed can make two runs
  // differ.
  auto runOnce = [&](uint32_t seed) {
    engine.reset();
    engine = std::make_unique<eng::Engine>();
    engine->setPrefs(prefs.get());
    auto cfg = autoAds(seed);
    cfg.failShare = 0.3;
    cfg.skipShare = 0.5;
    cfg.interstitialInterval = 0.0;  // only the share fails
    begin(cfg);
    // Even turns ask for a video, odd ones for an interstitial. Six seconds outlast either, so no
    // request is refused as busy and the failures counted below come from the share alone.
    for (int i = 0; i < 200; ++i) {
      call(i % 2 ? "showWaterFallInterstitialAd" : "showWaterFallRewardAd", {i % 2 ? 16 : 101});
      seconds(6.f);
    }
    // The lambda returns a copy, which is still good after the next run has replaced this host.
    return host->sent();
  };
  auto a = runOnce(7);
  auto b = runOnce(7);
  auto c = runOnce(8);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  int failed = 0;
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  for (auto& s : a) failed += s.rfind("onAdFailed", 0) == 0;
  // With independent draws the spread round 60 is about 6.5, the root of 200 * 0.3 * 0.7, so both
  // limits lie more than four spreads away.
  EXPECT_GT(failed, 30);   // about 60 of 200 at a share of 0.3
  EXPECT_LT(failed, 95);
}

TEST_F(DesktopHostTest, NoActivityAndAMissingReceiver) {
  DesktopHostConfig cfg = autoAds();
  cfg.activity = false;
  cfg.android = false;
  // Set up by hand, because begin() would create the "SDKManager" object that has to be absent
  // here.
  host = std::make_unique<DesktopHost>(cfg);
  eng::host::setChannel(host.get());
  host->attach(e());
  EXPECT_FALSE(eng::host::hostActivityExists());
  EXPECT_EQ(eng::host::findActivity(), nullptr);
  EXPECT_FALSE(eng::host::runningOnAndroid());
  host->report("onAdShow", 16);
  frames(1);
  EXPECT_TRUE(log.contains("host report onAdShow dropped: no object \"SDKManager\""));
}

TEST_F(DesktopHostTest, TheEngineMayOutliveTheHostAndTheOtherWayRound) {
  begin(autoAds());
  call("showWaterFallInterstitialAd", {16});
  // The host goes while its advert reports are still waiting. It must take itself off the channel,
  // and those reports must never arrive.
  host.reset();
  EXPECT_EQ(eng::host::channel(), nullptr);
  frames(5);  // its listener stays behind, doing nothing
  EXPECT_TRUE(rx->got.empty());
  begin(autoAds());
  // Now the engine goes first and takes the receiver with it, so from here on only the host may be
  // looked at.
  engine.reset();
  call("showWaterFallInterstitialAd", {16});  // no engine: host time stands at 0
  EXPECT_EQ(host->pending().size(), 3u);  // ready, show, and the close to come
}

}  // namespace
