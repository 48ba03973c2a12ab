#include "hostbridge/PatchAd.h"

#include "engine/core/engine.h"
#include "hostbridge/AdsMgr.h"

namespace hostbridge {

void PatchAd::start() {
  AdsMgr::ins->RequestWaterFallPatchAd(AdsMgr::ins->m_PatchAdParam1);
  if (IsShowInster) AdsMgr::ins->RequestNativeInterstitialAd();
}

void PatchAd::onDestroy() {
  // The bridge lives for the whole run; it is only gone when the run itself is
  // being torn down, and then there is no advert left to close.
  if (!AdsMgr::ins) return;
  AdsMgr::ins->ClosePatchAd(AdsMgr::ins->m_PatchAdParam1);
}

void PatchAd::publish(eng::Publisher& p) { p.field("IsShowInster", IsShowInster); }

}  // namespace hostbridge

namespace hostbridge {

void PatchAdWhileShown::onEnable() {
  if (holder_) return;
  eng::GameObject* child = engine().createObject("PatchAd", gameObject());
  child->addComponent<PatchAd>()->IsShowInster = IsShowInster;
  holder_ = child;
}

void PatchAdWhileShown::onDisable() {
  if (eng::GameObject* child = holder_.get()) engine().destroy(child);
  holder_ = nullptr;
}

void PatchAdWhileShown::publish(eng::Publisher& p) {
  p.field("IsShowInster", IsShowInster);
  p.field("holder", holder_);
}

}  // namespace hostbridge
