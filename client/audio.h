#pragma once
// Sound on the desktop: the engine's AudioDevice on an SDL audio device. The
// game ships no sound files: its own sounds are made in code (audio_synth.h),
// and any other clip is made up from its name (a click for "button_click", a
// chime for "truck_bought", noise for a crash, a short beep for anything else).
//
// The mix can be written to a WAV file as it is played. Without a speaker (or
// in fixed-step runs) the device is pulled by frame time instead: each engine
// frame mixes exactly its own unscaled duration, so a recording of a counted
// run comes out the same every time.
#include <cstdint>
#include <fstream>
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
  void play(const void* source, const eng::AudioClip& clip, float volume, bool loop, bool oneShot,
            float pitch = 1.f);
  void stop(const void* source);
  void setVolume(const void* source, float volume);
  void setPitch(const void* source, float pitch);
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
    double pos = 0.0;  // in samples of the clip, advanced by `rate` per output sample
    size_t end = 0;    // non-looping: where it stops
    double rate = 1.0;
    float own = 1.f;
    bool loop = false;
    bool oneShot = false;
  };
  std::vector<Voice> voices_;
  std::unordered_map<std::string, std::unique_ptr<std::vector<float>>> sounds_;
  float listener_ = 1.f;
};

// 16-bit mono PCM, sizes fixed up as it goes, so a run cut short still leaves a
// playable file. Every write is checked: the first failure (a full disk, the
// process's file-size limit) stops the recording and is kept as error().
class WavWriter {
 public:
  // False, with error() set, when the file cannot be opened for writing. Opening
  // never waits: a FIFO with nobody reading is refused.
  bool open(const std::string& path, int rate);
  void write(const float* samples, size_t n);
  // Fixes the sizes and closes; false when any write of the recording failed.
  bool close();
  bool isOpen() const { return fd_ >= 0; }
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  size_t samples() const { return samples_; }
  ~WavWriter() { close(); }

 private:
  bool put(const void* bytes, size_t n, long long at = -1);
  void fixSizes();
  int fd_ = -1;
  std::string error_;
  size_t samples_ = 0;
  size_t sinceFix_ = 0;
};

class SdlAudio : public eng::AudioDevice, public eng::System {
 public:
  enum class Drive {
    Speaker,  // the SDL default output pulls the mix
    Frames,   // no output: each engine frame mixes its own duration (recordings of counted runs)
  };
  // Speaker: opens the default output; ok() is false (and the game stays silent) when there is none.
  explicit SdlAudio(float listenerVolume, Drive drive = Drive::Speaker);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;
  bool ok() const { return drive_ == Drive::Frames || device_ != 0; }
  Drive drive() const { return drive_; }
  // Holds the sound where it is (a full-screen advert over the game) or lets it go on.
  void setPaused(bool paused);
  bool paused() const { return paused_; }

  // Joins the engine: its late update mixes (Frames) or writes out what the
  // speaker played (Speaker, while recording). Detach before the engine goes;
  // the device itself must outlive the engine, whose teardown stops sounds.
  void attach(eng::Engine& e);
  void detach();
  // Writes the mix to a WAV file from now on; false, with an error line, when it cannot.
  bool record(const std::string& path);
  size_t recordedSamples() const { return wav_.samples(); }
  // Ends the recording; false, with the reason, when some of it could not be written.
  bool finishRecording(std::string& error);

  void play(const eng::AudioSource& source, const eng::AudioClip& clip, float volume, bool loop) override;
  void playOneShot(const eng::AudioSource& source, const eng::AudioClip& clip, float volume, float pitch) override;
  void stop(const eng::AudioSource& source) override;
  void volumeChanged(const eng::AudioSource* source, float volume) override;
  void pitchChanged(const eng::AudioSource& source, float pitch) override;

  void lateUpdate(float dt) override;

 private:
  static void callback(void* self, uint8_t* stream, int len);
  void lock();
  void unlock();
  Drive drive_;
  uint32_t device_ = 0;
  bool started_ = false;
  bool paused_ = false;
  SynthMixer mixer_;
  std::vector<float> scratch_;
  WavWriter wav_;
  std::vector<float> played_;  // speaker: mixed by the callback, not yet written
  bool recording_ = false;
  double owed_ = 0.0;          // frames: fractional samples carried to the next frame
  eng::Engine* engine_ = nullptr;
};

}  // namespace client
