#pragma once
// Keeps a patch advert up for as long as its object lives: requested when the
// component starts, closed when it is destroyed.
#include "engine/core/object.h"

namespace hostbridge {

class PatchAd : public eng::Behaviour {
 public:
  bool IsShowInster = true;  // scene setting: also ask for an interstitial on start

  void start() override;
  void onDestroy() override;
  void publish(eng::Publisher& p) override;
};

// For a panel that is shown and hidden rather than made and destroyed (the
// coin shop): while the panel is active it carries a child object "PatchAd"
// with a PatchAd, made when the panel is shown and destroyed when it is
// hidden, so each showing requests one patch and closes it once.
class PatchAdWhileShown : public eng::Behaviour {
 public:
  bool IsShowInster = true;  // passed on to each PatchAd

  void onEnable() override;
  void onDisable() override;
  void publish(eng::Publisher& p) override;

 private:
  eng::Ref<eng::GameObject> holder_;
};

}  // namespace hostbridge
