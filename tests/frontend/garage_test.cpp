/*
 * Plays through the menu's truck garage: browsing, buying, leaving it forwards or back, and the
 * bars that show a truck's figures. GarageTest works on the whole menu scene, calling handlers by
 * name or clicking buttons, and compares what is on screen with the stored keys and the loaded
 * price table. BarsTest builds a bare garage by hand instead and counts frames, because the bars
 * move by a step per frame and not by time.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "content/menu_data.h"
#include "frontend/VehicalSelection.h"
#include "tests/frontend/menu_fixture.h"

namespace menu_test {
namespace {

// Expected prices come from the same table the content loader gives, so a change of prices in the
// data does not break these tests.
struct GarageTest : MenuFixture {
  content::GarageTable table = content::loadGarageTable();

  frontend::VehicalSelection& garage() { return comp<frontend::VehicalSelection>("VehicalSelection"); }
  void openGarage() {
    call("mainmenu", "OnClickNext");
    frames(1);
  }
  void go(int steps) {
    // Calls the handler directly and not through the button, so a dimmed arrow does not hold it
    // back.
    for (int i = 0; i < steps; ++i) call("VehicalSelection", "OnClickRight");
  }
  // Collects every truck whose own active flag is set, so a truck left on beside the right one
  // shows up as a second entry. The flag is read without regard to hidden parents.
  std::vector<int> shownTrucks() {
    std::vector<int> out;
    for (int i = 0; i < 8; ++i)
      if (obj("VehicalSelection/Trucks/Truck" + std::to_string(i))->activeSelf()) out.push_back(i);
    return out;
  }
  // The rule for a shown truck: exactly one model is on, the lock and the unlock button go
  // together, and the price label is that truck's even when it is owned.
  void expectShown(int truck, bool locked) {
    EXPECT_EQ(garage().busNumber(), truck);
    EXPECT_EQ(shownTrucks(), std::vector<int>{truck});
    EXPECT_EQ(obj("VehicalSelection/Lock")->activeSelf(), locked);
    EXPECT_EQ(obj("VehicalSelection/UnlockBtn")->activeSelf(), locked);
    EXPECT_EQ(text("VehicalSelection/priceTxt"), std::to_string(table.trucks[truck].price));
  }
};

TEST_F(GarageTest, BrowsingStopsAtBothEndsAndShowsOwnership) {
  struct Case {
    const char* name;
    // May be empty. It runs once the garage is already open, so a key it writes takes effect only
    // if ownership is read while browsing, not just when the garage opens.
    std::function<void(GarageTest&)> before;  // after the menu started
    std::vector<const char*> steps;
    int truck;
    bool locked;
  } cases[] = {
      {"left on 0 hides the lock", [](GarageTest& t) { t.obj("VehicalSelection/Lock")->setActive(true); },
       {"OnClickLeft"}, 0, false},
      {"right onto a locked truck", nullptr, {"OnClickRight"}, 1, true},
      {"right onto an owned truck", [](GarageTest& t) { t.store().setInt("V3L", 1); },
       {"OnClickRight", "OnClickRight", "OnClickRight"}, 3, false},
      {"right on 7 stays and shows its real ownership (locked)", nullptr,
       {"OnClickRight", "OnClickRight", "OnClickRight", "OnClickRight", "OnClickRight", "OnClickRight", "OnClickRight",
        "OnClickRight", "OnClickRight"},
       7, true},
      {"right on 7 stays and shows its real ownership (owned)", [](GarageTest& t) { t.store().setInt("V7L", 1); },
       {"OnClickRight", "OnClickRight", "OnClickRight", "OnClickRight", "OnClickRight", "OnClickRight", "OnClickRight",
        "OnClickRight"},
       7, false},
      {"back onto 0 shows it owned without reading V0L", [](GarageTest& t) { t.store().setInt("V0L", 0); },
       {"OnClickRight", "OnClickLeft"}, 0, false},
      {"left from 2 reads truck 1's key", [](GarageTest& t) { t.store().setInt("V1L", 1); },
       {"OnClickRight", "OnClickRight", "OnClickLeft"}, 1, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears ownership keys left by the case before, then starts the menu again so that browsing
    // begins at truck 0.
    store().deleteAll();
    startMenu();
    openGarage();
    if (c.before) c.before(*this);
    for (const char* s : c.steps) call("VehicalSelection", s);
    expectShown(c.truck, c.locked);
  }
}

// At either end the arrow that leads nowhere is dimmed and takes no tap; the
// mission list's arrows do the same at its two pages.
TEST_F(GarageTest, TheArrowThatLeadsNowhereIsDimmed) {
  startMenu();
  openGarage();
  auto canPress = [&](const char* path) { return comp<eng::ui::Button>(path).interactable; };
  EXPECT_FALSE(canPress("VehicalSelection/LeftBtn"));
  EXPECT_TRUE(canPress("VehicalSelection/RightBtn"));
  // Seven clicks lead from truck 0 to truck 7, the last one. A frame passes before the arrows are
  // looked at, and the left one must be usable from the first step on.
  for (int i = 0; i < 7; ++i) {
    ASSERT_TRUE(click("VehicalSelection/RightBtn")) << i;
    frames(1);
    EXPECT_TRUE(canPress("VehicalSelection/LeftBtn"));
  }
  EXPECT_EQ(garage().busNumber(), 7);
  EXPECT_FALSE(canPress("VehicalSelection/RightBtn"));
  // Here click itself must report that the button took no tap; the number below then shows that
  // the truck did not move on.
  EXPECT_FALSE(click("VehicalSelection/RightBtn"));
  EXPECT_EQ(garage().busNumber(), 7);

  call("VehicalSelection", "OnClickNext");
  frames(1);
  EXPECT_FALSE(canPress("LevelSelection/LeftBtn"));
  ASSERT_TRUE(click("LevelSelection/RightBtn"));
  frames(1);
  EXPECT_TRUE(canPress("LevelSelection/LeftBtn"));
  EXPECT_FALSE(canPress("LevelSelection/RightBtn"));
}

TEST_F(GarageTest, BuyingWithExactlyThePriceAndOneCoinShort) {
  const int price = table.trucks[2].price;
  // A price of 0 would make the second case start with -1 coins and prove nothing.
  ASSERT_GT(price, 0);
  struct Case {
    int coins;
    // The failing purchase has to come last: it leaves the notice open, and the lines after the
    // loop close it.
    bool bought;
  } cases[] = {{price, true}, {price - 1, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.coins);
    store().deleteAll();
    store().setInt("PlayerCoins", c.coins);
    startMenu();
    openGarage();
    go(2);
    auto& source = comp<eng::AudioSource>("MenuCanvas");
    // Sounds are counted from here, since opening the garage and browsing may already have played
    // some.
    const int sounds = source.playCount();
    log.clear();
    call("VehicalSelection", "OnclickBuy");
    EXPECT_TRUE(log.contains("2"));  // the truck index
    frames(1);
    // Paying exactly the price leaves 0; one coin short must leave the balance, the lock and the
    // ownership key as they were.
    EXPECT_EQ(pref("PlayerCoins"), c.bought ? 0 : c.coins);
    EXPECT_EQ(pref("V2L"), c.bought ? 1 : 0);
    EXPECT_EQ(active("VehicalSelection/insufficent"), !c.bought);
    EXPECT_EQ(obj("VehicalSelection/Lock")->activeSelf(), !c.bought);
    EXPECT_EQ(obj("VehicalSelection/UnlockBtn")->activeSelf(), !c.bought);
    EXPECT_EQ(text("VehicalSelection/userCoin"), std::to_string(c.bought ? 0 : c.coins));
    EXPECT_EQ(source.playCount(), sounds + (c.bought ? 1 : 0));
    if (c.bought) {
      EXPECT_EQ(source.lastPlayed(), "truck_bought");
    }
  }
  // The notice closes through its own button.
  ASSERT_TRUE(click("VehicalSelection/insufficent/Window/OkBtn"));
  EXPECT_FALSE(active("VehicalSelection/insufficent"));
}

TEST_F(GarageTest, ForwardStoresTheShownTruckEvenWhileLockedBackDoesNot) {
  startMenu();
  openGarage();
  go(5);
  // Makes sure that truck 5 really is locked, or the stored choice below would say nothing about
  // locked trucks.
  ASSERT_TRUE(obj("VehicalSelection/Lock")->activeSelf());
  call("VehicalSelection", "OnClickNext");
  EXPECT_EQ(pref("VS"), 5);
  EXPECT_FALSE(active("VehicalSelection"));
  EXPECT_TRUE(active("LevelSelection"));
  EXPECT_TRUE(obj("VehicalSelection/BlackScreen")->activeSelf());
  EXPECT_TRUE(active("animatedLoading"));
  call("LevelSelection", "OnClickBack");
  EXPECT_TRUE(active("VehicalSelection"));
  // Moves on to truck 4 so that leaving by Back has a different number it could wrongly store; VS
  // must stay 5.
  call("VehicalSelection", "OnClickLeft");
  call("VehicalSelection", "OnClickBack");
  EXPECT_EQ(pref("VS"), 5);
  EXPECT_TRUE(active("mainmenu"));
  // The truck shown is kept while the scene lives, and starts at 0 on the next load.
  call("mainmenu", "OnClickNext");
  EXPECT_EQ(garage().busNumber(), 4);
  e().loadScene(0);
  frames(1);
  EXPECT_EQ(comp<frontend::VehicalSelection>("VehicalSelection").busNumber(), 0);
}

TEST_F(GarageTest, CoinLabelIsSetAtStart) {
  // Written before startMenu, because the label takes its value at start.
  store().setInt("PlayerCoins", 777);
  startMenu();
  openGarage();
  EXPECT_EQ(text("VehicalSelection/userCoin"), "777");
}

// The bars on a small fixture of their own: four images and per-truck tables.
struct BarsTest : ::testing::Test, testing_support::EngineFixture {
  frontend::VehicalSelection* vs = nullptr;
  // Kept in the order Speed, Acceleration, Hand, Power, so that index 0 is the bar framesToRest
  // watches.
  std::vector<eng::ui::Image*> bars;
  // Each target is one truck's value and goes into all four tables. With shortAcceleration the
  // acceleration table stays empty, so reading it even for truck 0 is out of range.
  void build(std::vector<float> targets, float start, bool shortAcceleration = false) {
    auto* o = e().createObject("Garage");
    vs = o->addComponent<frontend::VehicalSelection>();
    for (const char* n : {"Speed", "Acceleration", "Hand", "Power"}) {
      auto* img = e().createObject(n, o)->addComponent<eng::ui::Image>();
      img->setFillAmount(start);
      bars.push_back(img);
    }
    vs->Speed = bars[0];
    vs->Acceleration = bars[1];
    vs->Hand = bars[2];
    vs->Power = bars[3];
    // The garage fills the coin label at start, so even this bare scene needs one.
    vs->userCoin = e().createObject("userCoin", o)->addComponent<eng::ui::Text>();
    vs->BlackScreen = e().createObject("BlackScreen", o);
    vs->BlackScreen->addComponent<eng::ui::Image>();
    for (float t : targets) {
      vs->SpeedArr.push_back(t);
      if (!shortAcceleration) vs->ACCArr.push_back(t);
      vs->HandArr.push_back(t);
      vs->PowerArr.push_back(t);
    }
  }
  // Frames until the first bar stops moving.
  int framesToRest() {
    // Counts the frames in which the bar changed; the first frame without a change ends the count
    // and is not part of it. The result is -1 if the bar is still moving after 200 frames.
    int moved = 0;
    for (int i = 0; i < 200; ++i) {
      float before = bars[0]->fillAmount();
      frames(1);
      if (bars[0]->fillAmount() == before) return moved;
      ++moved;
    }
    return -1;
  }
};

TEST_F(BarsTest, BarsStepPerFrameInThirtyTwoBitFloats) {
  struct Case {
    // A rising bar steps by 0.01 until it is no longer below its target, while a falling bar stops
    // once it is within 0.015 above. So 0.8 to 0.5 takes 29 steps and rests near 0.51, and 0.516
    // takes one step to 0.506.
    float start, target;
    int steps;
    float end;
  } cases[] = {
      // 0.2 + 30 * 0.01 lands a hair below 0.5 in floats, so a 31st step follows.
      {0.2f, 0.5f, 31, 0.509999812f},
      {0.8f, 0.5f, 29, 0.510000288f},
      {0.5f, 0.5f, 0, 0.5f},
      {0.515f, 0.5f, 0, 0.515f},  // within 0.015 above: rests
      {0.516f, 0.5f, 1, 0.506f},
      {0.f, 1.f, 101, 1.f},  // a hair short after 100, then held at full
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " -> " << c.target);
    // These pointers belong to the previous case's engine, which the next line destroys, and build
    // appends to the list. Without clearing, bars[0] would be a dead image.
    bars.clear();
    engine.reset();
    engine = std::make_unique<eng::Engine>();
    // The new engine knows nothing of the fixture's store until it is handed over, and that must
    // happen before build makes the garage.
    engine->setPrefs(prefs.get());
    build({c.target}, c.start);
    EXPECT_EQ(framesToRest(), c.steps);
    for (auto* b : bars) EXPECT_NEAR(b->fillAmount(), c.end, 1e-6f);
    // Of the rows above, only 0.2 to 0.5 meets this condition. Its 31 additions must give the very
    // same float, which would differ if the sum were carried in higher precision.
    if (c.target == 0.5f && c.start != 0.5f && c.start < 0.515f) {
      EXPECT_EQ(bars[0]->fillAmount(), c.end);  // exactly the float sum, not a rounded value
    }
  }
}

TEST_F(BarsTest, ShortTableStopsThatFramesBarsFromThere) {
  build({0.9f}, 0.1f, /*shortAcceleration=*/true);
  frames(3);
  // Speed comes before the short table and gets its three steps of 0.01, one in each frame, so the
  // failure in one frame does not stop the next from trying again. Hand and Power have values of
  // their own but come after Acceleration, so they stay at 0.1 too.
  EXPECT_NEAR(bars[0]->fillAmount(), 0.13f, 1e-6f);
  for (int i = 1; i < 4; ++i) EXPECT_FLOAT_EQ(bars[i]->fillAmount(), 0.1f) << i;
  EXPECT_TRUE(log.containsSubstring("IndexOutOfRange"));
}

}  // namespace
}  // namespace menu_test
