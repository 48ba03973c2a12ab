#include "engine/audio/audio.h"

#include <algorithm>

#include "engine/core/log.h"

namespace eng {

std::string inspectValue(const AudioClip& c) { return c.valid() ? jsonQuote(c.name) : "none"; }

AudioSystem& AudioSystem::of(Engine& e) { return e.ownedSystem<AudioSystem>(); }

void AudioSystem::setListenerVolume(float v) {
  v = std::clamp(v, 0.f, 1.f);
  if (v == listener_) return;
  listener_ = v;
  if (device_) device_->volumeChanged(nullptr, v);
}

float AudioListener::volume() { return AudioSystem::of(Engine::current()).listenerVolume(); }
void AudioListener::setVolume(float v) { AudioSystem::of(Engine::current()).setListenerVolume(v); }

bool AudioSource::selectClip(std::string_view name) {
  for (auto& c : clips)
    if (c.name == name) {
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

void AudioSource::playOneShot(const AudioClip& c, float volumeScale) {
  if (!gameObject()->activeInHierarchy()) {
    log::warning("AudioSource on " + gameObject()->name() + " is inactive; play ignored");
    return;
  }
  if (!c.valid()) {
    log::warning("AudioSource on " + gameObject()->name() + " has no clip to play");
    return;
  }
  ++playCount_;
  lastPlayed_ = c.name;
  if (auto* d = AudioSystem::of(engine()).device())
    d->playOneShot(*this, c, effectiveVolume() * std::clamp(volumeScale, 0.f, 1.f));
}

bool AudioSource::isPlaying() const {
  if (!playing_) return false;
  if (loop) return true;
  return engine().time().unscaledTime - playStarted_ < clip_.length;
}

void AudioSource::setVolume(float v) {
  volume_ = std::clamp(v, 0.f, 1.f);
  if (auto* d = AudioSystem::of(engine()).device()) d->volumeChanged(this, effectiveVolume());
}

void AudioSource::setMute(bool on) {
  mute_ = on;
  if (auto* d = AudioSystem::of(engine()).device()) d->volumeChanged(this, effectiveVolume());
}

float AudioSource::effectiveVolume() const {
  if (mute_) return 0.f;
  return volume_ * AudioSystem::of(engine()).listenerVolume();
}

void AudioSource::onDeactivated() { stop(); }

void AudioSource::onRemoved() {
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
  p.field("loop", loop);
  p.field("mute", mute_);
  p.field("playCount", playCount_);
  p.field("lastPlayed", lastPlayed_);
}

}  // namespace eng
