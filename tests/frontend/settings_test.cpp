#include <gtest/gtest.h>

#include <string>

#include "engine/render/quality.h"
#include "engine/vehicle/truck_controller.h"
#include "frontend/setting.h"
#include "tests/frontend/menu_fixture.h"

namespace menu_test {
namespace {

struct SettingsTest : MenuFixture {
  bool shown(const std::string& name) { return obj("Setting/Window/" + name)->activeSelf(); }
  std::string ticks() {
    std::string s;
    for (const char* t : {"UiBtn/UITick", "SteeringBtn/SteeringTick", "TiltBtn/TiltTick"}) s += shown(t) ? "1" : "0";
    return s;
  }
};

TEST_F(SettingsTest, FreshInstallOpensOnButtonsAndSoundOn) {
  startMenu();
  log.clear();
  ASSERT_TRUE(click("mainmenu/SettingBtn"));
  frames(1);
  EXPECT_EQ(ticks(), "100");
  EXPECT_TRUE(shown("SoundOf"));
  EXPECT_FALSE(shown("SoundOn"));
  EXPECT_EQ(log.count("Audio Sound On!"), 1);
  EXPECT_EQ(pref("Control"), 0);
}

TEST_F(SettingsTest, ControlChoicesAreStoredAndShown) {
  struct Case {
    const char* button;
    int control;
    eng::TouchMode mode;
    const char* ticks;
  } cases[] = {{"TiltBtn", 2, eng::TouchMode::Tilt, "001"},
               {"SteeringBtn", 1, eng::TouchMode::SteeringWheel, "010"},
               {"UiBtn", 0, eng::TouchMode::Buttons, "100"}};
  startMenu();
  call("MenuCanvas", "OnClickSetting");
  frames(1);
  for (auto& c : cases) {
    SCOPED_TRACE(c.button);
    ASSERT_TRUE(click(std::string("Setting/Window/") + c.button));
    EXPECT_EQ(pref("Control"), c.control);
    EXPECT_EQ(eng::TruckController::touchMode(), c.mode);
    EXPECT_EQ(ticks(), c.ticks);
  }
}

TEST_F(SettingsTest, SoundOffMutesAtOnceAndTheNextStartIsMuted) {
  startMenu();
  call("MenuCanvas", "OnClickSetting");
  frames(1);
  log.clear();
  ASSERT_TRUE(click("Setting/Window/SoundOf"));
  EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 0.f);
  EXPECT_EQ(pref("Sound"), 1);
  EXPECT_TRUE(shown("SoundOn"));
  EXPECT_FALSE(shown("SoundOf"));
  EXPECT_TRUE(log.contains("Audio Sound Off!"));
  eng::AudioListener::setVolume(1.f);
  e().loadScene(0);
  frames(2);
  EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 0.f);
  EXPECT_TRUE(shown("SoundOn"));
  ASSERT_TRUE(click("mainmenu/SettingBtn"));
  ASSERT_TRUE(click("Setting/Window/SoundOn"));
  EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 1.f);
  EXPECT_EQ(pref("Sound"), 0);
}

// The saved control type reaches the trucks only once the panel has been shown in this run.
TEST_F(SettingsTest, SavedControlTypeAppliesWhenThePanelFirstShows) {
  struct Case {
    int control;
    eng::TouchMode before;  // the run's mode until the panel shows
    eng::TouchMode mode;    // after the panel showed
    const char* ticks;
  } cases[] = {{2, eng::TouchMode::Buttons, eng::TouchMode::Tilt, "001"},
               {1, eng::TouchMode::Tilt, eng::TouchMode::SteeringWheel, "010"},
               {7, eng::TouchMode::SteeringWheel, eng::TouchMode::SteeringWheel, "000"}};  // out of range: nothing
  for (auto& c : cases) {
    SCOPED_TRACE(c.control);
    eng::TruckController::setTouchMode(c.before);
    store().setInt("Control", c.control);
    startMenu();
    seconds(1.f);
    EXPECT_EQ(eng::TruckController::touchMode(), c.before);
    call("MenuCanvas", "OnClickSetting");
    frames(1);
    EXPECT_EQ(eng::TruckController::touchMode(), c.mode);
    EXPECT_EQ(ticks(), c.ticks);
    EXPECT_EQ(pref("Control"), c.control);
  }
}

TEST_F(SettingsTest, UnsetTickStopsTheChoiceBeforeItIsStored) {
  startMenu();
  call("MenuCanvas", "OnClickSetting");
  frames(1);
  comp<frontend::setting>("Setting").SteeringTick = nullptr;
  call("Setting", "OnClickTiltButton");
  EXPECT_EQ(pref("Control"), 0);
  EXPECT_EQ(ticks(), "000");  // the first tick went, the rest of the handler did not run
  EXPECT_TRUE(log.containsSubstring("MissingReference"));
}


// The graphics row writes the quality key the renderer reads (0 auto, 1 low,
// 2 medium, 3 high) and marks the chosen button with its tick and its colour, as
// the controls row marks the chosen mode; a damaged saved value shows as auto.
TEST_F(SettingsTest, TheGraphicsRowSavesTheQualityAndMarksTheChosenOne) {
  const char* names[] = {"QualityAuto", "QualityLow", "QualityMedium", "QualityHigh"};
  auto marks = [&] {
    std::string s;
    for (const char* n : names) s += shown(std::string(n) + "/Tick") ? "1" : "0";
    return s;
  };
  struct Case {
    int saved;
    const char* before;
    int tap;
    const char* after;
  } cases[] = {{0, "1000", 3, "0001"}, {2, "0010", 1, "0100"}, {7, "1000", 2, "0010"}, {-1, "1000", 0, "1000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    store().setInt(eng::kQualityKey, c.saved);
    startMenu();
    ASSERT_TRUE(click("mainmenu/SettingBtn"));
    frames(2);
    EXPECT_EQ(marks(), c.before);
    EXPECT_EQ(pref(eng::kQualityKey), c.saved) << "only a tap writes it";
    ASSERT_TRUE(click(std::string("Setting/Window/") + names[c.tap]));
    frames(1);
    EXPECT_EQ(pref(eng::kQualityKey), c.tap);
    EXPECT_EQ(marks(), c.after);
    for (int q = 0; q < 4; ++q) {
      const bool chosen = q == c.tap;
      EXPECT_EQ(comp<eng::ui::Image>(std::string("Setting/Window/") + names[q]).color() ==
                    comp<eng::ui::Image>("Setting/Window/" + std::string(names[c.tap])).color(),
                chosen)
          << names[q];
    }
  }
  // The controls row is marked the same way: the chosen mode's button stands out.
  ASSERT_TRUE(click("Setting/Window/TiltBtn"));
  frames(1);
  EXPECT_NE(comp<eng::ui::Image>("Setting/Window/TiltBtn").color(), comp<eng::ui::Image>("Setting/Window/UiBtn").color());
  EXPECT_EQ(comp<eng::ui::Image>("Setting/Window/TiltBtn").color(),
            comp<eng::ui::Image>("Setting/Window/QualityAuto").color());
}

}  // namespace
}  // namespace menu_test
