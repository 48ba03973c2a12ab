#pragma once
// Sets a wreck down where the truck died without lifting anyone onto it: when
// it first wakes, a truck whose footprint (body and wheels) reaches into the
// wreck's is the rammer still touching the dead truck, so the wreck steps
// away from it along the ground until both footprints are clear (at most
// `maxShift`), and it settles on the floor below.
#include "engine/core/object.h"

namespace gameplay {

class WreckPlacement : public eng::Behaviour {
 public:
  eng::Vec2 footprint{2.4f, 4.4f};  // width (x) and length (z) the wreck covers
  float clearance = 0.4f;           // kept free round it, metres
  float maxShift = 4.f;
  float restHeight = 1.2f;          // its origin above the floor it rests on

  float shifted() const { return shifted_; }

  void awake() override;
  void publish(eng::Publisher& p) override;

 private:
  float shifted_ = 0.f;
};

}  // namespace gameplay
