/*
 * Builds the menu scene in code: it reads three content tables, creates a canvas with its panels,
 * and links the components that run them. buildMenuScene is the way in. It loads the tables, adds
 * sky and camera, then has buildCanvas create the panels empty before the other build functions
 * fill them, because a panel needs pointers to panels filled later. Buttons are tied to their
 * handlers by a target object and a method name given as text. Tables that load whole are kept per
 * content folder and used again when a later read throws ContentError. The main menu is the one
 * panel not hidden while being filled.
 */
#include "content/menu_scene.h"

#include <filesystem>
#include <map>
#include <string>

#include "content/bridge_object.h"
#include "content/feedback_builder.h"
#include "content/menu_data.h"
#include "content/scene_builder.h"
#include "content/skin.h"
#include "content/arena_dressing.h"
#include "content/truck_model.h"
#include "engine/render/render.h"
#include "frontend/OwnedBadge.h"
#include "engine/audio/audio.h"
#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/host/open_link.h"
#include "engine/ui/ui.h"
#include "frontend/AutoHide.h"
#include "frontend/LevelSelection.h"
#include "frontend/MainUtill.h"
#include "frontend/MenuCues.h"
#include "frontend/PanalController.h"
#include "frontend/QualityChoice.h"
#include "frontend/VehicalSelection.h"
#include "frontend/coins.h"
#include "frontend/setting.h"
#include "hostbridge/PatchAd.h"
#include "progress/progress.h"

// The menu scene, laid out on a 1280 x 720 canvas. Layout and the reasons for it:
// docs/menu.md.
namespace content {

namespace {

using eng::GameObject;
using eng::Ref;
using eng::Vec2;
namespace ui = eng::ui;

const ui::Color kPanelColour = ui::rgba255(28, 32, 44);
const ui::Color kWindowColour = ui::rgba255(46, 52, 70);
// An alpha of 160 out of 255 is about 63 percent opaque, so what lies beneath an overlay stays
// visible around its window.
const ui::Color kDim = ui::rgba255(0, 0, 0, 160);
const ui::Color kBarBack = ui::rgba255(70, 70, 70);
const ui::Color kBarFill = ui::rgba255(240, 170, 30);
const ui::Color kGold = ui::rgba255(250, 210, 60);

// The canvas and its overlays, one per panel: made first, because the panels refer
// to one another, then filled in one by one.
struct MenuPanels {
  // These are plain pointers to scene objects, used to pass targets around while building; nothing
  // here deletes them.
  GameObject* root = nullptr;  // the canvas, with MainUtill on it
  GameObject* mainmenu = nullptr;
  GameObject* garage = nullptr;
  GameObject* missions = nullptr;
  GameObject* setting = nullptr;
  GameObject* exit = nullptr;
  GameObject* shop = nullptr;
  GameObject* loading = nullptr;
  GameObject* animatedLoading = nullptr;
};

// A coin balance in the top right corner of a full-screen panel, with its coin.
ui::Text* coinCorner(SceneBuilder& b, GameObject* panel, const std::string& name) {
  // The position is the centre of a 160 wide box, so on the 1280 wide canvas the text spans x 460
  // to 620, 20 short of the right edge.
  ui::Text* coins = SceneBuilder::pin(b.label(panel, name, "0", {540.f, 310.f}, 34, {160.f, 48.f}), SceneBuilder::kCorner);
  coins->setColor(kGold);
  coins->alignment = ui::TextAlign::Left;
  coins->shrinkToFit = true;  // a balance of any length stays whole, clear of the screen's edge
  // The coin is a child of the text, so it moves with it when pinned. Centred at -104 and 40 wide,
  // it ends at -84, 4 clear of the text box's left edge at -80; the left alignment keeps the
  // digits next to it.
  ui::makeImage(coins->gameObject(), "Coin", {40.f, 40.f}, skin::kCoin, ui::kWhite, {-104.f, 0.f})->raycastTarget =
      false;
  return coins;
}

// A heading is an ordinary label switched to the display font. The Text is returned so that
// callers can pin or recolour it.
ui::Text* title(SceneBuilder& b, GameObject* parent, const std::string& text, Vec2 pos, int size, Vec2 box) {
  ui::Text* t = b.label(parent, "Title", text, pos, size, box);
  t->font = skin::kDisplayFont;
  return t;
}

// A button coloured by what it does, with an icon left of its label when it has one.
ui::Button* styled(ui::Button* btn, ui::Color colour, const char* icon = nullptr) {
  // The colour goes on the button's own Image, which must exist because the result is used
  // unchecked.
  btn->gameObject()->getComponent<ui::Image>()->setColor(colour);
  if (icon) {
    Vec2 size = btn->gameObject()->getComponent<ui::RectElement>()->sizeDelta();
    float s = size.y * 0.5f;
    // The icon is a square half the button's height. On a 180 x 64 button s is 32, so the centre
    // lies at -90 + 28.8 = -61.2 and the icon covers -77.2 to -45.2.
    ui::Image* i = ui::makeImage(btn->gameObject(), "Icon", {s, s}, icon, ui::kWhite, {-size.x * 0.5f + s * 0.9f, 0.f});
    i->raycastTarget = false;
    // The label centres in what the icon leaves, a gap clear of it.
    if (auto* label = btn->gameObject()->getComponentInChildren<ui::Text>(true)) {
      auto* r = label->gameObject()->getComponent<ui::RectElement>();
      const float iconRight = s * 1.6f;  // the icon reaches 1.4 s in from the left edge
      // Moving the label by half of what it loses in width keeps its right edge in place. With s =
      // 32 iconRight is 51.2: the label shifts 25.6 to the right and narrows by 51.2, so only its
      // left edge moves.
      r->setAnchoredPosition(r->anchoredPosition() + Vec2(iconRight * 0.5f, 0.f));
      r->setSizeDelta(r->sizeDelta() - Vec2(iconRight, 0.f));
    }
  }
  // Returning the same button lets calls nest, as in pin(styled(b.button(...))).
  return btn;
}

// Browsing arrows: big glyphs on a face of the back colour.
ui::Button* arrow(ui::Button* btn) {
  // No icon is passed, so the label keeps its full box and the glyph stays centred.
  styled(btn, skin::kBack);
  btn->gameObject()->getComponentInChildren<ui::Text>(true)->fontSize = 64;
  return btn;
}

// Menu panels stand on the skin's backdrop; windows are rounded panels.
GameObject* backdrop(GameObject* panel) {
  panel->getComponent<ui::Image>()->sprite = skin::kBackdrop;
  return panel;
}
// Returns the window itself, not the dim panel behind it. What is built into it is placed relative
// to the window's centre.
GameObject* window(GameObject* parent, Vec2 size) {
  return ui::makeImage(parent, "Window", size, skin::kPanel, kWindowColour)->gameObject();
}

// Creates the canvas, the components on it and an empty object for each panel, then gives
// MainUtill the panels it works with. It has to run before the other build functions, which read
// the pointers returned here.
MenuPanels buildCanvas(SceneBuilder& b, const MenuSettings& settings) {
  MenuPanels p;
  ui::Canvas* canvas = ui::makeCanvas(b.engine(), "MenuCanvas");
  canvas->expandToScreen = true;  // backdrops to the screen's edges, corner controls in its corners
  p.root = canvas->gameObject();

  // MainUtill sits on the canvas, which stays active whatever panel is up.
  auto* util = p.root->addComponent<frontend::MainUtill>();
  // The click sound and the button sprite are set on the shared builder before any of the later
  // functions makes a button.
  b.setClickSound(p.root);
  b.setButtonSprite("button");
  auto* source = p.root->addComponent<eng::AudioSource>();
  source->clips = {eng::AudioClip{"button_click", 0.2f}, eng::AudioClip{"truck_bought", 1.2f}};
  // ACC is made from source->clips, so the clips must be assigned first. Their order is part of
  // the contract: index 0 is the click, index 1 the purchase sound.
  util->ACC = eng::SceneArray<eng::AudioClip>(source->clips);
  util->AS = source;
  util->moreGamesLink = settings.mainMenuLinks.moreGames;
  util->rateUsLink = settings.mainMenuLinks.rateUs;

  p.mainmenu = backdrop(b.full(p.root, "mainmenu", kPanelColour));
  p.garage = backdrop(b.full(p.root, "VehicalSelection", kPanelColour));
  p.missions = backdrop(b.full(p.root, "LevelSelection", kPanelColour));
  p.setting = b.full(p.root, "Setting", kDim);
  p.exit = b.full(p.root, "Exit", kDim);
  p.shop = b.full(p.root, "shopobj", kDim);
  p.loading = b.full(p.root, "loading", ui::kBlack);
  p.animatedLoading = b.full(p.root, "animatedLoading", ui::rgba255(0, 0, 0, 200));

  // MainUtill does not get the missions panel or the plain loading panel. Those are reached
  // through VehicalSelection's Next and LevelSelection's loading.
  util->VehicalSelection = p.garage;
  util->mainmenu = p.mainmenu;
  util->shopobj = p.shop;
  util->Setting = p.setting;
  util->Exit = p.exit;
  util->animatedLoading = p.animatedLoading;
  return p;
}

// A truck's own model drawn in a UI element, standing on its wheels on the
// garage's stand, seen from `heading` degrees round; the stand turns when `turning`.
GameObject* truckView(SceneBuilder& b, GameObject* parent, const std::string& name, const PlayerTruckRow& row, Vec2 pos,
                      Vec2 size, float heading, bool turning) {
  GameObject* view = ui::makeElement(parent, name, size, pos)->gameObject();
  auto* mv = view->addComponent<eng::render::ModelView>();
  mv->heading = 0.f;
  mv->pitch = 15.f;
  mv->distance = 10.5f;
  mv->target = {0.f, 1.1f, 0.f};
  // The truck hangs under this node while the stand is its sibling under the view, so turning the
  // node moves the truck and leaves the stand still.
  GameObject* turn = b.engine().createObject("Turntable", view);
  turn->setLocalRotation(eng::headingToQuat(heading));
  GameObject* stand = b.engine().createObject("Stand", view);
  auto* sr = stand->addComponent<eng::render::MeshRenderer>();
  sr->recipe = standRecipe();
  sr->material = standMaterial();
  // Without the component the truck keeps the heading set above. The main menu uses it that way,
  // while the garage's trucks turn.
  if (turning) turn->addComponent<eng::render::Turntable>()->degreesPerSecond = 24.f;
  // The truck stands on its wheels on the stand's top.
  TruckArt art = truckArt(row.look, row.build, row.name);
  GameObject* model = truckModel(b.engine(), turn, art);
  // Finds the lowest point of wheel 0 in the model's own space and lifts the model so that this
  // point lands on kStandTop. With a wheel centre at 0.5 and a radius of 0.8 the bottom is at
  // -0.3, so the model rises by 0.3 plus kStandTop. Trucks with different wheel sizes therefore
  // all touch the stand.
  float wheelBottom = restWheelPosition(row.build, 0).y - row.build.wheelRadius;
  model->setLocalPosition({0.f, -wheelBottom + kStandTop, 0.f});
  return view;
}

// Two components share the work here: PanalController on the panel takes PLAY, and MainUtill on
// the root takes the row of buttons below it. Which one a button reaches depends on the target
// object passed to it.
void buildMainMenu(SceneBuilder& b, const MenuPanels& p, const MenuSettings& settings, const TruckTables& trucks) {
  GameObject* panel = p.mainmenu;
  GameObject* root = p.root;
  auto* pc = panel->addComponent<frontend::PanalController>();
  SceneBuilder::pin(title(b, panel, "MONSTER ARENA", {0.f, 250.f}, 110, {1000.f, 130.f}), SceneBuilder::kUp)->setColor(kGold);
  // Two of the trucks face each other across PLAY: the first one owned and the biggest.
  GameObject* show = b.group(panel, "Showcase");
  // front() and back() need at least one truck row. The two views mirror each other, at x -390 and
  // 390 with headings 120 and -120.
  truckView(b, show, "TruckLeft", trucks.player.front(), {-390.f, 22.f}, {440.f, 330.f}, 120.f, false);
  truckView(b, show, "TruckRight", trucks.player.back(), {390.f, 22.f}, {440.f, 330.f}, -120.f, false);
  // The method is named by a string and looked up on the target object, so the compiler does not
  // catch a renamed handler; change both together.
  styled(b.button(panel, "PlayBtn", "PLAY", {0.f, 40.f}, {340.f, 110.f}, panel, "OnClickNext"), skin::kGo, skin::kPlay);
  // The six buttons of this row are 180 wide and stand 200 apart from -500 to 500, which leaves
  // gaps of 20. A seventh would need a new spacing.
  const float y = -215.f;
  const Vec2 size{180.f, 64.f};
  // EnableObject takes the panel to show as its argument, so one handler on the root can serve any
  // panel.
  styled(b.button(panel, "SettingBtn", "Settings", {-500.f, y}, size, root, "EnableObject", Ref<GameObject>(p.setting)),
         skin::kPlain, skin::kGear);
  styled(b.button(panel, "ShopBtn", "Coins", {-300.f, y}, size, root, "OnClickShop"), skin::kBuy, skin::kCoin);
  b.button(panel, "MoreGamesBtn", "More Games", {-100.f, y}, size, root, "OnClickMoreGames");
  b.button(panel, "RateUsBtn", "Rate Us", {100.f, y}, size, root, "OnClickRatesUs");
  b.button(panel, "PrivacyBtn", "Privacy", {300.f, y}, size, root, "ShowPri", 0);
  styled(b.button(panel, "ExitBtn", "Exit", {500.f, y}, size, root, "OnClickExit"), skin::kDanger);
  ui::Text* coins = coinCorner(b, panel, "CoinCounter");
  // The counter component sits on the very text it is given as cointext.
  coins->gameObject()->addComponent<frontend::youhave>()->cointext = coins;
  pc->Current = panel;
  pc->Next = p.garage;
  pc->BlackScreen = b.blackScreen(panel);
  pc->animatedLoading = p.animatedLoading;
  // This is the second of two link pairs. The More Games and Rate Us buttons above target the
  // root, where MainUtill holds the pair from mainMenuLinks.
  pc->moreGamesLink = settings.panelLinks.moreGames;
  pc->rateUsLink = settings.panelLinks.rateUs;
}

// The garage's four stat bars, each a filled image over its background.
void buildGarageStats(SceneBuilder& b, GameObject* panel, frontend::VehicalSelection* vs) {
  // One row per stat. The label is the text on screen, while bar is the base of the object names,
  // and the two differ for Handling, whose objects are HandLabel, HandBack and Hand. The pointer
  // to member says which field of VehicalSelection receives the bar.
  struct Stat {
    const char* label;
    const char* bar;
    float y;
    eng::Ref<ui::Image> frontend::VehicalSelection::*image;
  } stats[] = {{"Speed", "Speed", 150.f, &frontend::VehicalSelection::Speed},
               {"Acceleration", "Acceleration", 80.f, &frontend::VehicalSelection::Acceleration},
               {"Handling", "Hand", 10.f, &frontend::VehicalSelection::Hand},
               {"Power", "Power", -60.f, &frontend::VehicalSelection::Power}};
  for (auto& s : stats) {
    b.label(panel, std::string(s.bar) + "Label", s.label, {260.f, s.y + 26.f}, 22, {300.f, 30.f});
    ui::Image* back =
        ui::makeImage(panel, std::string(s.bar) + "Back", {360.f, 22.f}, {}, kBarBack, {310.f, s.y});
    back->raycastTarget = false;
    // The fill has the same size and position as its background, so a fill amount of 0.5 covers
    // the left or right half of those 360 units exactly; change both together.
    ui::Image* fill = ui::makeImage(panel, s.bar, {360.f, 22.f}, {}, kBarFill, {310.f, s.y});
    fill->type = ui::ImageType::Filled;
    fill->fillMethod = ui::FillMethod::Horizontal;
    // Bars start empty. The real values go into the arrays filled in buildGarage, not into the
    // images.
    fill->setFillAmount(0.f);
    fill->raycastTarget = false;
    // Stores the fill image in the field this row names, which lets one loop serve four separate
    // members.
    vs->*(s.image) = fill;
  }
}

// The "not enough coins" notice over the garage, closed by its OK button.
GameObject* buildInsufficientNotice(SceneBuilder& b, const MenuPanels& p) {
  // The notice is a child of the garage panel, so it cannot stay on screen once the garage is
  // hidden.
  GameObject* notice = b.full(p.garage, "insufficent", kDim);
  GameObject* box = window(notice, {560.f, 260.f});
  b.label(box, "Message", "Not enough coins", {0.f, 50.f}, 34, {500.f, 60.f});
  b.button(box, "OkBtn", "OK", {0.f, -60.f}, {200.f, 64.f}, p.root, "DisableObject",
           Ref<GameObject>(notice));
  notice->setActive(false);
  return notice;
}

// Fills the garage and hands VehicalSelection its views, stats, prices and neighbours. The truck
// number ties it together: entry i of Busues, of the stat arrays and of VehicalPrices must all
// describe the same truck.
void buildGarage(SceneBuilder& b, const MenuPanels& p, const GarageTable& garage, const TruckTables& trucks_) {
  GameObject* panel = p.garage;
  auto* vs = panel->addComponent<frontend::VehicalSelection>();
  SceneBuilder::pin(title(b, panel, "GARAGE", {0.f, 300.f}, 72, {600.f, 90.f}), SceneBuilder::kUp);
  // Each truck's own model turning on a stand, with its name under it.
  GameObject* trucks = b.group(panel, "Trucks");
  // The player table must have at least kVehicleCount rows, since it is indexed without a check.
  // Views are pushed in truck order because their place in Busues is the truck number.
  for (int i = 0; i < progress::kVehicleCount; ++i) {
    const auto& row = trucks_.player[size_t(i)];
    GameObject* view = truckView(b, trucks, "Truck" + std::to_string(i), row, {-230.f, 40.f}, {600.f, 420.f}, 150.f, true);
    // A dark plate on the stand's front, so a yellow name reads on the yellow rim.
    ui::makeImage(view, "NamePlate", {340.f, 70.f}, skin::kPanel, ui::rgba255(14, 16, 24, 225), {0.f, -205.f})
        ->raycastTarget = false;
    ui::Text* name = b.label(view, "Name", row.name, {0.f, -205.f}, 60, {320.f, 74.f});
    name->shrinkToFit = true;
    name->font = skin::kDisplayFont;
    name->setColor(kGold);
    // All the views share one position, so only truck 0 starts active; otherwise they would be
    // drawn on top of each other.
    view->setActive(i == 0);
    vs->Busues.push_back(Ref<GameObject>(view));
  }
  buildGarageStats(b, panel, vs);
  // Five parallel arrays are filled from one pass over the table, which keeps their indexes equal
  // to the truck numbers.
  for (const GarageTruck& t : garage.trucks) {
    vs->SpeedArr.push_back(t.speed);
    vs->ACCArr.push_back(t.acceleration);
    vs->HandArr.push_back(t.handling);
    vs->PowerArr.push_back(t.power);
    vs->VehicalPrices.push_back(t.price);
  }
  // The lock over a truck not yet owned; its price tag while locked, an "OWNED" badge otherwise.
  GameObject* lock = ui::makeElement(panel, "Lock", {600.f, 420.f}, {-230.f, 40.f})->gameObject();
  // The Lock element has the same position and size as the truck views, so an offset of (220, 140)
  // puts the icon in the view's upper right. Move the views and this element together.
  ui::makeImage(lock, "LockIcon", {110.f, 110.f}, skin::kLock, ui::rgba255(200, 200, 210), {220.f, 140.f})
      ->raycastTarget = false;
  lock->setActive(false);
  vs->Lock = lock;
  GameObject* tag = ui::makeElement(panel, "PriceTag", {300.f, 60.f}, {290.f, -130.f})->gameObject();
  b.label(tag, "PriceLabel", "Price", {-90.f, 0.f}, 26, {120.f, 40.f});
  ui::makeImage(tag, "Coin", {36.f, 36.f}, skin::kCoin, ui::kWhite, {-10.f, 0.f})->raycastTarget = false;
  // The first text is truck 0's price, to match the view that starts active. The amount is a child
  // of the panel and not of the tag, so hiding the tag alone would leave it on screen.
  vs->priceTxt =
      b.label(panel, "priceTxt", std::to_string(garage.trucks[0].price), {370.f, -130.f}, 34, {140.f, 44.f});
  vs->priceTxt->setColor(kGold);
  ui::Text* owned = b.label(panel, "Owned", "OWNED", {290.f, -130.f}, 40, {300.f, 54.f});
  owned->font = skin::kDisplayFont;
  owned->setColor(ui::rgba255(120, 220, 110));
  auto* badge = panel->addComponent<frontend::OwnedBadge>();
  badge->Lock = lock;
  // The tag and the amount are separate objects, which is why the badge needs both. The OWNED text
  // occupies the same spot, so the two must not show together.
  badge->price = tag;
  badge->priceLabel = vs->priceTxt->gameObject();
  badge->owned = owned->gameObject();
  vs->userCoin = coinCorner(b, panel, "userCoin");

  auto* ends = panel->addComponent<frontend::BrowseEnds>();
  // These arrows are not pinned to the screen's edges like those of the mission list. They flank
  // the truck: the midpoint of -540 and 80 is -230, the centre of the views.
  ends->left = arrow(b.button(panel, "LeftBtn", "<", {-540.f, 40.f}, {80.f, 120.f}, panel, "OnClickLeft"));
  ends->right = arrow(b.button(panel, "RightBtn", ">", {80.f, 40.f}, {80.f, 120.f}, panel, "OnClickRight"));
  // This must follow the loop that fills Busues, because the first and last entries are read here
  // and the list may not be empty.
  ends->first = vs->Busues[0];
  ends->last = vs->Busues[vs->Busues.size() - 1];
  SceneBuilder::pin(
      styled(b.button(panel, "BackBtn", "Back", {-540.f, -290.f}, {160.f, 64.f}, panel, "OnClickBack"), skin::kBack),
      SceneBuilder::kCorner);
  SceneBuilder::pin(styled(b.button(panel, "ShopBtn", "Coins", {340.f, 250.f}, {160.f, 56.f}, p.root,
                                    "ShowShopFromVehicle"),
                           skin::kBuy, skin::kCoin),
                    SceneBuilder::kCorner);
  // The buy button sits over the select button: a locked truck offers "Buy", never "Select".
  SceneBuilder::pin(
      styled(b.button(panel, "NextBtn", "Select", {420.f, -260.f}, {260.f, 84.f}, panel, "OnClickNext"), skin::kGo),
      SceneBuilder::kCorner);
  ui::Button* buy = SceneBuilder::pin(
      styled(b.button(panel, "UnlockBtn", "Buy", {420.f, -260.f}, {260.f, 84.f}, panel, "OnclickBuy"), skin::kBuy,
             skin::kCoin),
      SceneBuilder::kCorner);
  // Buy starts hidden, as does the lock, so the first state shown is that of an owned truck 0 with
  // Select uncovered.
  buy->gameObject()->setActive(false);
  vs->UnlockBtn = buy->gameObject();
  vs->insufficent = buildInsufficientNotice(b, p);

  // The panels form a chain: main menu, garage, missions. Next and Back here must agree with Next
  // in buildMainMenu and Back in buildMissionList.
  vs->Current = panel;
  vs->Next = p.missions;
  vs->Back = p.mainmenu;
  vs->animatedLoading = p.animatedLoading;
  vs->BlackScreen = b.blackScreen(panel);
  panel->setActive(false);
}

// Lays the missions out on two pages of ten and gives LevelSelection the buttons in mission order,
// together with the panels it leads to.
void buildMissionList(SceneBuilder& b, const MenuPanels& p) {
  GameObject* panel = p.missions;
  auto* ls = panel->addComponent<frontend::LevelSelection>();
  SceneBuilder::pin(title(b, panel, "MISSIONS", {0.f, 300.f}, 72, {600.f, 90.f}), SceneBuilder::kUp);
  GameObject* pages[2] = {b.group(panel, "Panel1"), b.group(panel, "Panel2")};
  // With ten buttons a page and two pages, kMissionButtons may not exceed 20, or pages[i / 10]
  // would read past the array.
  for (int i = 0; i < frontend::LevelSelection::kMissionButtons; ++i) {
    const int slot = i % 10;
    // Slots run left to right in two rows of five; slot / 5 is an integer division and gives the
    // row. Mission index 17 is slot 7 on the second page: column 2, row 1, so x = -400 + 400 = 0
    // and y = 110 - 180 = -70.
    const Vec2 pos{-400.f + 200.f * float(slot % 5), 110.f - 180.f * float(slot / 5)};
    // The label counts from 1, but the object name and the handler's argument count from 0: the
    // button showing 1 is Mission0 and passes "0". The argument is a string, unlike the int the
    // quality buttons pass.
    ui::Button* m = b.button(pages[i / 10], "Mission" + std::to_string(i), std::to_string(i + 1), pos,
                             {150.f, 150.f}, panel, "OnClickPlayMission", std::to_string(i));
    // Child 0 is the number, child 1 the lock icon (in the top corner, clear of the
    // number), then the tick a won mission shows.
    m->gameObject()->getComponentInChildren<ui::Text>(true)->fontSize = 64;
    ui::Image* lockIcon = ui::makeImage(m->gameObject(), "LockIcon", {40.f, 40.f}, skin::kLock,
                                        ui::rgba255(226, 226, 232), {50.f, 50.f});
    lockIcon->raycastTarget = false;
    // The tick and the lock share the top corner; both reach 70 of the button's 75 units from the
    // centre. The tick starts hidden so that the two do not overlap.
    ui::Image* won = ui::makeImage(m->gameObject(), "Won", {44.f, 44.f}, "tick", ui::kWhite, {48.f, 48.f});
    won->raycastTarget = false;
    won->gameObject()->setActive(false);
    // The ribbon is added after the number, lock and tick, so it does not shift their child
    // indexes. At y -58 and 34 high it spans -75 to -41, flush with the button's lower edge.
    if (i >= frontend::LevelSelection::kArenaMissions) {
      // Not built yet: a ribbon across the foot says so.
      ui::Image* soon = ui::makeImage(m->gameObject(), "Soon", {150.f, 34.f}, {}, ui::rgba255(20, 22, 30, 220),
                                      {0.f, -58.f});
      soon->raycastTarget = false;
      ui::Text* t = b.label(soon->gameObject(), "Text", "COMING SOON", {0.f, 0.f}, 22, {146.f, 30.f});
      t->font = skin::kDisplayFont;
      t->setColor(kGold);
    }
    // The list continues across both pages, so an index into Buttons is the mission index and not
    // the slot on a page.
    ls->Buttons.push_back(Ref<GameObject>(m->gameObject()));
  }
  // Which of the two pages shows: a dot each under the grid, the page's own lit.
  for (int page = 0; page < 2; ++page) {
    // Each page carries its own pair of dots, so showing a page also shows the right one lit and
    // nothing has to recolour them. The dots sit at x -16 and 16.
    for (int dot = 0; dot < 2; ++dot) {
      ui::Image* d = ui::makeImage(pages[page], "Page" + std::to_string(dot + 1), {18.f, 18.f}, "dot",
                                   dot == page ? kGold : ui::rgba255(110, 116, 134), {-16.f + 32.f * float(dot), -190.f});
      d->raycastTarget = false;
    }
    b.label(pages[page], "PageLabel", "Page " + std::to_string(page + 1) + " of 2", {0.f, -225.f}, 22,
            {240.f, 30.f})
        ->setColor(ui::rgba255(170, 176, 194));
  }
  pages[1]->setActive(false);
  auto* ends = panel->addComponent<frontend::BrowseEnds>();
  ends->left = arrow(SceneBuilder::pin(b.button(panel, "LeftBtn", "<", {-580.f, 20.f}, {80.f, 120.f}, panel, "OnClickLeft"),
                                       SceneBuilder::kAcross));
  ends->right = arrow(SceneBuilder::pin(b.button(panel, "RightBtn", ">", {580.f, 20.f}, {80.f, 120.f}, panel,
                                                 "OnClickRight"),
                                        SceneBuilder::kAcross));
  ends->first = pages[0];
  ends->last = pages[1];
  SceneBuilder::pin(
      styled(b.button(panel, "BackBtn", "Back", {-540.f, -290.f}, {160.f, 64.f}, panel, "OnClickBack"), skin::kBack),
      SceneBuilder::kCorner);
  ls->userCoin = coinCorner(b, panel, "userCoin");
  ls->Panel1 = pages[0];
  ls->Panel2 = pages[1];
  ls->Current = panel;
  ls->Back = p.garage;
  // Two different overlays are handed over: the plain loading screen, which nothing else receives,
  // and the animated one shared with the other panels.
  ls->loading = p.loading;
  ls->animatedLoading = p.animatedLoading;
  ls->BlackScreen = b.blackScreen(panel);
  panel->setActive(false);
}

// Builds the settings window. Control and sound buttons call the setting component on the panel;
// the quality buttons call QualityChoice on the window itself, so their target is w.
void buildSettings(SceneBuilder& b, const MenuPanels& p) {
  GameObject* panel = p.setting;
  auto* st = panel->addComponent<frontend::setting>();
  GameObject* w = window(panel, {820.f, 660.f});
  title(b, w, "SETTINGS", {0.f, 275.f}, 56, {500.f, 70.f});
  // One ChosenLook serves both groups of buttons. It collects the three control buttons first and
  // then the four quality buttons, so indexes 0 to 2 are controls and 3 to 6 are quality levels.
  auto* look = w->addComponent<frontend::ChosenLook>();
  look->chosen = skin::kGo;
  look->other = skin::kBack;
  b.label(w, "ControlsLabel", "Controls", {0.f, 200.f}, 26, {400.f, 40.f});
  struct Choice {
    const char* name;
    const char* label;
    const char* method;
    float x;
    const char* tickName;
    Ref<GameObject> frontend::setting::*tick;
  } choices[] = {{"UiBtn", "Buttons", "OnClickUiButton", -230.f, "UITick", &frontend::setting::UITick},
                 {"SteeringBtn", "Wheel", "OnClickSteeringButton", 0.f, "SteeringTick", &frontend::setting::SteeringTick},
                 {"TiltBtn", "Tilt", "OnClickTiltButton", 230.f, "TiltTick", &frontend::setting::TiltTick}};
  for (auto& c : choices) {
    ui::Button* btn = b.button(w, c.name, c.label, {c.x, 125.f}, {200.f, 90.f}, panel, c.method);
    ui::Image* tick = ui::makeImage(btn->gameObject(), c.tickName, {40.f, 40.f}, "tick", ui::kWhite, {80.f, 35.f});
    tick->raycastTarget = false;
    tick->gameObject()->setActive(false);
    // The ticks start hidden and are stored in setting's own fields through the pointer to member,
    // like the stat bars of the garage.
    st->*(c.tick) = tick->gameObject();
    look->Buttons.push_back(Ref<GameObject>(btn->gameObject()));
  }
  // Graphics: the saved quality the renderer sizes its shadows, crowd and particles by.
  b.label(w, "GraphicsLabel", "Graphics", {0.f, 45.f}, 26, {400.f, 40.f});
  auto* quality = w->addComponent<frontend::QualityChoice>();
  const char* levels[] = {"Auto", "Low", "Medium", "High"};
  for (int q = 0; q < 4; ++q) {
    // The loop index is passed to the handler and is also the button's place in QualityChoice's
    // list, so the order of levels has a meaning: 0 is Auto and 3 is High. The buttons stand at x
    // -270, -90, 90 and 270.
    ui::Button* btn = b.button(w, std::string("Quality") + levels[q], levels[q], {-270.f + 180.f * float(q), -25.f},
                               {160.f, 76.f}, w, "OnClickQuality", q);
    ui::Image* tick = ui::makeImage(btn->gameObject(), "Tick", {34.f, 34.f}, "tick", ui::kWhite, {66.f, 28.f});
    tick->raycastTarget = false;
    tick->gameObject()->setActive(false);
    // QualityChoice receives the buttons only, not the ticks, which remain reachable as children
    // named Tick.
    quality->Buttons.push_back(Ref<GameObject>(btn->gameObject()));
    look->Buttons.push_back(Ref<GameObject>(btn->gameObject()));
  }
  b.label(w, "SoundLabel", "Sound", {0.f, -115.f}, 26, {400.f, 40.f});
  // One place, two buttons: the one shown says the state, green when on, grey when off.
  ui::Button* on = styled(b.button(w, "SoundOn", "Sound: off", {0.f, -190.f}, {260.f, 80.f}, panel, "OnClickSoundon"),
                          skin::kBack);
  ui::Button* off = styled(b.button(w, "SoundOf", "Sound: on", {0.f, -190.f}, {260.f, 80.f}, panel, "OnClickSoundof"),
                           skin::kGo);
  st->SoundOn = on->gameObject();
  st->SoundOf = off->gameObject();
  // The button's centre lies 40 in from the window's right and top edges, which leaves a margin of
  // 8. A new window size needs a new position here; the shop's close button keeps the same margin.
  styled(b.button(w, "CloseBtn", "X", {370.f, 290.f}, {64.f, 64.f}, p.root, "DisableObject", Ref<GameObject>(panel)),
         skin::kBack);
  panel->setActive(false);
}

// No hides the panel through the general DisableObject, while Yes has a handler of its own on the
// root.
void buildExitConfirmation(SceneBuilder& b, const MenuPanels& p) {
  GameObject* w = window(p.exit, {600.f, 300.f});
  b.label(w, "Message", "Quit the game?", {0.f, 60.f}, 36, {500.f, 60.f});
  styled(b.button(w, "YesBtn", "Yes", {-130.f, -70.f}, {200.f, 70.f}, p.root, "OnClickYes"), skin::kDanger);
  styled(b.button(w, "NoBtn", "No", {130.f, -70.f}, {200.f, 70.f}, p.root, "DisableObject", Ref<GameObject>(p.exit)),
         skin::kBack);
  p.exit->setActive(false);
}

// Builds the free coins window: the offer, a running balance and a result line. The amount offered
// and the amount reported after a video both come from kVideoCoins, so the two texts cannot drift
// apart.
void buildCoinShop(SceneBuilder& b, const MenuPanels& p, const MenuSettings& settings) {
  GameObject* panel = p.shop;
  // The patch advert goes with the shop: requested each time it opens, closed
  // each time it closes (the panel itself is only hidden).
  auto* patch = panel->addComponent<hostbridge::PatchAdWhileShown>();
  patch->IsShowInster = settings.shopPatchShowsInterstitial;
  GameObject* w = window(panel, {760.f, 480.f});
  title(b, w, "FREE COINS", {0.f, 180.f}, 56, {500.f, 70.f});
  b.label(w, "Offer", "Watch a video: +" + std::to_string(frontend::kVideoCoins) + " coins", {0.f, 100.f}, 28,
          {640.f, 50.f});
  // No target or method is bound to this button, unlike the others here; it carries a
  // LookAdAddCoin component instead.
  ui::Button* video = b.button(w, "VideoBtn", "Watch video", {0.f, 0.f}, {320.f, 96.f}, nullptr, {});
  video->gameObject()->addComponent<frontend::LookAdAddCoin>();
  b.label(w, "YouHaveLabel", "You have", {-90.f, -110.f}, 26, {200.f, 40.f});
  ui::Text* coins = b.label(w, "youhave", "0", {90.f, -110.f}, 30, {200.f, 40.f});
  coins->setColor(kGold);
  coins->shrinkToFit = true;
  coins->gameObject()->addComponent<frontend::youhave>()->cointext = coins;
  // The host holds the result line and its two components, VideoCoinGrant and CaptionWhileText. It
  // stays active inside the shop while its caption is hidden.
  GameObject* host = ui::makeElement(w, "VideoCoinHost", {600.f, 40.f}, {0.f, -170.f})->gameObject();
  auto* grant = host->addComponent<frontend::VideoCoinGrant>();
  // After a video: "Added +1000, new balance" and the balance it left, one line.
  ui::Text* earned = b.label(host, "CashEarn", "", {230.f, 0.f}, 26, {280.f, 40.f});
  earned->alignment = ui::TextAlign::Left;
  earned->setColor(ui::rgba255(120, 220, 110));
  earned->shrinkToFit = true;
  grant->CashEarn = earned;
  ui::Text* caption = b.label(host, "EarnedLabel", "Added +" + std::to_string(frontend::kVideoCoins) + ", new balance",
                              {-70.f, 0.f}, 24, {300.f, 40.f});
  caption->alignment = ui::TextAlign::Right;
  caption->gameObject()->setActive(false);
  // The component goes on the host and not on the caption, which starts inactive. It is given the
  // text to go by and the caption to show.
  auto* cue = host->addComponent<frontend::CaptionWhileText>();
  cue->label = earned;
  cue->caption = caption->gameObject();
  // The shop closes through its own handler, not through DisableObject as the settings window
  // does.
  styled(b.button(w, "CloseBtn", "X", {340.f, 200.f}, {64.f, 64.f}, p.root, "OnExitShop"), skin::kBack);
  panel->setActive(false);
}

// Fills two separate overlays. Only the animated one gets an AutoHide with a set duration; the
// plain one has nothing here that takes it down again.
void buildLoadingScreens(SceneBuilder& b, const MenuPanels& p, const MenuSettings& settings) {
  b.label(p.loading, "Message", "Loading...", {0.f, 0.f}, 40, {500.f, 60.f});
  p.loading->setActive(false);
  b.label(p.animatedLoading, "Message", "Loading...", {0.f, -60.f}, 32, {500.f, 50.f});
  ui::makeImage(p.animatedLoading, "Spinner", {96.f, 96.f}, "spinner", ui::kWhite, {0.f, 30.f});
  // A bar under the message that fills while the overlay is up.
  ui::Image* back = ui::makeImage(p.animatedLoading, "LoadingBar", {360.f, 14.f}, {}, kBarBack, {0.f, -110.f});
  back->raycastTarget = false;
  auto* bar = back->gameObject()->addComponent<ui::Slider>();
  // The slider is used for display only, so it must not react to the player's touch.
  bar->interactable = false;
  ui::Image* fill = ui::makeImage(back->gameObject(), "Fill", {360.f, 14.f}, {}, kBarFill);
  // The fill is stretched over the bar's background, so it follows that size instead of the one
  // given at creation.
  ui::stretch(fill->gameObject()->getComponent<ui::RectElement>());
  fill->type = ui::ImageType::Filled;
  fill->raycastTarget = false;
  bar->setFillRect(fill);
  // AutoHide gets the duration from menu.json and the bar that shows its progress, so both depend
  // on one setting.
  auto* hide = p.animatedLoading->addComponent<frontend::AutoHide>();
  hide->showSeconds = settings.animatedLoadingSeconds;
  hide->progress = bar;
  p.animatedLoading->setActive(false);
}

}  // namespace

namespace {
// The last tables each content folder gave whole.
std::map<std::filesystem::path, MenuContent>& lastGoodMenuContent() {
  // A static local is created on first use and lives until the program ends, so the kept tables
  // outlast any single menu scene.
  static std::map<std::filesystem::path, MenuContent> kept;
  return kept;
}
}  // namespace

MenuContent loadMenuContent() {
  // The folder is read once, so the three files and the key they are kept under all belong to the
  // same place.
  const std::filesystem::path dir = contentDataDir();
  // The braces evaluate in order, and a ContentError from any of the three loads leaves before
  // anything is stored.
  MenuContent c{loadGarageTable(dir / "garage.json"), loadMenuSettings(dir / "menu.json"),
                loadTruckTables(dir / "trucks.json")};
  // This is reached only when all three tables loaded, so a kept entry is a matching set and never
  // a mix of old and new files.
  lastGoodMenuContent()[dir] = c;
  return c;
}

void buildMenuScene(eng::Engine& e) {
  // The tables first: nothing is built from half a table.
  MenuContent content;
  // Only ContentError leads to the kept tables; any other exception leaves the function.
  try {
    content = loadMenuContent();
  } catch (const ContentError& err) {
    // The lookup uses the current folder, so tables kept for another content folder are not used
    // in its place.
    auto kept = lastGoodMenuContent().find(contentDataDir());
    // With nothing kept, as on a first load that fails, the original error goes on to the caller
    // before any object has been created.
    if (kept == lastGoodMenuContent().end()) throw;
    eng::log::error(std::string(err.what()) + "; the menu is built from the tables read before");
    content = kept->second;
  }
  // These refer to the local content and are valid only until this function returns.
  const GarageTable& garage = content.garage;
  const MenuSettings& settings = content.settings;
  const TruckTables& trucks = content.trucks;
  // The permitted schemes come from the same settings as the links given to the panels, so the two
  // agree even when the kept tables are in use.
  eng::setOpenableLinkSchemes(settings.linkSchemes());

  buildBridgeObject(e);
  addSunAndSky(e);  // the garage's stand is lit like the arena
  // The sky behind the panels, seen from behind and above the world's middle.
  eng::GameObject* cam = e.createObject("Main Camera");
  cam->setPosition({0.f, 7.f, -14.f});
  // The rotation is built from a direction, not a target point. Added to the position it gives (0,
  // 1, 0), so the camera looks down at a spot just above the origin.
  cam->setRotation(eng::lookRotation(eng::Vec3(0.f, -6.f, 14.f)));
  cam->addComponent<eng::Camera>();

  SceneBuilder b(e);
  // One builder and one set of panels serve all the calls below. buildCanvas comes first, since
  // each of the others fills panels it created.
  const MenuPanels panels = buildCanvas(b, settings);
  buildMainMenu(b, panels, settings, trucks);
  buildGarage(b, panels, garage, trucks);
  buildMissionList(b, panels);
  buildSettings(b, panels);
  buildExitConfirmation(b, panels);
  buildCoinShop(b, panels, settings);
  buildLoadingScreens(b, panels, settings);
  buildMenuMusic(e);
}

}  // namespace content
