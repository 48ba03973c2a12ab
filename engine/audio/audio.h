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
  // `volume` is the source's effective volume (its own, mute, distance and the
  // listener's applied); the clip plays at `source.pitch()` (1: as made).
  virtual void play(const AudioSource& source, const AudioClip& clip, float volume, bool loop) = 0;
  virtual void playOneShot(const AudioSource& source, const AudioClip& clip, float volume, float pitch) = 0;
  virtual void stop(const AudioSource& source) = 0;
  // The effective volume of a source, or (source nullptr) the listener's, changed.
  virtual void volumeChanged(const AudioSource* source, float volume) = 0;
  // The playback rate of a source's current clip changed (not its one-shots).
  virtual void pitchChanged(const AudioSource& /*source*/, float /*pitch*/) {}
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
  // Plays a clip over whatever plays, without changing the current clip or
  // isPlaying; `pitch` is its own playback rate.
  void playOneShot(const AudioClip& c, float volumeScale = 1.f, float pitch = 1.f);
  // The volume scale of the last one-shot (0 before any).
  float lastOneShotVolume() const { return lastShotVolume_; }
  // The current clip is playing: until its length has passed, or until stop() when looping.
  bool isPlaying() const;

  float volume() const { return volume_; }
  void setVolume(float v);  // clamped 0..1
  // Playback rate of the current clip: 2 plays it twice as fast and an octave up.
  float pitch() const { return pitch_; }
  void setPitch(float p);  // clamped 0.25..4
  bool loop = false;
  // Plays the current clip as soon as the object is active (a loop left on: music, beds).
  bool playOnAwake = false;
  // A spatial source is heard by its distance from the listener: fully within
  // minDistance, then falling off as minDistance / distance, and silent from
  // maxDistance on. The audio system works it out each frame while a device
  // listens; without one it stays 1.
  bool spatial = false;
  float minDistance = 6.f;
  float maxDistance = 90.f;
  float distanceGain() const { return spatial ? distanceGain_ : 1.f; }
  // The gain of a spatial source at that distance.
  float gainAtDistance(float metres) const;
  bool mute() const { return mute_; }
  void setMute(bool on);
  // Own volume, mute, distance and the listener volume together.
  float effectiveVolume() const;

  // What was asked of the source: plays and one-shots counted, and the last clip of either.
  int playCount() const { return playCount_; }
  const std::string& lastPlayed() const { return lastPlayed_; }

  void onActivated() override;
  void onDeactivated() override;
  void onRemoved() override;
  void publish(Publisher& p) override;

 private:
  friend class AudioSystem;
  AudioClip clip_;
  float volume_ = 1.f;
  float pitch_ = 1.f;
  float distanceGain_ = 1.f;
  float lastShotVolume_ = 0.f;
  bool registered_ = false;
  bool mute_ = false;
  bool playing_ = false;
  double playStarted_ = 0.0;
  int playCount_ = 0;
  std::string lastPlayed_;
};

// One per engine: the listener volume and the device. The listener stands
// where the main camera is; while a device listens, every spatial source's
// distance gain follows it in the late update.
class AudioSystem : public System {
 public:
  static AudioSystem& of(Engine& e);
  float listenerVolume() const { return listener_; }
  void setListenerVolume(float v);  // clamped 0..1
  // nullptr: silent. The device must outlive its use by this engine.
  void setDevice(AudioDevice* d) { device_ = d; }
  AudioDevice* device() const { return device_; }
  const Vec3& listenerPosition() const { return listenerAt_; }
  // Moves the listener and brings every spatial source's gain up to date.
  void placeListener(const Vec3& at);

  void lateUpdate(float dt) override;
  void add(AudioSource* s);
  void remove(AudioSource* s);

 private:
  float listener_ = 1.f;
  AudioDevice* device_ = nullptr;
  Vec3 listenerAt_{0.f};
  std::vector<AudioSource*> sources_;
};

// The listener of the current engine: 1 at start, kept across scene loads.
class AudioListener {
 public:
  static float volume();
  static void setVolume(float v);
};

}  // namespace eng
