#pragma once
// The settings overlay: touch control type and sound, each saved and applied at once.
#include "engine/core/object.h"
#include "engine/vehicle/touch_mode.h"

namespace frontend {

class setting : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> SoundOn;   // shown while the sound is off
  eng::Ref<eng::GameObject> SoundOf;   // shown while the sound is on
  eng::Ref<eng::GameObject> UITick;
  eng::Ref<eng::GameObject> SteeringTick;
  eng::Ref<eng::GameObject> TiltTick;

  void start() override;
  void publish(eng::Publisher& p) override;

  void OnClickUiButton();
  void OnClickSteeringButton();
  void OnClickTiltButton();
  void OnClickSoundon();
  void OnClickSoundof();

 private:
  void choose(int control, eng::TouchMode mode);
};

}  // namespace frontend
