/*
 * Keeps each source's playing state, works out how loud it should be and passes changes to a
 * device when one is installed. Sources register with the engine's AudioSystem on activation and
 * leave on deactivation or removal, since it holds bare pointers to them. In the late update the
 * system places the listener at the main camera and refreshes the gains of registered spatial
 * sources. State is set before the device is called, so it reads the same without one.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/camera.h"
#include "engine/core/log.h"

namespace eng {

std::string inspectValue(const AudioClip& c) { return c.valid() ? jsonQuote(c.name) : "none"; }

AudioSystem& AudioSystem::of(Engine& e) { return e.ownedSystem<AudioSystem>(); }

void AudioSystem::setListenerVolume(float v) {
  v = std::clamp(v, 0.f, 1.f);
  // Compared after clamping, so asking for 1.5 at full volume sends nothing.
  if (v == listener_) return;
  listener_ = v;
  if (device_) device_->volumeChanged(nullptr, v);
}

void AudioSystem::add(AudioSource* s) {
  if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}
void AudioSystem::remove(AudioSource* s) { std::erase(sources_, s); }

void AudioSystem::placeListener(const Vec3& at) {
  listenerAt_ = at;
  for (auto* s : sources_) {
    if (!s->spatial) continue;
    float g = s->gainAtDistance(glm::length(s->object().position() - at));
    // Measured against the last gain applied, so slow drift adds up and gets through once it
    // reaches 0.001.
    if (std::abs(g - s->distanceGain_) < 1e-3f) continue;
    s->distanceGain_ = g;
    if (device_ && s->playing_) device_->volumeChanged(s, s->effectiveVolume());
  }
}

// Headless runs have no device and nobody to hear: nothing to work out.
void AudioSystem::lateUpdate(float) {
  if (!device_) return;
  Engine* e = Engine::currentOrNull();
  if (!e) return;
  // Without a main camera the listener stays put and gains keep their last values.
  if (Camera* cam = Camera::main(*e)) placeListener(cam->object().position());
}

float AudioListener::volume() { return AudioSystem::of(Engine::current()).listenerVolume(); }
void AudioListener::setVolume(float v) { AudioSystem::of(Engine::current()).setListenerVolume(v); }

bool AudioSource::selectClip(std::string_view name) {
  for (auto& c : clips)
    if (c.name == name) {
      // Copies the first match; the device is not told here.
      clip_ = c;
      return true;
    }
  log::warning("AudioSource on " + gameObject()->name() + " has no clip named " + std::string(name));
  return false;
}

void AudioSource::play() {
  if (!gameObject()->activeInHierarchy()) {
    log::warning("AudioSource on " + gameObject()->name() + " is inactive; play ignored");
    return;
  }
  if (!clip_.valid()) {
    log::warning("AudioSource on " + gameObject()->name() + " has no clip to play");
    return;
  }
  playing_ = true;
  playStarted_ = engine().time().unscaledTime;
  ++playCount_;
  lastPlayed_ = clip_.name;
  if (auto* d = AudioSystem::of(engine()).device()) d->play(*this, clip_, effectiveVolume(), loop);
}

void AudioSource::stop() {
  if (!playing_) return;
  playing_ = false;
  if (auto* d = AudioSystem::of(engine()).device()) d->stop(*this);
}

// With the default range of 6 to 90, a distance of 12 gives 0.5. At 81 the fade, which starts at
// 72, halves 6/81 to about 0.037.
float AudioSource::gainAtDistance(float d) const {
  if (d >= maxDistance) return 0.f;
  float g = d <= minDistance ? 1.f : minDistance / d;
  // The last fifth of the range fades to nothing, so a source leaving it does not click off.
  float edge = maxDistance * 0.2f;
  if (edge > 0.f && d > maxDistance - edge) g *= (maxDistance - d) / edge;
  return std::clamp(g, 0.f, 1.f);
}

void AudioSource::playOneShot(const AudioClip& c, float volumeScale, float pitch) {
  if (!gameObject()->activeInHierarchy()) {
    log::warning("AudioSource on " + gameObject()->name() + " is inactive; play ignored");
    return;
  }
  if (!c.valid()) {
    log::warning("AudioSource on " + gameObject()->name() + " has no clip to play");
    return;
  }
  // playing_ stays as it is, so after one-shots alone stop() returns without calling the device.
  ++playCount_;
  lastPlayed_ = c.name;
  lastShotVolume_ = std::clamp(volumeScale, 0.f, 1.f);
  if (auto* d = AudioSystem::of(engine()).device())
    d->playOneShot(*this, c, effectiveVolume() * lastShotVolume_, std::clamp(pitch, 0.25f, 4.f));
}

bool AudioSource::isPlaying() const {
  if (!playing_) return false;
  if (loop) return true;
  // playing_ stays true after a clip runs out, so the end is found by time: a 2 second clip
  // started at 10 counts as playing until 12.
  return engine().time().unscaledTime - playStarted_ < clip_.length;
}

void AudioSource::setVolume(float v) {
  v = std::clamp(v, 0.f, 1.f);
  if (v == volume_) return;
  volume_ = v;
  if (auto* d = AudioSystem::of(engine()).device()) d->volumeChanged(this, effectiveVolume());
}

void AudioSource::setPitch(float p) {
  p = std::clamp(p, 0.25f, 4.f);
  if (p == pitch_) return;
  pitch_ = p;
  // An idle source only stores the rate; play() hands the source to the device, which can read it
  // there.
  if (playing_)
    if (auto* d = AudioSystem::of(engine()).device()) d->pitchChanged(*this, pitch_);
}

void AudioSource::setMute(bool on) {
  // volume_ is untouched, so unmuting brings back the old level.
  mute_ = on;
  if (auto* d = AudioSystem::of(engine()).device()) d->volumeChanged(this, effectiveVolume());
}

float AudioSource::effectiveVolume() const {
  if (mute_) return 0.f;
  // Volume 0.8, distance gain 0.5 and listener 0.5 give 0.2.
  return volume_ * distanceGain() * AudioSystem::of(engine()).listenerVolume();
}

void AudioSource::onActivated() {
  if (!registered_) {
    AudioSystem::of(engine()).add(this);
    registered_ = true;
  }
  // Checking the clip here avoids play()'s warning for a source that has none.
  if (playOnAwake && !playing_ && clip_.valid()) play();
}

void AudioSource::onDeactivated() {
  // Clears playing_, so playOnAwake can start the clip again on the next activation.
  stop();
  if (registered_)
    if (auto* s = engine().system<AudioSystem>()) s->remove(this);
  registered_ = false;
}

// Does nothing if onDeactivated already ran, as both flags are then clear.
void AudioSource::onRemoved() {
  if (registered_)
    if (auto* s = engine().system<AudioSystem>()) s->remove(this);
  registered_ = false;
  // Quietly: the engine may be tearing down, and a silent device has nothing to stop.
  if (!playing_) return;
  playing_ = false;
  if (auto* s = engine().system<AudioSystem>())
    if (auto* d = s->device()) d->stop(*this);
}

void AudioSource::publish(Publisher& p) {
  p.field("clip", clip_);
  p.field("clips", clips);
  p.field("isPlaying", isPlaying());
  p.field("volume", volume_);
  p.field("pitch", pitch_);
  p.field("spatial", spatial);
  p.field("distanceGain", distanceGain());
  p.field("lastOneShotVolume", lastShotVolume_);
  p.field("loop", loop);
  p.field("mute", mute_);
  p.field("playCount", playCount_);
  p.field("lastPlayed", lastPlayed_);
}

}  // namespace eng
