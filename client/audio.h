#pragma once
// Sound on the desktop: the engine's AudioDevice on an SDL audio device. The
// game names its clips but ships no sound files, so each clip is made up from
// its name (a click for "button_click", a chime for "truck_bought", a rumble
// for an engine, noise for a crash, a short beep for anything else).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio.h"

namespace client {

// The mixing core, free of SDL so it can be tested; the caller serialises calls.
class SynthMixer {
 public:
  static constexpr int kRate = 44100;

  // `volume` already holds the listener's share; the mixer keeps the source's own
  // share so that a later listener change rescales what plays.
  void play(const void* source, const eng::AudioClip& clip, float volume, bool loop, bool oneShot);
  void stop(const void* source);
  void setVolume(const void* source, float volume);
  void setListener(float volume);
  // Adds nothing and leaves silence when nothing plays; mono samples in -1..1.
  void mix(float* out, int frames);
  size_t playing() const { return voices_.size(); }

  // The samples made up for a clip name (cached).
  const std::vector<float>& sound(const std::string& name);

 private:
  struct Voice {
    const void* source;
    const std::vector<float>* samples;
    size_t pos = 0;
    size_t end = 0;  // non-looping: where it stops
    float own = 1.f;
    bool loop = false;
    bool oneShot = false;
  };
  std::vector<Voice> voices_;
  std::unordered_map<std::string, std::unique_ptr<std::vector<float>>> sounds_;
  float listener_ = 1.f;
};

class SdlAudio : public eng::AudioDevice {
 public:
  // Opens the default output; ok() is false (and the game stays silent) when there is none.
  explicit SdlAudio(float listenerVolume);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;
  bool ok() const { return device_ != 0; }
  // Holds the sound where it is (a full-screen advert over the game) or lets it go on.
  void setPaused(bool paused);
  bool paused() const { return paused_; }

  void play(const eng::AudioSource& source, const eng::AudioClip& clip, float volume, bool loop) override;
  void playOneShot(const eng::AudioSource& source, const eng::AudioClip& clip, float volume) override;
  void stop(const eng::AudioSource& source) override;
  void volumeChanged(const eng::AudioSource* source, float volume) override;

 private:
  static void callback(void* self, uint8_t* stream, int len);
  uint32_t device_ = 0;
  bool started_ = false;
  bool paused_ = false;
  SynthMixer mixer_;
  std::vector<float> scratch_;
};

}  // namespace client
