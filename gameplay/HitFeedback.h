#pragma once
// What a ram looks, feels and sounds like, scaled by its speed: sparks (and,
// between trucks, debris) at the contact point, the impact sound louder the
// harder the hit, and for the player's own truck a short shake of the play
// camera. Feedback only: the damage is CollisionManager's, untouched by this.
//
// Every truck carries one. The player's truck handles all its contacts; a
// rival handles only those without the player (rival against rival, or a
// wall), so a ram is shown once. Headless runs (nothing drawn, no sound
// device) show nothing.
#include "engine/audio/audio.h"
#include "engine/camera/camera.h"
#include "engine/core/object.h"
#include "engine/fx/particles.h"

namespace gameplay {

class HitFeedback : public eng::Behaviour {
 public:
  eng::Ref<eng::fx::ParticleEmitter> sparks;
  eng::Ref<eng::fx::ParticleEmitter> debris;
  eng::Ref<eng::AudioSource> impactSound;
  eng::AudioClip impactClip{"impact", 0.6f};
  float minSpeed = 2.f;    // m/s: slower touches show nothing
  float fullSpeed = 20.f;  // m/s: a ram this fast gives the strongest feedback
  float coolDown = 0.15f;  // seconds between two shows of the same truck

  // 0..1: how strong a ram at that speed is shown.
  float strengthAt(float speed) const;
  // The last ram shown: its speed, strength and the impact sound's volume.
  float lastSpeed() const { return lastSpeed_; }
  float lastStrength() const { return lastStrength_; }
  int shown() const { return shown_; }

  void start() override;
  void update() override;
  void onContactBegin(const eng::Contact& c) override;
  void publish(eng::Publisher& p) override;

 private:
  eng::TrailingCamera* playCamera();
  bool player_ = false;
  float wait_ = 0.f;
  float lastSpeed_ = 0.f;
  float lastStrength_ = 0.f;
  int shown_ = 0;
  eng::Ref<eng::TrailingCamera> camera_;
};

}  // namespace gameplay
