#pragma once
// Audio: sources that play named clips, and one listener volume per engine.
//
// The engine layer only keeps state. Sound reaches a speaker through an
// AudioDevice that the client installs (an SDL backend); without one, as in
// tests and the console, the device is silent. Either way every source counts
// what it was asked to play, so a test can assert "played once".
//
// Audio runs on unscaled time: a clip keeps playing while the game is paused
// (time scale 0).
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace eng {

struct AudioClip {
  std::string name;     // the asset the device loads
  float length = 1.f;   // seconds; how long isPlaying() stays true for a non-looping play
  bool valid() const { return !name.empty(); }
};
std::string inspectValue(const AudioClip& c);

class AudioSource;

// What a real backend implements; every call is made on the main thread.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // `volume` is the source's effective volume (its own, mute and the listener's applied).
  virtual void play(const AudioSource& source, const AudioClip& clip, float volume, bool loop) = 0;
  virtual void playOneShot(const AudioSource& source, const AudioClip& clip, float volume) = 0;
  virtual void stop(const AudioSource& source) = 0;
  // The effective volume of a source, or (source nullptr) the listener's, changed.
  virtual void volumeChanged(const AudioSource* source, float volume) = 0;
};

class AudioSource : public Component {
 public:
  // Clips the source can switch between by name.
  std::vector<AudioClip> clips;

  const AudioClip& clip() const { return clip_; }
  void setClip(const AudioClip& c) { clip_ = c; }
  // Makes the clip of that name in `clips` current; false (and a warning) when none.
  bool selectClip(std::string_view name);

  // Plays the current clip from the start (restarting it if playing). Ignored,
  // with a warning, while the object is inactive or when there is no clip.
  void play();
  void stop();
  // Plays a clip over whatever plays, without changing the current clip or isPlaying.
  void playOneShot(const AudioClip& c, float volumeScale = 1.f);
  // The current clip is playing: until its length has passed, or until stop() when looping.
  bool isPlaying() const;

  float volume() const { return volume_; }
  void setVolume(float v);  // clamped 0..1
  bool loop = false;
  bool mute() const { return mute_; }
  void setMute(bool on);
  // Own volume, mute and the listener volume together.
  float effectiveVolume() const;

  // What was asked of the source: plays and one-shots counted, and the last clip of either.
  int playCount() const { return playCount_; }
  const std::string& lastPlayed() const { return lastPlayed_; }

  void onDeactivated() override;
  void onRemoved() override;
  void publish(Publisher& p) override;

 private:
  AudioClip clip_;
  float volume_ = 1.f;
  bool mute_ = false;
  bool playing_ = false;
  double playStarted_ = 0.0;
  int playCount_ = 0;
  std::string lastPlayed_;
};

// One per engine: the listener volume and the device.
class AudioSystem : public System {
 public:
  static AudioSystem& of(Engine& e);
  float listenerVolume() const { return listener_; }
  void setListenerVolume(float v);  // clamped 0..1
  // nullptr: silent. The device must outlive its use by this engine.
  void setDevice(AudioDevice* d) { device_ = d; }
  AudioDevice* device() const { return device_; }

 private:
  float listener_ = 1.f;
  AudioDevice* device_ = nullptr;
};

// The listener of the current engine: 1 at start, kept across scene loads.
class AudioListener {
 public:
  static float volume();
  static void setVolume(float v);
};

}  // namespace eng
