#include "hostbridge/PatchAd.h"

#include "hostbridge/AdsMgr.h"

namespace hostbridge {

void PatchAd::start() {
  AdsMgr::ins->RequestWaterFallPatchAd(AdsMgr::ins->m_PatchAdParam1);
  if (IsShowInster) AdsMgr::ins->RequestNativeInterstitialAd();
}

void PatchAd::onDestroy() {
  AdsMgr::ins->ClosePatchAd(AdsMgr::ins->m_PatchAdParam1);
}

void PatchAd::publish(eng::Publisher& p) { p.field("IsShowInster", IsShowInster); }

}  // namespace hostbridge
