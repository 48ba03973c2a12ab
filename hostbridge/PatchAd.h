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

}  // namespace hostbridge
