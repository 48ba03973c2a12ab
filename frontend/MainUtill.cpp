#include "frontend/MainUtill.h"

#include "engine/core/engine.h"
#include "engine/host/open_link.h"
#include "engine/prefs/pref_store.h"
#include "frontend/need.h"
#include "frontend/setting.h"
#include "hostbridge/AdsMgr.h"
#include "progress/progress.h"

namespace frontend {

void MainUtill::start() {
  auto& prefs = engine().prefs();
  // The saved sound holds from the first frame, before the settings panel was ever shown.
  const int32_t sound = prefs.getInt(progress::Sound);
  if (sound == 0)
    need<setting>(Setting).OnClickSoundon();
  else if (sound == 1)
    need<setting>(Setting).OnClickSoundof();
  // The arena's next-mission button asked for the garage: once.
  if (prefs.getInt(progress::Next) == 1) {
    prefs.setInt(progress::Next, 0);
    mainmenu->setActive(false);
    VehicalSelection->setActive(true);
  }
  progress::applyFirstRunDefaults(prefs);
}

void MainUtill::update() {
  if (PlayBuySound) {
    PlayBuySound = false;
    OnBuySound();
  }
}

void MainUtill::playClip(int index) {
  AS->setClip(ACC[index]);
  AS->play();
}

void MainUtill::OnBtnClickSound() { playClip(0); }
void MainUtill::OnBuySound() { playClip(1); }

void MainUtill::EnableObject(eng::GameObject* Target) {
  eng::GameObject& t = need(Target);
  t.setActive(true);
  if (t.name() == "Setting") hostbridge::AdsMgr::ins->RequestNativeInterstitialAd();
}

void MainUtill::DisableObject(eng::GameObject* Target) { need(Target).setActive(false); }
void MainUtill::ShowAdds(eng::GameObject* obj) { need(obj).setActive(true); }
void MainUtill::OnClickSetting() { Setting->setActive(true); }
void MainUtill::OnClickExit() { Exit->setActive(true); }
// A clean exit: the application persists the store on its way out.
void MainUtill::OnClickYes() { engine().requestQuit(); }
void MainUtill::OnClickShop() { shopobj->setActive(true); }

void MainUtill::ShowShopFromVehicle() {
  animatedLoading->setActive(true);
  shopobj->setActive(true);
}

void MainUtill::OnExitShop() {
  animatedLoading->setActive(true);
  shopobj->setActive(false);
}

void MainUtill::OnClickMoreGames() { eng::openLink(moreGamesLink); }
void MainUtill::OnClickRatesUs() { eng::openLink(rateUsLink); }
void MainUtill::ShowPri(int type) { hostbridge::AdsMgr::ins->ShowPrivacyDialog(type); }

void MainUtill::publish(eng::Publisher& p) {
  p.field("animatedLoading", animatedLoading);
  p.field("ACC", ACC);
  p.field("AS", AS);
  p.field("VehicalSelection", VehicalSelection);
  p.field("mainmenu", mainmenu);
  p.field("shopobj", shopobj);
  p.field("Setting", Setting);
  p.field("Exit", Exit);
  p.field("PlayBuySound", PlayBuySound);
  p.field("moreGamesLink", moreGamesLink);
  p.field("rateUsLink", rateUsLink);
  p.handler("OnBtnClickSound", this, &MainUtill::OnBtnClickSound);
  p.handler("OnBuySound", this, &MainUtill::OnBuySound);
  p.handler("EnableObject", this, &MainUtill::EnableObject);
  p.handler("DisableObject", this, &MainUtill::DisableObject);
  p.handler("ShowAdds", this, &MainUtill::ShowAdds);
  p.handler("OnClickSetting", this, &MainUtill::OnClickSetting);
  p.handler("OnClickExit", this, &MainUtill::OnClickExit);
  p.handler("OnClickYes", this, &MainUtill::OnClickYes);
  p.handler("OnClickShop", this, &MainUtill::OnClickShop);
  p.handler("ShowShopFromVehicle", this, &MainUtill::ShowShopFromVehicle);
  p.handler("OnExitShop", this, &MainUtill::OnExitShop);
  p.handler("OnClickMoreGames", this, &MainUtill::OnClickMoreGames);
  p.handler("OnClickRatesUs", this, &MainUtill::OnClickRatesUs);
  p.handler("ShowPri", this, &MainUtill::ShowPri);
}

}  // namespace frontend
