#include "content/menu_scene.h"

#include <string>

#include "content/bridge_object.h"
#include "content/menu_data.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "frontend/AutoHide.h"
#include "frontend/LevelSelection.h"
#include "frontend/MainUtill.h"
#include "frontend/PanalController.h"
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
const ui::Color kDim = ui::rgba255(0, 0, 0, 160);
const ui::Color kBarBack = ui::rgba255(70, 70, 70);
const ui::Color kBarFill = ui::rgba255(240, 170, 30);
const ui::Color kGold = ui::rgba255(250, 210, 60);

struct Builder {
  eng::Engine& e;
  GameObject* utilObject = nullptr;  // MainUtill's object, for the click sound on every button

  GameObject* full(GameObject* parent, const std::string& name, ui::Color colour) {
    ui::Image* img = ui::makeImage(parent, name, {0.f, 0.f}, {}, colour);
    ui::stretch(img->gameObject()->getComponent<ui::RectElement>());
    return img->gameObject();
  }
  GameObject* group(GameObject* parent, const std::string& name) {
    GameObject* o = ui::makeElement(parent, name)->gameObject();
    ui::stretch(o->getComponent<ui::RectElement>());
    return o;
  }
  ui::Text* text(GameObject* parent, const std::string& name, const std::string& t, Vec2 pos, int size = 28,
                 Vec2 box = {360.f, 48.f}) {
    ui::Text* x = ui::makeText(parent, name, t, box, size, pos);
    x->raycastTarget = false;
    return x;
  }
  // A button calling `method` on `target` (with `arg`), with the click sound first.
  ui::Button* button(GameObject* parent, const std::string& name, const std::string& label, Vec2 pos, Vec2 size,
                     GameObject* target, const std::string& method, eng::HandlerArg arg = {}) {
    ui::Button* b = ui::makeButton(parent, name, size, label, "button", pos);
    if (utilObject) b->onClick.add(eng::bindHandler(Ref<GameObject>(utilObject), "OnBtnClickSound"));
    if (target) b->onClick.add(eng::bindHandler(Ref<GameObject>(target), method, std::move(arg)));
    return b;
  }
  // The panel's black overlay: last child, so it covers the panel; opaque until the panel's fade.
  GameObject* blackScreen(GameObject* panel) { return full(panel, "BlackScreen", ui::kBlack); }
};

}  // namespace

void buildMenuScene(eng::Engine& e) {
  // The tables first: a damaged file builds nothing at all.
  const GarageTable garage = loadGarageTable();
  const MenuSettings settings = loadMenuSettings();

  buildBridgeObject(e);

  Builder b{e};
  ui::Canvas* canvas = ui::makeCanvas(e, "MenuCanvas");
  GameObject* root = canvas->gameObject();

  // MainUtill sits on the canvas, which stays active whatever panel is up.
  auto* util = root->addComponent<frontend::MainUtill>();
  b.utilObject = root;
  auto* source = root->addComponent<eng::AudioSource>();
  source->clips = {eng::AudioClip{"button_click", 0.2f}, eng::AudioClip{"truck_bought", 1.2f}};
  util->ACC = eng::SceneArray<eng::AudioClip>(source->clips);
  util->AS = source;
  util->moreGamesLink = settings.mainMenuLinks.moreGames;
  util->rateUsLink = settings.mainMenuLinks.rateUs;

  // The overlays every panel refers to are made first and filled in below.
  GameObject* mainmenu = b.full(root, "mainmenu", kPanelColour);
  GameObject* garagePanel = b.full(root, "VehicalSelection", kPanelColour);
  GameObject* missions = b.full(root, "LevelSelection", kPanelColour);
  GameObject* settingPanel = b.full(root, "Setting", kDim);
  GameObject* exitPanel = b.full(root, "Exit", kDim);
  GameObject* shop = b.full(root, "shopobj", kDim);
  GameObject* loading = b.full(root, "loading", ui::kBlack);
  GameObject* animatedLoading = b.full(root, "animatedLoading", ui::rgba255(0, 0, 0, 200));

  util->VehicalSelection = garagePanel;
  util->mainmenu = mainmenu;
  util->shopobj = shop;
  util->Setting = settingPanel;
  util->Exit = exitPanel;
  util->animatedLoading = animatedLoading;

  // ---------------------------------------------------------------- main menu
  {
    auto* pc = mainmenu->addComponent<frontend::PanalController>();
    b.text(mainmenu, "Title", "MONSTER ARENA", {0.f, 220.f}, 64, {900.f, 100.f})->setColor(kGold);
    b.button(mainmenu, "PlayBtn", "PLAY", {0.f, 40.f}, {320.f, 96.f}, mainmenu, "OnClickNext");
    const float y = -140.f;
    b.button(mainmenu, "SettingBtn", "Settings", {-500.f, y}, {180.f, 64.f}, root, "EnableObject",
             Ref<GameObject>(settingPanel));
    b.button(mainmenu, "ShopBtn", "Coins", {-300.f, y}, {180.f, 64.f}, root, "OnClickShop");
    b.button(mainmenu, "MoreGamesBtn", "More Games", {-100.f, y}, {180.f, 64.f}, root, "OnClickMoreGames");
    b.button(mainmenu, "RateUsBtn", "Rate Us", {100.f, y}, {180.f, 64.f}, root, "OnClickRatesUs");
    b.button(mainmenu, "PrivacyBtn", "Privacy", {300.f, y}, {180.f, 64.f}, root, "ShowPri", 0);
    b.button(mainmenu, "ExitBtn", "Exit", {500.f, y}, {180.f, 64.f}, root, "OnClickExit");
    ui::Text* coins = b.text(mainmenu, "CoinCounter", "0", {520.f, 310.f}, 30, {200.f, 48.f});
    coins->setColor(kGold);
    coins->gameObject()->addComponent<frontend::youhave>()->cointext = coins;
    pc->Current = mainmenu;
    pc->Next = garagePanel;
    pc->BlackScreen = b.blackScreen(mainmenu);
    pc->animatedLoading = animatedLoading;
    pc->moreGamesLink = settings.panelLinks.moreGames;
    pc->rateUsLink = settings.panelLinks.rateUs;
  }

  // ---------------------------------------------------------------- garage
  {
    auto* vs = garagePanel->addComponent<frontend::VehicalSelection>();
    b.text(garagePanel, "Title", "GARAGE", {0.f, 310.f}, 48, {600.f, 70.f});
    GameObject* trucks = b.group(garagePanel, "Trucks");
    for (int i = 0; i < progress::kVehicleCount; ++i) {
      ui::Image* model =
          ui::makeImage(trucks, "Truck" + std::to_string(i), {520.f, 300.f}, "truck" + std::to_string(i), ui::kWhite,
                        {-220.f, 40.f});
      model->raycastTarget = false;
      model->gameObject()->setActive(i == 0);
      vs->Busues.push_back(Ref<GameObject>(model->gameObject()));
    }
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
      b.text(garagePanel, std::string(s.bar) + "Label", s.label, {260.f, s.y + 26.f}, 22, {300.f, 30.f});
      ui::Image* back = ui::makeImage(garagePanel, std::string(s.bar) + "Back", {360.f, 22.f}, {}, kBarBack,
                                      {310.f, s.y});
      back->raycastTarget = false;
      ui::Image* fill = ui::makeImage(garagePanel, s.bar, {360.f, 22.f}, {}, kBarFill, {310.f, s.y});
      fill->type = ui::ImageType::Filled;
      fill->fillMethod = ui::FillMethod::Horizontal;
      fill->setFillAmount(0.f);
      fill->raycastTarget = false;
      vs->*(s.image) = fill;
    }
    for (const GarageTruck& t : garage.trucks) {
      vs->SpeedArr.push_back(t.speed);
      vs->ACCArr.push_back(t.acceleration);
      vs->HandArr.push_back(t.handling);
      vs->PowerArr.push_back(t.power);
      vs->VehicalPrices.push_back(t.price);
    }
    b.text(garagePanel, "PriceLabel", "Price", {160.f, -130.f}, 24, {160.f, 40.f});
    vs->priceTxt = b.text(garagePanel, "priceTxt", std::to_string(garage.trucks[0].price), {320.f, -130.f}, 30,
                          {200.f, 40.f});
    ui::Text* coins = b.text(garagePanel, "userCoin", "0", {520.f, 310.f}, 30, {200.f, 48.f});
    coins->setColor(kGold);
    vs->userCoin = coins;

    ui::Image* lock = ui::makeImage(garagePanel, "Lock", {520.f, 300.f}, "lock", ui::rgba255(0, 0, 0, 150),
                                    {-220.f, 40.f});
    lock->gameObject()->setActive(false);
    vs->Lock = lock->gameObject();

    b.button(garagePanel, "LeftBtn", "<", {-540.f, 40.f}, {80.f, 120.f}, garagePanel, "OnClickLeft");
    b.button(garagePanel, "RightBtn", ">", {100.f, 40.f}, {80.f, 120.f}, garagePanel, "OnClickRight");
    b.button(garagePanel, "BackBtn", "Back", {-540.f, -290.f}, {160.f, 64.f}, garagePanel, "OnClickBack");
    b.button(garagePanel, "ShopBtn", "Coins", {380.f, 250.f}, {160.f, 56.f}, root, "ShowShopFromVehicle");
    // The buy button sits over the select button: a locked truck offers "Buy", never "Select".
    b.button(garagePanel, "NextBtn", "Select", {420.f, -260.f}, {260.f, 84.f}, garagePanel, "OnClickNext");
    ui::Button* buy =
        b.button(garagePanel, "UnlockBtn", "Buy", {420.f, -260.f}, {260.f, 84.f}, garagePanel, "OnclickBuy");
    buy->gameObject()->setActive(false);
    vs->UnlockBtn = buy->gameObject();

    GameObject* notice = b.full(garagePanel, "insufficent", kDim);
    ui::Image* box = ui::makeImage(notice, "Window", {560.f, 260.f}, {}, kWindowColour);
    b.text(box->gameObject(), "Message", "Not enough coins", {0.f, 50.f}, 34, {500.f, 60.f});
    b.button(box->gameObject(), "OkBtn", "OK", {0.f, -60.f}, {200.f, 64.f}, root, "DisableObject",
             Ref<GameObject>(notice));
    notice->setActive(false);
    vs->insufficent = notice;

    vs->Current = garagePanel;
    vs->Next = missions;
    vs->Back = mainmenu;
    vs->animatedLoading = animatedLoading;
    vs->BlackScreen = b.blackScreen(garagePanel);
    garagePanel->setActive(false);
  }

  // ---------------------------------------------------------------- mission list
  {
    auto* ls = missions->addComponent<frontend::LevelSelection>();
    b.text(missions, "Title", "MISSIONS", {0.f, 310.f}, 48, {600.f, 70.f});
    GameObject* pages[2] = {b.group(missions, "Panel1"), b.group(missions, "Panel2")};
    for (int i = 0; i < frontend::LevelSelection::kMissionButtons; ++i) {
      const int slot = i % 10;
      const Vec2 pos{-400.f + 200.f * float(slot % 5), 110.f - 180.f * float(slot / 5)};
      ui::Button* m = b.button(pages[i / 10], "Mission" + std::to_string(i), std::to_string(i + 1), pos,
                               {150.f, 150.f}, missions, "OnClickPlayMission", std::to_string(i));
      // Child 0 is the number, child 1 the lock icon.
      ui::Image* lockIcon = ui::makeImage(m->gameObject(), "LockIcon", {60.f, 60.f}, "lock", ui::rgba255(40, 40, 50),
                                          {45.f, -45.f});
      lockIcon->raycastTarget = false;
      ls->Buttons.push_back(Ref<GameObject>(m->gameObject()));
    }
    pages[1]->setActive(false);
    b.button(missions, "LeftBtn", "<", {-580.f, 20.f}, {80.f, 120.f}, missions, "OnClickLeft");
    b.button(missions, "RightBtn", ">", {580.f, 20.f}, {80.f, 120.f}, missions, "OnClickRight");
    b.button(missions, "BackBtn", "Back", {-540.f, -290.f}, {160.f, 64.f}, missions, "OnClickBack");
    ui::Text* coins = b.text(missions, "userCoin", "0", {520.f, 310.f}, 30, {200.f, 48.f});
    coins->setColor(kGold);
    ls->userCoin = coins;
    ls->Panel1 = pages[0];
    ls->Panel2 = pages[1];
    ls->Current = missions;
    ls->Back = garagePanel;
    ls->loading = loading;
    ls->animatedLoading = animatedLoading;
    ls->BlackScreen = b.blackScreen(missions);
    missions->setActive(false);
  }

  // ---------------------------------------------------------------- settings
  {
    auto* st = settingPanel->addComponent<frontend::setting>();
    GameObject* w = ui::makeImage(settingPanel, "Window", {760.f, 520.f}, {}, kWindowColour)->gameObject();
    b.text(w, "Title", "SETTINGS", {0.f, 210.f}, 40, {500.f, 60.f});
    b.text(w, "ControlsLabel", "Controls", {0.f, 130.f}, 26, {400.f, 40.f});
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
      ui::Button* btn = b.button(w, c.name, c.label, {c.x, 50.f}, {200.f, 90.f}, settingPanel, c.method);
      ui::Image* tick = ui::makeImage(btn->gameObject(), c.tickName, {40.f, 40.f}, "tick", ui::kWhite, {80.f, 35.f});
      tick->raycastTarget = false;
      tick->gameObject()->setActive(false);
      st->*(c.tick) = tick->gameObject();
    }
    b.text(w, "SoundLabel", "Sound", {0.f, -50.f}, 26, {400.f, 40.f});
    // One place, two buttons: the one shown offers the other state.
    ui::Button* on = b.button(w, "SoundOn", "Sound: off", {0.f, -120.f}, {260.f, 80.f}, settingPanel, "OnClickSoundon");
    ui::Button* off =
        b.button(w, "SoundOf", "Sound: on", {0.f, -120.f}, {260.f, 80.f}, settingPanel, "OnClickSoundof");
    st->SoundOn = on->gameObject();
    st->SoundOf = off->gameObject();
    b.button(w, "CloseBtn", "X", {340.f, 220.f}, {64.f, 64.f}, root, "DisableObject", Ref<GameObject>(settingPanel));
    settingPanel->setActive(false);
  }

  // ---------------------------------------------------------------- exit confirmation
  {
    GameObject* w = ui::makeImage(exitPanel, "Window", {600.f, 300.f}, {}, kWindowColour)->gameObject();
    b.text(w, "Message", "Quit the game?", {0.f, 60.f}, 36, {500.f, 60.f});
    b.button(w, "YesBtn", "Yes", {-130.f, -70.f}, {200.f, 70.f}, root, "OnClickYes");
    b.button(w, "NoBtn", "No", {130.f, -70.f}, {200.f, 70.f}, root, "DisableObject", Ref<GameObject>(exitPanel));
    exitPanel->setActive(false);
  }

  // ---------------------------------------------------------------- coin shop
  {
    auto* patch = shop->addComponent<hostbridge::PatchAd>();
    patch->IsShowInster = settings.shopPatchShowsInterstitial;
    GameObject* w = ui::makeImage(shop, "Window", {760.f, 480.f}, {}, kWindowColour)->gameObject();
    b.text(w, "Title", "FREE COINS", {0.f, 180.f}, 40, {500.f, 60.f});
    b.text(w, "Offer", "Watch a video: +" + std::to_string(frontend::kVideoCoins) + " coins", {0.f, 100.f}, 28,
           {640.f, 50.f});
    ui::Button* video = b.button(w, "VideoBtn", "Watch video", {0.f, 0.f}, {320.f, 96.f}, nullptr, {});
    video->gameObject()->addComponent<frontend::LookAdAddCoin>();
    b.text(w, "YouHaveLabel", "You have", {-90.f, -110.f}, 26, {200.f, 40.f});
    ui::Text* coins = b.text(w, "youhave", "0", {90.f, -110.f}, 30, {200.f, 40.f});
    coins->setColor(kGold);
    coins->gameObject()->addComponent<frontend::youhave>()->cointext = coins;
    GameObject* host = ui::makeElement(w, "VideoCoinHost", {400.f, 40.f}, {0.f, -170.f})->gameObject();
    auto* grant = host->addComponent<frontend::VideoCoinGrant>();
    ui::Text* earned = b.text(host, "CashEarn", "", {0.f, 0.f}, 24, {400.f, 40.f});
    grant->CashEarn = earned;
    b.button(w, "CloseBtn", "X", {340.f, 200.f}, {64.f, 64.f}, root, "OnExitShop");
    shop->setActive(false);
  }

  // ---------------------------------------------------------------- loading screens
  b.text(loading, "Message", "Loading...", {0.f, 0.f}, 40, {500.f, 60.f});
  loading->setActive(false);
  b.text(animatedLoading, "Message", "Loading...", {0.f, -60.f}, 32, {500.f, 50.f});
  ui::makeImage(animatedLoading, "Spinner", {96.f, 96.f}, "spinner", ui::kWhite, {0.f, 30.f});
  animatedLoading->addComponent<frontend::AutoHide>()->showSeconds = settings.animatedLoadingSeconds;
  animatedLoading->setActive(false);
}

}  // namespace content
