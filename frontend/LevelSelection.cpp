#include "frontend/LevelSelection.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/prefs/pref_store.h"
#include "engine/tween/tween.h"
#include "engine/ui/controls.h"
#include "frontend/PanalController.h"
#include "frontend/need.h"
#include "hostbridge/AdsMgr.h"
#include "progress/progress.h"

namespace frontend {

namespace {
constexpr float kPopSeconds = 0.2f;
const eng::Vec3 kShrunk{0.f, 0.f, 0.f};
const eng::Vec3 kFull{1.f, 1.f, 1.f};
}  // namespace

void LevelSelection::showCoins() {
  PlayerCoin = engine().prefs().getInt(progress::PlayerCoins);
  userCoin->text = std::to_string(PlayerCoin);
}

void LevelSelection::onEnable() {
  transition::show(*this, BlackScreen);
  showCoins();
  // A short pop of the whole list: the later tween of each button wins.
  for (auto& b : Buttons) eng::tween::scale(b, kShrunk, kPopSeconds);
  for (auto& b : Buttons) eng::tween::scale(b, kFull, kPopSeconds);
}

void LevelSelection::start() { startRoutine(StartLocks(), "StartLocks"); }

eng::Routine LevelSelection::StartLocks() {
  showCoins();
  missionUnlocked = engine().prefs().getInt(progress::Mission);
  co_await eng::seconds(0.1);
  if (missionUnlocked <= 18) {
    // From the top down; a damaged negative value locks everything and stops at the first button.
    for (int i = 19; i > std::max(missionUnlocked, -1); --i) need<eng::ui::Button>(Buttons[i]).interactable = false;
  }
  const long long last = std::min<long long>(missionUnlocked, static_cast<long long>(Buttons.size()) - 1);
  for (long long i = 0; i <= last; ++i) Buttons[i]->child(1)->setActive(false);
  markWon();
}

// Every mission before the one unlocked last has been won.
void LevelSelection::markWon() {
  const long long won = std::min<long long>(missionUnlocked, std::min<long long>(kArenaMissions, Buttons.size()));
  for (long long i = 0; i < won; ++i) {
    eng::GameObject* b = Buttons[i].get();
    if (auto* img = b->getComponent<eng::ui::Image>()) img->setColor(wonColour);
    if (auto* mark = b->findChild("Won")) mark->setActive(true);
  }
}

void LevelSelection::OnClickPlayMission(const std::string& mission) {
  hostbridge::AdsMgr::ins->RequestNativeInterstitialAd();
  for (int n = 0; n < kMissionButtons; ++n) {
    if (mission != std::to_string(n)) continue;
    loading->setActive(true);
    engine().prefs().setInt(progress::MS, n);
    // The menu reloads for a mission not built yet: the host's toast says why over it.
    if (n >= kArenaMissions) hostbridge::AdsMgr::ins->ShowToast(kComingSoon);
    engine().loadScene(n < kArenaMissions ? 1 : 0);
    return;
  }
}

void LevelSelection::shrinkAll() {
  for (auto& b : Buttons) eng::tween::scale(b, kShrunk, kPopSeconds);
}

void LevelSelection::grow(int first, int last) {
  for (int i = first; i <= last; ++i) eng::tween::scale(Buttons[i], kFull, kPopSeconds);
}

void LevelSelection::OnClickRight() {
  Panel1->setActive(false);
  shrinkAll();
  Panel2->setActive(true);
  grow(10, 19);
}

void LevelSelection::OnClickLeft() {
  Panel2->setActive(false);
  shrinkAll();
  Panel1->setActive(true);
  grow(0, 9);
}

void LevelSelection::OnClickNext() {
  Current->setActive(false);
  BlackScreen->setActive(true);
  transition::fadeToBlack(BlackScreen);
  Next->setActive(true);
}

void LevelSelection::OnClickBack() {
  Current->setActive(false);
  BlackScreen->setActive(true);
  animatedLoading->setActive(true);
  transition::fadeToBlack(BlackScreen);
  Back->setActive(true);
}

void LevelSelection::DisableBlackScreen() { BlackScreen->setActive(false); }

void LevelSelection::publish(eng::Publisher& p) {
  p.field("Current", Current);
  p.field("Next", Next);
  p.field("Back", Back);
  p.field("BlackScreen", BlackScreen);
  p.field("loading", loading);
  p.field("Panel1", Panel1);
  p.field("Panel2", Panel2);
  p.field("animatedLoading", animatedLoading);
  p.field("Buttons", Buttons);
  p.field("PlayerCoin", PlayerCoin);
  p.field("userCoin", userCoin);
  p.field("missionUnlocked", missionUnlocked);
  p.field("wonColour", wonColour);
  p.handler("OnClickPlayMission", this, &LevelSelection::OnClickPlayMission);
  p.handler("OnClickRight", this, &LevelSelection::OnClickRight);
  p.handler("OnClickLeft", this, &LevelSelection::OnClickLeft);
  p.handler("OnClickNext", this, &LevelSelection::OnClickNext);
  p.handler("OnClickBack", this, &LevelSelection::OnClickBack);
  p.handler("DisableBlackScreen", this, &LevelSelection::DisableBlackScreen);
}

}  // namespace frontend
