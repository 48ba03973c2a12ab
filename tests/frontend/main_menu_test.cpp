/*
 * Starts the real menu scene on a test engine and checks its effects: saved values, visible
 * panels, sounds, host calls and opened links. Most tests write the store first and then call
 * startMenu, since the scene reads its keys as it starts. They then act through click, which
 * reports whether the button took the tap, or through call, which runs a handler by name. Delayed
 * effects are looked at after stepping frames or seconds. Host calls and log lines pile up, so
 * tests clear them just before the step they measure. The test of a lone link button builds a
 * small canvas of its own instead of loading the menu.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "content/menu_data.h"
#include "engine/host/open_link.h"
#include "engine/prefs/pref_store.h"
#include "frontend/MainUtill.h"
#include "frontend/PanalController.h"
#include "tests/frontend/menu_fixture.h"

namespace menu_test {
namespace {

using Entries = std::vector<std::pair<std::string, int32_t>>;

TEST_F(MenuFixture, FirstStartCreatesTheDefaultsAndTurnsTheSoundOn) {
  startMenu();
  // The whole store is compared, so an extra default fails as surely as a missing one. The keys
  // stand in byte order, where capitals sort before small letters: ML and MS come before Mission.
  // Next is not among the defaults.
  const Entries fresh = {{"Control", 0}, {"ML", 0},  {"MS", 0},  {"Mission", 0}, {"PlayerCoins", 0},
                         {"Sound", 0},   {"V0L", 1}, {"V1L", 0}, {"V2L", 0},     {"V3L", 0},
                         {"V4L", 0},     {"V5L", 0}, {"V6L", 0}, {"V7L", 0},     {"VS", 0}};
  EXPECT_EQ(store().entries(), fresh);
  EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 1.f);
  EXPECT_EQ(log.count("Audio Sound On!"), 1);
  // Sound 0 means on. Tapping SoundOf is what mutes, so that button shows while the sound is on
  // and SoundOn is hidden.
  EXPECT_TRUE(obj("Setting/Window/SoundOf")->activeSelf());
  EXPECT_FALSE(obj("Setting/Window/SoundOn")->activeSelf());
  EXPECT_TRUE(active("mainmenu"));
  EXPECT_FALSE(active("VehicalSelection"));
  EXPECT_FALSE(active("Setting"));
  // The streamed front() is evaluated only when the expectation fails, that is, when the list has
  // at least one line, so an empty list is no problem.
  EXPECT_TRUE(log.texts(eng::LogLevel::Error).empty()) << log.texts(eng::LogLevel::Error).front();
  // Persisted at the end of the frame, without a flush (read by a second store,
  // which says it may not save while the game's own store holds the folder).
  EXPECT_EQ(eng::PrefStore(store().path()).entries(), fresh);
}

TEST_F(MenuFixture, SavedSoundIsAppliedAtStart) {
  struct Case {
    int sound;
    float volume;
    bool soundOnShown, soundOfShown;
    const char* line;
  } cases[] = {
      {0, 1.f, false, true, "Audio Sound On!"},
      {1, 0.f, true, false, "Audio Sound Off!"},
      {5, 0.25f, true, true, nullptr},  // out of range: nothing applied, the buttons as the scene made them
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.sound);
    log.clear();
    // 0.25 is a volume that neither saved setting produces, so it shows whether the start touched
    // it: Sound 0 moves it to 1, Sound 1 to 0, and Sound 5 leaves it at 0.25.
    eng::AudioListener::setVolume(0.25f);
    store().setInt("Sound", c.sound);
    startMenu();
    EXPECT_FLOAT_EQ(eng::AudioListener::volume(), c.volume);
    EXPECT_EQ(obj("Setting/Window/SoundOn")->activeSelf(), c.soundOnShown);
    EXPECT_EQ(obj("Setting/Window/SoundOf")->activeSelf(), c.soundOfShown);
    EXPECT_EQ(pref("Sound"), c.sound);
    // A null line stands for silence: neither the on nor the off message may appear.
    EXPECT_EQ(log.containsSubstring("Audio Sound"), c.line != nullptr);
    if (c.line) {
      EXPECT_EQ(log.count(c.line), 1);
    }
  }
}

TEST_F(MenuFixture, NextOpensTheGarageOnce) {
  store().setInt("Next", 1);
  startMenu();
  EXPECT_EQ(pref("Next"), 0);
  EXPECT_FALSE(active("mainmenu"));
  EXPECT_TRUE(active("VehicalSelection"));
  // The first start set Next back to 0, so this second load must stay on the main menu. loadScene
  // only asks for the load, unlike the loadSceneNow in startMenu, so frames have to run before the
  // result shows.
  e().loadScene(0);
  frames(2);
  EXPECT_TRUE(active("mainmenu"));
  EXPECT_FALSE(active("VehicalSelection"));
  // Any value but 1 leaves the main menu and the key alone.
  store().setInt("Next", 2);
  e().loadScene(0);
  frames(2);
  EXPECT_TRUE(active("mainmenu"));
  EXPECT_EQ(pref("Next"), 2);
}

TEST_F(MenuFixture, LaterStartsKeepSavedValuesButOwnTruckZero) {
  store().setInt("PlayerCoins", 4321);
  store().setInt("Mission", 7);
  // Of the values saved here, this is the one the start overrides: 0 comes back as 1, because the
  // first truck is owned from the beginning. V3L and even the out-of-range Control 9 come through
  // unchanged.
  store().setInt("V0L", 0);
  store().setInt("V3L", 1);
  store().setInt("Control", 9);
  startMenu();
  EXPECT_EQ(pref("PlayerCoins"), 4321);
  EXPECT_EQ(pref("Mission"), 7);
  EXPECT_EQ(pref("V0L"), 1);
  EXPECT_EQ(pref("V3L"), 1);
  EXPECT_EQ(pref("Control"), 9);
  EXPECT_FALSE(store().hasKey("Next"));
}

TEST_F(MenuFixture, BuySoundPlaysOnceForTwoBuysInOneFrame) {
  // Enough for both trucks. The checks of V1L and V2L prove that both buys went through, so
  // hearing one sound cannot be put down to a refused second buy.
  store().setInt("PlayerCoins", 1000000);
  startMenu();
  auto& source = comp<eng::AudioSource>("MenuCanvas");
  const int before = source.playCount();
  call("VehicalSelection", "OnClickRight");
  call("VehicalSelection", "OnclickBuy");
  call("VehicalSelection", "OnClickRight");
  call("VehicalSelection", "OnclickBuy");
  EXPECT_EQ(pref("V1L"), 1);
  EXPECT_EQ(pref("V2L"), 1);
  EXPECT_EQ(source.playCount(), before);  // not in the buying frame itself
  frames(1);
  EXPECT_EQ(source.playCount(), before + 1);
  EXPECT_EQ(source.lastPlayed(), "truck_bought");
  // Further frames must stay silent: the request for the sound is used up by its first play.
  frames(3);
  EXPECT_EQ(source.playCount(), before + 1);
}

TEST_F(MenuFixture, ButtonsPlayTheClickSound) {
  startMenu();
  auto& source = comp<eng::AudioSource>("MenuCanvas");
  const int before = source.playCount();
  ASSERT_TRUE(click("mainmenu/ShopBtn"));
  // No frame runs between the tap and this check: the click sound plays within the tap itself,
  // while the buy sound waits for the next frame.
  EXPECT_EQ(source.playCount(), before + 1);
  EXPECT_EQ(source.lastPlayed(), "button_click");
}

TEST_F(MenuFixture, SettingsAskForAnInterstitialOnlyThroughEnableObject) {
  startMenu();
  host().clearCalls();
  ASSERT_TRUE(click("mainmenu/SettingBtn"));  // bound to EnableObject(Setting)
  EXPECT_TRUE(active("Setting"));
  EXPECT_EQ(calls(), std::vector<std::string>{"showWaterFallInterstitialAd [16]"});
  ASSERT_TRUE(click("Setting/Window/CloseBtn"));  // DisableObject(Setting)
  EXPECT_FALSE(active("Setting"));
  host().clearCalls();
  // The same panel opened by its own handler makes no host call, so the advert belongs to the
  // EnableObject route and not to the panel being shown.
  call("MenuCanvas", "OnClickSetting");
  EXPECT_TRUE(active("Setting"));
  EXPECT_TRUE(calls().empty());

  // The name decides, exactly and case-sensitively.
  e().createObject("setting", obj("MenuCanvas"))->setActive(false);
  host().clearCalls();
  // Both objects are still switched on. Just the advert is withheld, since neither "setting" nor
  // "Exit" matches "Setting".
  call("MenuCanvas", "EnableObject", eng::Ref<eng::GameObject>(e().findAny("setting")));
  call("MenuCanvas", "EnableObject", eng::Ref<eng::GameObject>(obj("Exit")));
  EXPECT_TRUE(e().findAny("setting")->activeSelf());
  EXPECT_TRUE(active("Exit"));
  EXPECT_TRUE(calls().empty());
}

TEST_F(MenuFixture, ForwardTransitionKeepsThePanelUnderTheOverlayForATenthOfASecond) {
  startMenu();
  seconds(0.5f);  // the opening fade is over
  EXPECT_FALSE(obj("mainmenu/BlackScreen")->activeSelf());
  host().clearCalls();
  ASSERT_TRUE(click("mainmenu/PlayBtn"));
  EXPECT_EQ(calls(), std::vector<std::string>{"showWaterFallInterstitialAd [16]"});
  EXPECT_TRUE(active("mainmenu/BlackScreen"));
  EXPECT_TRUE(active("animatedLoading"));
  EXPECT_TRUE(active("VehicalSelection"));  // shown at once
  // The old panel is held for 0.1 s and a frame lasts 1/60 s. After 1 + 4 frames 0.083 s have
  // passed and it is still up; two more make 0.117 s and it is gone.
  frames(1);
  EXPECT_FLOAT_EQ(comp<eng::ui::Image>("mainmenu/BlackScreen").alpha(), 1.f);  // opaque from the first step
  frames(4);                                                                   // 5/60 s
  EXPECT_TRUE(active("mainmenu"));
  frames(2);  // 7/60 s
  EXPECT_FALSE(active("mainmenu"));
  // The garage fades in and drops its overlay after 0.25 s.
  EXPECT_TRUE(obj("VehicalSelection/BlackScreen")->activeSelf());
  // Added to the 7 frames already run, this makes about 0.317 s since the tap, past the 0.25 s
  // fade, whereas 0.117 s was still inside it.
  seconds(0.2f);
  EXPECT_FALSE(obj("VehicalSelection/BlackScreen")->activeSelf());
  EXPECT_FLOAT_EQ(comp<eng::ui::Image>("VehicalSelection/BlackScreen").alpha(), 0.f);
}

TEST_F(MenuFixture, ShowingAPanelControllerPanelRestartsTime) {
  startMenu();
  call("mainmenu", "OnClickNext");
  seconds(0.5f);
  // Time is frozen by hand after the first transition has ended. No frame runs after the Back
  // call, so both the panel switch and the return to scale 1 must happen inside it.
  e().time().timeScale = 0.f;
  call("VehicalSelection", "OnClickBack");
  EXPECT_TRUE(active("mainmenu"));
  EXPECT_FALSE(active("VehicalSelection"));
  EXPECT_FLOAT_EQ(e().time().timeScale, 1.f);
}

TEST_F(MenuFixture, ExitAsksThenEndsTheGame) {
  startMenu();
  ASSERT_TRUE(click("mainmenu/ExitBtn"));
  EXPECT_TRUE(active("Exit"));
  ASSERT_TRUE(click("Exit/Window/NoBtn"));
  EXPECT_FALSE(active("Exit"));
  // Quitting is a request noted on the engine, so the test can go on after it and tell No, which
  // just closes the question, from Yes.
  EXPECT_FALSE(e().quitRequested());
  ASSERT_TRUE(click("mainmenu/ExitBtn"));
  ASSERT_TRUE(click("Exit/Window/YesBtn"));
  EXPECT_TRUE(e().quitRequested());
}

TEST_F(MenuFixture, LinksAndPrivacyButtons) {
  const auto settings = content::loadMenuSettings();
  std::vector<std::string> opened;
  // The observer writes into the local vector by reference, so it is removed by its handle before
  // that vector goes out of scope.
  int h = eng::addOpenLinkObserver([&](const std::string& l) { opened.push_back(l); });
  startMenu();
  host().clearCalls();
  // The buttons and the panel's own handlers read separate settings: the two taps open
  // mainMenuLinks, the two calls panelLinks, in that order. The privacy button opens no link and
  // goes to the host instead.
  click("mainmenu/MoreGamesBtn");
  click("mainmenu/RateUsBtn");
  call("mainmenu", "OnClickMoreGames");
  call("mainmenu", "OnClickRatesUs");
  click("mainmenu/PrivacyBtn");
  eng::removeOpenLinkObserver(h);
  const std::vector<std::string> want = {settings.mainMenuLinks.moreGames, settings.mainMenuLinks.rateUs,
                                         settings.panelLinks.moreGames, settings.panelLinks.rateUs};
  EXPECT_EQ(opened, want);
  EXPECT_EQ(calls(), std::vector<std::string>{"showPrivacyDialog [0]"});
}

// A link button laid out with a link of another kind than the menu's own two
// settings is refused before any opener sees it.
TEST_F(MenuFixture, OnlyTheSchemesOfTheMenusOwnLinksAreOpened) {
  startMenu();
  std::vector<std::string> opened;
  int h = eng::addOpenLinkObserver([&](const std::string& l) { opened.push_back(l); });
  auto* o = e().createObject("Links", e().findPath("mainmenu"));
  o->addComponent<frontend::OpenLink>();
  const std::vector<std::string> links = {"file:///etc/passwd", "javascript:alert(1)", "smb://attacker/share",
                                          "https://apps.example.com/x", "appstore://details?id=x"};
  for (size_t i = 0; i < links.size(); ++i) {
    auto* b = eng::ui::makeButton(e().findPath("mainmenu"), "LinkBtn" + std::to_string(i), {100.f, 40.f});
    // The link travels as the handler's string argument, so one OpenLink object serves all five
    // buttons.
    b->onClick.add(eng::bindHandler(eng::Ref<eng::GameObject>(o), "openThisLink", links[i]));
  }
  frames(1);
  for (size_t i = 0; i < links.size(); ++i) ASSERT_TRUE(click("mainmenu/LinkBtn" + std::to_string(i)));
  eng::removeOpenLinkObserver(h);
  // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://apps.example.com/x", "appstore://details?id=x"}));
  int refused = 0;
  // rfind at position 0 is a starts-with test, and each match adds 1. Five links less the two
  // opened leave three refusals.
  for (const auto& t : log.texts(eng::LogLevel::Error)) refused += t.rfind("open link refused", 0) == 0;
  EXPECT_EQ(refused, 3);
}

TEST_F(MenuFixture, ShopOpensUnderTheLoadingOverlayWhichHidesItselfInRealTime) {
  const auto settings = content::loadMenuSettings();
  startMenu();
  call("mainmenu", "OnClickNext");
  // Going to the garage raises the same overlay. It has to be gone first, or seeing it after the
  // shop button would prove nothing.
  seconds(settings.animatedLoadingSeconds + 0.1f);
  EXPECT_FALSE(active("animatedLoading"));
  host().clearCalls();
  ASSERT_TRUE(click("VehicalSelection/ShopBtn"));  // ShowShopFromVehicle
  EXPECT_TRUE(active("animatedLoading"));
  EXPECT_TRUE(active("shopobj"));
  EXPECT_TRUE(calls().empty());
  frames(1);  // the patch is asked for when the shop starts, before its first frame
  // The shop's patch advert, without an interstitial over the coin offer.
  EXPECT_EQ(calls(), std::vector<std::string>{"showWaterFallPatchAd [10001]"});
  e().time().timeScale = 0.f;  // even a frozen game loses the overlay
  seconds(settings.animatedLoadingSeconds + 0.1f);
  EXPECT_FALSE(active("animatedLoading"));
  host().clearCalls();
  ASSERT_TRUE(click("shopobj/Window/CloseBtn"));  // OnExitShop
  EXPECT_TRUE(active("animatedLoading"));
  EXPECT_FALSE(active("shopobj"));
  // The patch leaves with the shop, not with the scene: one close, at once.
  frames(1);
  EXPECT_EQ(calls(), std::vector<std::string>{"closeWaterFallPatchAd [10001]"});
  frames(10);
  EXPECT_EQ(countCalls("closeWaterFallPatchAd [10001]"), 1);
  // Each showing asks once; leaving the scene with the shop open closes it once.
  seconds(settings.animatedLoadingSeconds + 0.1f);
  host().clearCalls();
  ASSERT_TRUE(click("VehicalSelection/ShopBtn"));
  frames(1);
  EXPECT_EQ(calls(), std::vector<std::string>{"showWaterFallPatchAd [10001]"});
  host().clearCalls();
  // The scene is left with the shop still open, so the close must come from the shop's end and not
  // from its button. Single lines are counted here, so other host calls made during the change do
  // not matter.
  e().loadScene(1);
  frames(1);
  EXPECT_EQ(countCalls("closeWaterFallPatchAd [10001]"), 1);
  EXPECT_EQ(countCalls("showWaterFallPatchAd [10001]"), 0);
}

TEST_F(MenuFixture, BrokenReferenceStopsTheHandlerWithAnErrorLine) {
  startMenu();
  // Cleared after the start, so that the handler is what meets the null. It stops there and the
  // error goes to the log; the call still returns, and the overlay switched on before that step
  // stays on.
  comp<frontend::MainUtill>("MenuCanvas").shopobj = nullptr;
  call("MenuCanvas", "ShowShopFromVehicle");
  EXPECT_TRUE(active("animatedLoading"));  // the step before the missing one ran
  EXPECT_TRUE(log.containsSubstring("MissingReference"));
}

}  // namespace
}  // namespace menu_test

namespace menu_test {
namespace {

TEST(OpenLinkBehaviourTest, ButtonHandsItsLinkToTheSystem) {
  testing_support::EngineFixture f;
  // The menu scene is not loaded in this test, so it names the allowed scheme itself before the
  // tap.
  eng::setOpenableLinkSchemes({"https"});
  std::vector<std::string> opened;
  int h = eng::addOpenLinkObserver([&](const std::string& l) { opened.push_back(l); });
  auto* canvas = eng::ui::makeCanvas(f.e());
  auto* o = f.e().createObject("Links", canvas->gameObject());
  o->addComponent<frontend::OpenLink>();
  auto* b = eng::ui::makeButton(canvas->gameObject(), "PolicyBtn", {100.f, 40.f});
  b->onClick.add(eng::bindHandler(eng::Ref<eng::GameObject>(o), "openThisLink",
                                  std::string("https://example.com/policy?x=1&y=2")));
  f.frames(1);
  b->click();
  eng::removeOpenLinkObserver(h);
  // The query must arrive unaltered, with its ? and & neither escaped nor cut off.
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/policy?x=1&y=2"});
}

}  // namespace
}  // namespace menu_test

namespace menu_test {
namespace {

// The loading overlay's bar is the menu's slider: its fill follows the value,
// from empty when the overlay shows to full as it hides, every time it shows.
TEST_F(MenuFixture, EverySliderDrivesItsFillAndTheLoadingBarFillsWhileTheOverlayIsUp) {
  const auto settings = content::loadMenuSettings();
  startMenu();
  for (auto* s : e().findObjectsOfType<eng::ui::Slider>()) EXPECT_TRUE(s->fillRect) << s->gameObject()->name();
  // The second round matters because the first leaves the fill above 0.9: the bar has to go back
  // to empty when the overlay shows again.
  for (int shown = 0; shown < 2; ++shown) {
    SCOPED_TRACE("showing " + std::to_string(shown));
    call("mainmenu", "OnClickNext");
    frames(1);
    auto& bar = comp<eng::ui::Slider>("animatedLoading/LoadingBar");
    auto& fill = comp<eng::ui::Image>("animatedLoading/LoadingBar/Fill");
    EXPECT_LT(fill.fillAmount(), 0.1f);
    seconds(settings.animatedLoadingSeconds * 0.5f);
    // Half the overlay's time gives about half a bar. The margin of 0.1 absorbs the frame already
    // run and the rounding to whole frames.
    EXPECT_NEAR(fill.fillAmount(), 0.5f, 0.1f);
    EXPECT_FLOAT_EQ(fill.fillAmount(), bar.normalizedValue());
    seconds(settings.animatedLoadingSeconds * 0.5f + 0.1f);
    EXPECT_FALSE(active("animatedLoading"));
    // The hidden overlay still exists, so its last fill can be read after it has gone from view.
    EXPECT_GT(fill.fillAmount(), 0.9f);
    call("VehicalSelection", "OnClickBack");
    // A full overlay time passes before the next round, so the bar is not measured on an overlay
    // left over from this one.
    seconds(settings.animatedLoadingSeconds + 0.1f);
  }
}

}  // namespace
}  // namespace menu_test
