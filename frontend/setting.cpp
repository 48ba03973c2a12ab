/*
 * Applies the saved touch control and sound choices at start, and saves and applies each new
 * choice on a click. Start replays the stored numbers through the same handlers the buttons use,
 * so icons, store and engine are set along one path. The control handlers meet in choose, while
 * the two sound handlers each do the whole job themselves.
 */
#include "frontend/setting.h"

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "engine/vehicle/truck_controller.h"
#include "progress/progress.h"

namespace frontend {

namespace {
void setListenerVolume(float volume) { eng::AudioListener::setVolume(volume); }
}  // namespace

void setting::start() {
  auto& prefs = engine().prefs();
  const int32_t control = prefs.getInt(progress::Control);
  // A stored number outside 0 to 2 matches no branch, so the ticks and the touch mode stay as they
  // were.
  if (control == 0)
    OnClickUiButton();
  else if (control == 1)
    OnClickSteeringButton();
  else if (control == 2)
    OnClickTiltButton();
  const int32_t sound = prefs.getInt(progress::Sound);
  if (sound == 0)
    OnClickSoundon();
  else if (sound == 1)
    OnClickSoundof();
}

// Number and mode must stay paired as the three callers pass them, since start maps the saved
// number back to a handler: 2 is saved with Tilt and comes back through OnClickTiltButton.
void setting::choose(int control, eng::TouchMode mode) {
  UITick->setActive(control == 0);
  SteeringTick->setActive(control == 1);
  TiltTick->setActive(control == 2);
  engine().prefs().setInt(progress::Control, control);
  eng::TruckController::setTouchMode(mode);
}

void setting::OnClickUiButton() { choose(0, eng::TouchMode::Buttons); }
void setting::OnClickSteeringButton() { choose(1, eng::TouchMode::SteeringWheel); }
void setting::OnClickTiltButton() { choose(2, eng::TouchMode::Tilt); }

void setting::OnClickSoundon() {
  SoundOf->setActive(true);
  SoundOn->setActive(false);
  setListenerVolume(1.f);
  // The stored flag runs opposite to the volume: 0 means sound on, 1 means off.
  engine().prefs().setInt(progress::Sound, 0);
  eng::log::info("Audio Sound On!");
}

void setting::OnClickSoundof() {
  SoundOf->setActive(false);
  SoundOn->setActive(true);
  setListenerVolume(0.f);
  engine().prefs().setInt(progress::Sound, 1);
  eng::log::info("Audio Sound Off!");
}

void setting::publish(eng::Publisher& p) {
  p.field("SoundOn", SoundOn);
  p.field("SoundOf", SoundOf);
  p.field("UITick", UITick);
  p.field("SteeringTick", SteeringTick);
  p.field("TiltTick", TiltTick);
  p.handler("OnClickUiButton", this, &setting::OnClickUiButton);
  p.handler("OnClickSteeringButton", this, &setting::OnClickSteeringButton);
  p.handler("OnClickTiltButton", this, &setting::OnClickTiltButton);
  p.handler("OnClickSoundon", this, &setting::OnClickSoundon);
  p.handler("OnClickSoundof", this, &setting::OnClickSoundof);
}


}  // namespace frontend
