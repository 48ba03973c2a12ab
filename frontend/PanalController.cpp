#include "frontend/PanalController.h"

#include "engine/core/engine.h"
#include "engine/host/open_link.h"
#include "engine/tween/tween.h"
#include "hostbridge/AdsMgr.h"

namespace frontend {

namespace transition {
void show(eng::Behaviour& panel, const eng::Ref<eng::GameObject>& blackScreen) {
  eng::tween::alpha(blackScreen, 0.f, kFadeSeconds);
  panel.invoke("DisableBlackScreen", kFadeSeconds);
}

void fadeToBlack(const eng::Ref<eng::GameObject>& blackScreen) { eng::tween::alpha(blackScreen, 255.f, kFadeSeconds); }
}  // namespace transition

void PanalController::onEnable() {
  eng::time().timeScale = 1.f;
  transition::show(*this, BlackScreen);
}

void PanalController::OnClickNext() {
  hostbridge::AdsMgr::ins->RequestNativeInterstitialAd();
  BlackScreen->setActive(true);
  animatedLoading->setActive(true);
  transition::fadeToBlack(BlackScreen);
  Next->setActive(true);
  // The panel stays up under the opaque overlay for a moment, then goes.
  invoke("DisableCurrent", 0.1f);
}

void PanalController::DisableCurrent() { Current->setActive(false); }
void PanalController::DisableBlackScreen() { BlackScreen->setActive(false); }
void PanalController::OnClickMoreGames() { eng::openLink(moreGamesLink); }
void PanalController::OnClickRatesUs() { eng::openLink(rateUsLink); }

void PanalController::publish(eng::Publisher& p) {
  p.field("Current", Current);
  p.field("Next", Next);
  p.field("BlackScreen", BlackScreen);
  p.field("animatedLoading", animatedLoading);
  p.field("moreGamesLink", moreGamesLink);
  p.field("rateUsLink", rateUsLink);
  p.handler("OnClickNext", this, &PanalController::OnClickNext);
  p.handler("DisableCurrent", this, &PanalController::DisableCurrent);
  p.handler("DisableBlackScreen", this, &PanalController::DisableBlackScreen);
  p.handler("OnClickMoreGames", this, &PanalController::OnClickMoreGames);
  p.handler("OnClickRatesUs", this, &PanalController::OnClickRatesUs);
}

void OpenLink::openThisLink(const std::string& link) { eng::openLink(link); }
void OpenLink::publish(eng::Publisher& p) { p.handler("openThisLink", this, &OpenLink::openThisLink); }

}  // namespace frontend
