#include "frontend/VehicalSelection.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "engine/tween/tween.h"
#include "frontend/MainUtill.h"
#include "frontend/PanalController.h"
#include "progress/progress.h"

namespace frontend {

float VehicalSelection::stepBar(float f, float t) {
  if (f > t && f > t + 0.015f) return f - 0.01f;
  if (f < t) return f + 0.01f;
  return f;
}

void VehicalSelection::onEnable() { transition::show(*this, BlackScreen); }

void VehicalSelection::start() {
  playercoins = engine().prefs().getInt(progress::PlayerCoins);
  userCoin->text = std::to_string(playercoins);
}

void VehicalSelection::update() {
  // The coin shop opens over the garage: a video watched there shows here once it has paid.
  const std::string balance = std::to_string(engine().prefs().getInt(progress::PlayerCoins));
  if (userCoin->text != balance) userCoin->text = balance;
  // Per frame, not per second: the bars glide at a fixed pace and stop near their target.
  struct Bar {
    eng::Ref<eng::ui::Image>& image;
    eng::SceneArray<float>& values;
  };
  for (Bar bar : {Bar{Speed, SpeedArr}, Bar{Acceleration, ACCArr}, Bar{Hand, HandArr}, Bar{Power, PowerArr}}) {
    float f = bar.image->fillAmount();
    float t = bar.values[BusNumber];
    float next = stepBar(f, t);
    if (next != f) bar.image->setFillAmount(next);
  }
}

void VehicalSelection::showOwnership(int32_t n) {
  bool owned = engine().prefs().getInt(progress::vehicleKey(n)) != 0;
  Lock->setActive(!owned);
  UnlockBtn->setActive(!owned);
  priceTxt->text = std::to_string(VehicalPrices[n]);
}

void VehicalSelection::OnClickLeft() {
  const int32_t b = BusNumber;
  if (b == 0) {
    UnlockBtn->setActive(false);
    Lock->setActive(false);
    priceTxt->text = std::to_string(VehicalPrices[0]);
  } else if (b == 1) {
    // Truck 0 is always owned; its key is not read.
    Busues[1]->setActive(false);
    BusNumber = 0;
    Busues[0]->setActive(true);
    Lock->setActive(false);
    UnlockBtn->setActive(false);
    priceTxt->text = std::to_string(VehicalPrices[0]);
  } else if (b >= 2 && b <= 7) {
    Busues[b]->setActive(false);
    BusNumber = b - 1;
    Busues[b - 1]->setActive(true);
    showOwnership(b - 1);
  }
}

void VehicalSelection::OnClickRight() {
  const int32_t b = BusNumber;
  if (b >= 0 && b <= 6) {
    Busues[b]->setActive(false);
    BusNumber = b + 1;
    Busues[b + 1]->setActive(true);
    showOwnership(b + 1);
  } else if (b == 7) {
    showOwnership(7);
  }
}

void VehicalSelection::OnclickBuy() {
  auto& prefs = engine().prefs();
  playercoins = prefs.getInt(progress::PlayerCoins);
  eng::log::info(std::to_string(BusNumber));
  const int32_t price = VehicalPrices[BusNumber];
  if (playercoins < price) {
    insufficent->setActive(true);
    return;
  }
  playercoins -= price;
  prefs.setInt(progress::PlayerCoins, playercoins);
  MainUtill::PlayBuySound = true;
  prefs.setInt(progress::vehicleKey(BusNumber), 1);
  userCoin->text = std::to_string(playercoins);
  Lock->setActive(false);
  UnlockBtn->setActive(false);
}

void VehicalSelection::leave() {
  Current->setActive(false);
  BlackScreen->setActive(true);
  animatedLoading->setActive(true);
  transition::fadeToBlack(BlackScreen);
}

void VehicalSelection::OnClickNext() {
  // Stored even while the lock is shown: the layout decides whether a locked truck can go on.
  engine().prefs().setInt(progress::VS, BusNumber);
  leave();
  Next->setActive(true);
}

void VehicalSelection::OnClickBack() {
  leave();
  Back->setActive(true);
}

void VehicalSelection::DisableBlackScreen() { BlackScreen->setActive(false); }

void VehicalSelection::publish(eng::Publisher& p) {
  p.field("Current", Current);
  p.field("Next", Next);
  p.field("Back", Back);
  p.field("BlackScreen", BlackScreen);
  p.field("insufficent", insufficent);
  p.field("BusNumber", BusNumber);
  p.field("userCoin", userCoin);
  p.field("Speed", Speed);
  p.field("Acceleration", Acceleration);
  p.field("Hand", Hand);
  p.field("Power", Power);
  p.field("SpeedArr", SpeedArr);
  p.field("ACCArr", ACCArr);
  p.field("HandArr", HandArr);
  p.field("PowerArr", PowerArr);
  p.field("VehicalPrices", VehicalPrices);
  p.field("priceTxt", priceTxt);
  p.field("Lock", Lock);
  p.field("UnlockBtn", UnlockBtn);
  p.field("Busues", Busues);
  p.field("playercoins", playercoins);
  p.field("animatedLoading", animatedLoading);
  p.handler("OnClickLeft", this, &VehicalSelection::OnClickLeft);
  p.handler("OnClickRight", this, &VehicalSelection::OnClickRight);
  p.handler("OnclickBuy", this, &VehicalSelection::OnclickBuy);
  p.handler("OnClickNext", this, &VehicalSelection::OnClickNext);
  p.handler("OnClickBack", this, &VehicalSelection::OnClickBack);
  p.handler("DisableBlackScreen", this, &VehicalSelection::DisableBlackScreen);
}

}  // namespace frontend
