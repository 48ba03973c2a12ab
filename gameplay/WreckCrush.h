#pragma once
// A wreck gives way under a monster truck that cannot get past it. A truck
// touching the wreck that keeps driving for `yieldAfter` seconds while it is
// up on it (lifted or leaning) or gets nowhere (wedged against it) crushes
// it flat: what is left is a low slab the truck drives on over, so a wreck can
// never hold a truck in place while the rivals ram it.
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/physics/box_collider.h"
#include "engine/vehicle/truck_controller.h"

namespace gameplay {

class WreckCrush : public eng::Behaviour {
 public:
  eng::Vec2 footprint{2.4f, 4.4f};  // width (x) and length (z) the wreck covers
  float restHeight = 1.66f;         // its origin above the floor it rests on
  float touchMargin = 0.35f;        // a truck this close to its footprint touches it, metres
  float stuckSpeed = 2.f;           // m/s: slower than this while driving is getting nowhere
  float liftedBy = 0.4f;            // a truck this much above its ride height is up on it
  float yieldAfter = 0.75f;         // seconds of getting nowhere before it gives way
  float crushedHeight = 0.4f;       // what is left of it, metres off the floor
  float squashSeconds = 0.25f;      // how long the body takes to fold down
  eng::Ref<eng::BoxCollider> shell;  // the body box; the other boxes go when it is crushed
  eng::Ref<eng::AudioSource> crunch;

  bool crushed() const { return crushed_; }
  float stuckFor() const { return stuckFor_; }

  void start() override;
  void fixedUpdate() override;
  void update() override;
  // Flattens it now (also the rule's own step).
  void Crush();
  void publish(eng::Publisher& p) override;

 private:
  struct Part {
    eng::Ref<eng::GameObject> object;
    eng::Vec3 position, scale;
  };
  std::vector<eng::Ref<eng::TruckController>> trucks_;
  std::vector<Part> looks_;  // what folds down with it (the model, the smoke)
  float stuckFor_ = 0.f;
  float squashed_ = 0.f;     // share of the fold done, 0..1
  float flatScale_ = 1.f;    // the final height as a share of the whole
  bool crushed_ = false;
};

}  // namespace gameplay
