/*
 * Drives the UI controls by direct calls, without pointer input, and checks values, listener
 * calls, refusals and layout. Tests hang their elements below a canvas that the fixture makes,
 * whose 1280x720 size is the basis for the layout numbers. Controls answer click, press and
 * release with a result that says whether the action ran and, if refused, why. What a component
 * shows to the console is read through fieldsOf, which collects the fields it publishes as text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/ui.h"
#include "tests/support/fixtures.h"

using namespace eng;
using namespace eng::ui;
using testing_support::EngineFixture;

namespace {

struct UiTest : ::testing::Test, EngineFixture {
  Canvas* canvas = nullptr;
  UiTest() { canvas = makeCanvas(e()); }
  GameObject* root() { return canvas->gameObject(); }
};

// Lets the component publish itself into a field-listing Publisher and copies the pairs into a
// map. Values are printed text, so strings and enum names keep their quotes. Looking up a name
// that was not published yields an empty string, which makes the comparison fail rather than
// crash.
std::map<std::string, std::string> fieldsOf(Component* c) {
  Publisher p(Publisher::Mode::ListFields);
  c->publish(p);
  std::map<std::string, std::string> out;
  for (auto& [k, v] : p.fields()) out[k] = v;
  return out;
}

TEST_F(UiTest, SliderKeepsItsValueInsideTheRange) {
  struct Case {
    float min, max;
    bool whole;
    // Rounding and clamping both apply: 3.6 becomes 4, while 10.4 ends at 10. A range with equal
    // ends has a single value, so 9 becomes 2. With min 10 and max 0 the limits still hold, and 12
    // is cut to 10.
    float set, want;
  } cases[] = {
      {0, 1, false, 0.25f, 0.25f}, {0, 1, false, -3, 0},   {0, 1, false, 7, 1},
      {0, 10, true, 3.6f, 4},      {0, 10, true, 10.4f, 10}, {-5, 5, false, -5.5f, -5},
      {2, 2, false, 9, 2},         {10, 0, false, 12, 10},   {10, 0, false, -1, 0},  // reversed: right to left
  };
  for (auto& c : cases) {
    auto* s = makeElement(root(), "S")->gameObject()->addComponent<Slider>();
    // setValue works against the range and rounding in force at that moment, so both are set
    // first.
    s->setRange(c.min, c.max);
    s->setWholeNumbers(c.whole);
    s->setValue(c.set);
    EXPECT_EQ(s->value(), c.want) << c.min << ".." << c.max << " set " << c.set;
  }

  // Narrowing the range pulls the value in; widening it again does not push it back.
  auto* s = makeElement(root(), "Volume")->gameObject()->addComponent<Slider>();
  std::vector<float> changes;
  s->onValueChanged.add([&](float v) { changes.push_back(v); });
  s->setRange(0, 100);
  s->setValue(80);
  s->setMaxValue(50);
  EXPECT_EQ(s->value(), 50);
  s->setMinValue(20);
  EXPECT_EQ(s->value(), 50);
  s->setRange(60, 200);  // the new range lies above the value
  EXPECT_EQ(s->value(), 60);
  // The value stays at 60, now the bottom of 60..300, which is why the normalized value below is
  // 0.
  s->setMaxValue(300);
  EXPECT_EQ(s->value(), 60);
  s->setValue(60);  // no change, no listener call
  // Changes forced by the range are reported like those from setValue: 80 was set, 50 came from
  // the lower maximum, 60 from the new range. Calls that left the value alone added nothing.
  EXPECT_EQ(changes, (std::vector<float>{80, 50, 60}));
  EXPECT_NEAR(s->normalizedValue(), 0.f, 1e-6);
  auto f = fieldsOf(s);
  EXPECT_EQ(f["value"], "60");
  EXPECT_EQ(f["minValue"], "60");
  EXPECT_EQ(f["maxValue"], "300");
}

TEST_F(UiTest, ASliderDrivesItsFillAndShadesIt) {
  auto* s = makeElement(root(), "Bar")->gameObject()->addComponent<Slider>();
  auto* fill = makeImage(s->gameObject(), "Fill", {200, 20}, {}, Color(1, 1, 1, 0.5f));
  fill->type = ImageType::Filled;
  s->setRange(0, 200);
  s->setValue(150);
  EXPECT_EQ(fill->fillAmount(), 1.f) << "no fill taken yet";
  s->setFillRect(fill);  // takes the value at once
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.75f);
  // The steps build on each other, so their order matters. After 200 is set, a maximum of 400
  // gives 200 / 400 = 0.5, and a minimum of 100 then gives (200 - 100) / (400 - 100) = 1/3.
  struct Step {
    std::function<void()> change;
    float want;
  } steps[] = {
      {[&] { s->setValue(50); }, 0.25f},  {[&] { s->setValue(-10); }, 0.f},     // clamped to the bottom
      {[&] { s->setValue(200); }, 1.f},   {[&] { s->setMaxValue(400); }, 0.5f},  // same value, wider range
      {[&] { s->setMinValue(100); }, 1.f / 3.f}, {[&] { s->setNormalizedValue(1.f); }, 1.f},
  };
  for (auto& st : steps) {
    st.change();
    EXPECT_NEAR(fill->fillAmount(), st.want, 1e-6) << "value " << s->value();
  }

  const Color red(1, 0, 0, 1), green(0, 1, 0, 1);
  // Shading is applied at once, without waiting for the next value change; the slider is full at
  // this point.
  s->setFillShading(red, green);
  EXPECT_EQ(fill->color(), Color(0, 1, 0, 0.5f)) << "full is green, own alpha kept";
  s->setNormalizedValue(0.25f);
  // The normalized value is the blend weight: at 0.25 the colour is 0.75 of the low red and 0.25
  // of the full green. Alpha takes no part and stays the image's own 0.5.
  EXPECT_NEAR(fill->color().x, 0.75f, 1e-6);
  EXPECT_NEAR(fill->color().y, 0.25f, 1e-6);
  EXPECT_EQ(fill->alpha(), 0.5f);

  // A fill that is gone leaves the slider working.
  e().destroy(fill->gameObject());
  frames(1);
  // The range is still 100..400 from the steps above, so 120 is stored unclamped.
  s->setValue(120);
  EXPECT_EQ(s->value(), 120);
}

TEST_F(UiTest, ImageFillAndColourAreClamped) {
  struct Case {
    float set, want;
  } cases[] = {{0.3f, 0.3f}, {-0.5f, 0.f}, {1.5f, 1.f}, {1.f, 1.f}, {0.f, 0.f}};
  auto* img = makeImage(root(), "Speed", {200, 20}, "bar");
  img->type = ImageType::Filled;
  for (auto& c : cases) {
    img->setFillAmount(c.set);
    EXPECT_EQ(img->fillAmount(), c.want) << c.set;
  }
  // Each channel is clamped to 0..1 by itself, so 255 does not mean full scale here but simply
  // ends at 1.
  img->setColor({2.f, 0.5f, -1.f, 255.f});
  EXPECT_EQ(img->color(), Color(1.f, 0.5f, 0.f, 1.f));
  img->setAlpha(-3.f);
  EXPECT_EQ(img->alpha(), 0.f);
  auto f = fieldsOf(img);
  EXPECT_EQ(f["sprite"], "\"bar\"");
  EXPECT_EQ(f["fillAmount"], "0");
  EXPECT_EQ(f["type"], "\"filled\"");
}

TEST_F(UiTest, AButtonTakesATapOnlyWhenItCanBeUsed) {
  auto* panel = makeElement(root(), "Panel");
  // The group sits on the parent, so its lock has to reach the button from above.
  auto* group = panel->gameObject()->addComponent<Group>();
  auto* b = makeButton(panel->gameObject(), "Play", {160, 60}, "Play");
  int clicks = 0;
  b->onClick.add([&] { ++clicks; });
  frames(1);

  // The "hidden and disabled" case fixes the order of the checks: inactivity is reported before
  // the button's own switch.
  struct Case {
    const char* what;
    bool interactable, panelActive, groupInteractable;
    bool ran;
    const char* reason;
  } cases[] = {
      {"usable", true, true, true, true, ""},
      {"disabled", false, true, true, false, "not interactable"},
      {"hidden panel", true, false, true, false, "inactive"},
      {"hidden and disabled", false, false, true, false, "inactive"},
      {"group locked", true, true, false, false, "locked by a group"},
  };
  for (auto& c : cases) {
    // All three switches are set in each round, so no case inherits a state from the one before.
    b->interactable = c.interactable;
    panel->gameObject()->setActive(c.panelActive);
    group->interactable = c.groupInteractable;
    clicks = 0;
    InputResult r = b->click();
    EXPECT_EQ(r.ran, c.ran) << c.what;
    EXPECT_EQ(r.reason, c.reason) << c.what;
    EXPECT_EQ(clicks, c.ran ? 1 : 0) << c.what;
  }
  b->interactable = false;
  EXPECT_EQ(fieldsOf(b)["interactable"], "false");
}

struct Menu : Behaviour {
  std::vector<std::string> got;
  void OnClickPlayMission(const std::string& m) { got.push_back("mission " + m); }
  void OnBtnClickSound() { got.push_back("click"); }
  // Handlers are registered under text names. The bindings in the test below use the same strings,
  // so a renamed handler has to change in both places.
  void publish(Publisher& p) override {
    p.handler("OnClickPlayMission", this, &Menu::OnClickPlayMission);
    p.handler("OnBtnClickSound", this, &Menu::OnBtnClickSound);
  }
};

TEST_F(UiTest, ButtonListenersRunInOrderAndAFailingOneDoesNotStopTheRest) {
  auto* menu = e().createObject("MenuUtil")->addComponent<Menu>();
  auto* b = makeButton(root(), "Mission12", {80, 80});
  // The binding names the object and the handler, not the Menu component. The argument "12" is
  // fixed here and passed on when the button is clicked.
  b->onClick.add(bindHandler(Ref<GameObject>(menu->gameObject()), "OnClickPlayMission", std::string("12")));
  // Throws inside the click. The error must end up in the log and leave the listener after it to
  // run.
  b->onClick.add([] { Ref<GameObject>()->setActive(true); });  // an unset reference
  b->onClick.add(bindHandler(Ref<GameObject>(menu->gameObject()), "OnBtnClickSound"));
  frames(1);
  // The click counts as done even though one of its listeners failed.
  EXPECT_TRUE(b->click().ran);
  EXPECT_EQ(menu->got, (std::vector<std::string>{"mission 12", "click"}));
  EXPECT_TRUE(log.containsSubstring("MissingReference"));
}

TEST_F(UiTest, PressAreaReportsDownAndUpOnceAndReleasesWhenHidden) {
  auto* pedal = makeImage(root(), "Gas", {120, 120})->gameObject()->addComponent<PointerEvents>();
  std::vector<std::string> got;
  pedal->onDown.add([&] { got.push_back("down"); });
  pedal->onUp.add([&] { got.push_back("up"); });
  frames(1);
  EXPECT_TRUE(pedal->press().ran);
  // A second press while held is refused and calls no listener, so the list below gains no extra
  // "down".
  EXPECT_EQ(pedal->press().reason, "already pressed");
  EXPECT_TRUE(pedal->pressed());
  EXPECT_TRUE(pedal->release().ran);
  EXPECT_FALSE(pedal->release().ran);
  pedal->press();
  // Hiding an ancestor releases the held pedal and fires onUp. Without that, whatever onDown had
  // started would go on with no release to stop it.
  root()->setActive(false);  // the control layer goes away while the pedal is held
  EXPECT_FALSE(pedal->pressed());
  EXPECT_EQ(pedal->press().reason, "inactive");
  // The first pair comes from press and release, the second from the press ended by hiding. The
  // refused calls leave no trace.
  EXPECT_EQ(got, (std::vector<std::string>{"down", "up", "down", "up"}));
}

TEST_F(UiTest, ToggleFlipsOnTapAndDrivesItsCheckmark) {
  auto* t = makeImage(root(), "Sound", {60, 60})->gameObject()->addComponent<Toggle>();
  auto* tick = makeImage(t->gameObject(), "Tick", {40, 40})->gameObject();
  t->checkmark = tick;
  // Done before the listener is added, so the list holds taps only. The tick follows this call as
  // well, not just a tap.
  t->setIsOn(false);
  std::vector<bool> got;
  t->onValueChanged.add([&](bool on) { got.push_back(on); });
  frames(1);
  EXPECT_FALSE(tick->activeSelf());
  t->click();
  EXPECT_TRUE(t->isOn());
  EXPECT_TRUE(tick->activeSelf());
  t->interactable = false;
  EXPECT_EQ(t->click().reason, "not interactable");
  EXPECT_EQ(got, std::vector<bool>{true});
}

TEST_F(UiTest, RectanglesFollowAnchorsPivotAndParentSize) {
  // A map face with a centred pivot: its lower-left corner is half its size from the pivot.
  auto* face = makeElement(root(), "InnerMap", {100, 80});
  // The rectangle is measured from the pivot: 100x80 around its centre starts at (-0.5 * 100, -0.5
  // * 80) = (-50, -40).
  EXPECT_EQ(face->rect().min, Vec2(-50, -40));
  face->setPivot({0, 0});
  EXPECT_EQ(face->rect().min, Vec2(0, 0));
  EXPECT_EQ(face->anchoredPosition(), Vec2(0, 0));  // kept across the pivot change
  // Put back to the centre because the corner positions further down are counted from there.
  face->setPivot({0.5f, 0.5f});

  // A stretched child follows its parent's size and keeps its offsets.
  auto* bar = makeElement(face->gameObject(), "Bar", {-20, -10}, {3, 4});
  // With anchors on opposite corners the size given above becomes a difference to the parent's:
  // 100 - 20 = 80 by 80 - 10 = 70. Once the parent is 200x100 it is 180x90.
  bar->setAnchors({0, 0}, {1, 1});
  EXPECT_EQ(bar->size(), Vec2(80, 70));
  EXPECT_EQ(bar->anchoredPosition(), Vec2(3, 4));
  face->setSizeDelta({200, 100});
  EXPECT_EQ(bar->size(), Vec2(180, 90));
  EXPECT_EQ(bar->anchoredPosition(), Vec2(3, 4));

  // Anchored at the parent's top-right corner.
  auto* corner = makeElement(face->gameObject(), "Corner", {10, 10});
  corner->setAnchors({1, 1}, {1, 1});
  corner->setAnchoredPosition({-5, -5});
  // Measured from the parent's centred pivot: its top-right corner is at (100, 50), and 5 less on
  // each axis gives (95, 45).
  EXPECT_EQ(corner->gameObject()->localPosition(), Vec3(95, 45, 0));
  EXPECT_TRUE(corner->containsWorldPoint({95, 45}));
  // The 10x10 square covers x 90..100, so 85 misses it. World and local points agree here because
  // the parent lies at the canvas centre.
  EXPECT_FALSE(corner->containsWorldPoint({85, 45}));

  // The canvas itself is the reference resolution.
  EXPECT_EQ(root()->getComponent<RectElement>()->size(), Vec2(1280, 720));
}

TEST_F(UiTest, AbsoluteRotationIsWorldRotationAboutTheScreenNormal) {
  auto* map = makeElement(root(), "Radar", {200, 200});
  auto* arrow = makeElement(map->gameObject(), "Arrow", {20, 40});
  auto* blip = makeElement(map->gameObject(), "Marker", {8, 8}, {50, 0});
  // Children turn with the map: the blip at (50, 0) swings to (0, 50), and the arrow reads 90
  // without having been turned itself.
  map->setAbsoluteRotation(90.f);  // counter-clockwise: right turns to up
  Vec3 w = blip->gameObject()->position();
  EXPECT_NEAR(w.x, 0.f, 1e-4);
  EXPECT_NEAR(w.y, 50.f, 1e-4);
  EXPECT_NEAR(arrow->absoluteRotation(), 90.f, 1e-3);
  arrow->setAbsoluteRotation(0.f);  // upright whatever the parent does
  // An upright arrow may read just below 360 as well as 0; remainder makes both count as nearly
  // zero.
  EXPECT_NEAR(std::fabs(std::remainder(arrow->absoluteRotation(), 360.f)), 0.f, 1e-3);
  // To cancel the parent's 90 degrees the local angle is -90, reported as 270.
  EXPECT_NEAR(arrow->localRotation(), 270.f, 1e-3);
  arrow->setAbsoluteRotation(-90.f);
  EXPECT_NEAR(arrow->absoluteRotation(), 270.f, 1e-3);
  auto corners = arrow->worldCorners();  // 20 wide, 40 tall, turned clockwise: now 40 wide
  // Corners 0 and 2 are diagonal to each other, so their distance in x is the full width.
  EXPECT_NEAR(std::fabs(corners[2].x - corners[0].x), 40.f, 1e-3);
}

TEST_F(UiTest, CanvasMapsScreenPixelsToCanvasUnits) {
  struct Case {
    Vec2 screenSize, screen, canvas;
  } cases[] = {
      {{1280, 720}, {640, 360}, {0, 0}},
      {{1280, 720}, {0, 0}, {-640, 360}},
      {{2560, 1440}, {2560, 1440}, {640, -360}},
      {{1920, 720}, {960 + 640, 0}, {640, 360}},  // wider screen: same height, bars at the sides
  };
  for (auto& c : cases) {
    Vec2 got = canvas->screenToCanvas(c.screen, c.screenSize);
    EXPECT_NEAR(got.x, c.canvas.x, 1e-3);
    EXPECT_NEAR(got.y, c.canvas.y, 1e-3);
    // The way back uses the computed point, not the table's, so the two functions are also checked
    // as inverses of each other.
    Vec2 back = canvas->canvasToScreen(got, c.screenSize);
    EXPECT_NEAR(back.x, c.screen.x, 1e-3);
    EXPECT_NEAR(back.y, c.screen.y, 1e-3);
  }
}

TEST_F(UiTest, TextPublishesWhatTheConsoleInspects) {
  auto* t = makeText(root(), "userCoin", "250");
  t->alignment = TextAlign::Right;
  // Text and enum names come out in quotes, numbers without: alpha reads 1, not 1.0.
  auto f = fieldsOf(t);
  EXPECT_EQ(f["text"], "\"250\"");
  EXPECT_EQ(f["alignment"], "\"right\"");
  EXPECT_EQ(f["alpha"], "1");
}

}  // namespace
