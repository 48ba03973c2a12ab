#pragma once
// A thruster: while running, it pushes the nearest RigidBody up its hierarchy
// (its own object's or a parent's) at every physics step with a constant force:
// along the body's forward, or, with applyAtPosition, along the thruster's own
// up direction at the thruster's position. Its flame and sound intensities fade
// in while it runs and out when it stops. Starting a running thruster or
// stopping a stopped one changes nothing.
#include "engine/core/object.h"
#include "engine/render/draw_list.h"

namespace eng {

class RigidBody;

class Thruster : public Behaviour, public render::FlameSource {
 public:
  float force = 10000.f;  // N
  bool applyAtPosition = false;
  float fadeInSeconds = 0.25f;   // flame and sound, 0 to 1
  float fadeOutSeconds = 0.5f;   // 1 to 0

  void startThruster() { running_ = true; }
  void stopThruster() { running_ = false; }
  bool running() const { return running_; }
  // Handlers of the same, for bindings and the console.
  void StartThruster() { startThruster(); }
  void StopThruster() { stopThruster(); }

  float flameIntensity() const { return flame_; }
  float soundIntensity() const { return sound_; }
  // The flame at this frame's blended pose: from the thruster, or, on the body's
  // own object (its centre), from `flameSetBack` metres behind it.
  render::Flame flame() const override;
  float flameSetBack = 2.3f;

  void onEnable() override;
  void onDisable() override;
  void fixedUpdate() override;
  void update() override;
  void publish(Publisher& p) override;

 private:
  RigidBody* body();
  bool running_ = false;
  float flame_ = 0.f;
  float sound_ = 0.f;
  Ref<RigidBody> body_;
};

}  // namespace eng
