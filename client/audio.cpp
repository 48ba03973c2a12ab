#include "client/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <tuple>
#include <type_traits>

#include "engine/core/log.h"

namespace client {

namespace {

constexpr float kTau = 6.2831853f;

bool has(const std::string& s, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (s.find(w) != std::string::npos) return true;
  return false;
}

// Samples for a name: what the word in it suggests.
std::vector<float> makeUp(const std::string& rawName) {
  std::string n = rawName;
  for (auto& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const float R = static_cast<float>(SynthMixer::kRate);
  std::vector<float> s;
  auto length = [&](float seconds) { s.assign(static_cast<size_t>(seconds * R), 0.f); };
  uint32_t noise = 0x9E3779B9u;
  auto rnd = [&] {
    noise ^= noise << 13;
    noise ^= noise >> 17;
    noise ^= noise << 5;
    return static_cast<float>(noise) / 2147483648.f - 1.f;
  };
  if (has(n, {"click", "button", "tap"})) {
    length(0.06f);
    for (size_t i = 0; i < s.size(); ++i) {
      float t = i / R;
      s[i] = 0.35f * std::sin(kTau * 1400.f * t) * std::exp(-t * 70.f);
    }
  } else if (has(n, {"bought", "buy", "coin", "reward", "win", "complete", "unlock"})) {
    length(0.42f);
    const float notes[] = {660.f, 880.f, 1320.f};
    for (size_t i = 0; i < s.size(); ++i) {
      float t = i / R;
      int k = std::min(2, static_cast<int>(t / 0.12f));
      float tk = t - k * 0.12f;
      s[i] = 0.3f * std::sin(kTau * notes[k] * t) * std::exp(-tk * 12.f);
    }
  } else if (has(n, {"crash", "hit", "ram", "collide", "impact", "wreck", "explo", "bump"})) {
    length(0.35f);
    float lp = 0.f;
    for (size_t i = 0; i < s.size(); ++i) {
      float t = i / R;
      lp += (rnd() - lp) * 0.18f;
      s[i] = 0.8f * lp * std::exp(-t * 9.f);
    }
  } else if (has(n, {"engine", "motor", "idle", "drive"})) {
    length(0.5f);  // 35 whole cycles of 70 Hz: loops without a seam
    for (size_t i = 0; i < s.size(); ++i) {
      float ph = std::fmod(70.f * i / R, 1.f);
      s[i] = 0.12f * (2.f * ph - 1.f) + 0.06f * std::sin(kTau * 140.f * i / R);
    }
  } else if (has(n, {"thrust", "nitro", "boost", "jet", "fire"})) {
    length(0.5f);
    float lp = 0.f;
    for (auto& v : s) {
      lp += (rnd() - lp) * 0.08f;
      v = 0.5f * lp;
    }
  } else if (has(n, {"fail", "lose", "lost", "over"})) {
    length(0.6f);
    float ph = 0.f;
    for (size_t i = 0; i < s.size(); ++i) {
      float t = i / R;
      ph += kTau * (440.f - 366.f * t) / R;
      s[i] = 0.3f * std::sin(ph) * (1.f - t / 0.6f);
    }
  } else if (has(n, {"music", "theme", "bgm", "menu", "song"})) {
    length(2.f);  // whole cycles of each note in two seconds
    for (size_t i = 0; i < s.size(); ++i) {
      float t = i / R;
      s[i] = 0.05f * (std::sin(kTau * 220.f * t) + std::sin(kTau * 275.f * t) + std::sin(kTau * 330.f * t)) *
             (0.6f + 0.4f * std::sin(kTau * 0.5f * t));
    }
  } else {
    length(0.15f);
    float f = 500.f + static_cast<float>(std::hash<std::string>{}(n) % 500);
    for (size_t i = 0; i < s.size(); ++i) {
      float t = i / R;
      s[i] = 0.25f * std::sin(kTau * f * t) * std::exp(-t * 20.f);
    }
  }
  return s;
}

}  // namespace

const std::vector<float>& SynthMixer::sound(const std::string& name) {
  auto& slot = sounds_[name];
  if (!slot) slot = std::make_unique<std::vector<float>>(makeUp(name));
  return *slot;
}

void SynthMixer::play(const void* source, const eng::AudioClip& clip, float volume, bool loop, bool oneShot) {
  if (!oneShot) stop(source);
  const std::vector<float>& s = sound(clip.name);
  if (s.empty()) return;
  Voice v{source, &s};
  v.loop = loop && !oneShot;
  v.oneShot = oneShot;
  // A clip ends at its length or where its made-up sound does, whichever comes first.
  size_t byLength = clip.length > 0.f ? static_cast<size_t>(clip.length * kRate) : s.size();
  v.end = std::min(s.size(), std::max<size_t>(1, byLength));
  v.own = listener_ > 0.f ? volume / listener_ : 1.f;
  voices_.push_back(v);
}

void SynthMixer::stop(const void* source) {
  std::erase_if(voices_, [&](const Voice& v) { return v.source == source && !v.oneShot; });
}

void SynthMixer::setVolume(const void* source, float volume) {
  for (auto& v : voices_)
    if (v.source == source && !v.oneShot) v.own = listener_ > 0.f ? volume / listener_ : v.own;
}

void SynthMixer::setListener(float volume) { listener_ = std::clamp(volume, 0.f, 1.f); }

void SynthMixer::mix(float* out, int frames) {
  std::fill(out, out + frames, 0.f);
  for (auto& v : voices_) {
    const float gain = v.own * listener_;
    const auto& s = *v.samples;
    for (int i = 0; i < frames; ++i) {
      if (v.loop) {
        if (v.pos >= s.size()) v.pos = 0;
      } else if (v.pos >= v.end) {
        break;
      }
      out[i] += s[v.pos++] * gain;
    }
  }
  std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.pos >= v.end; });
  for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
}

namespace {
// SDL's record of a device's sample format, taken from the opener's signature.
template <class F>
struct DeviceFormatOf;
template <class R, class... A>
struct DeviceFormatOf<R (*)(A...)> {
  using type = std::remove_cv_t<std::remove_pointer_t<std::tuple_element_t<2, std::tuple<A...>>>>;
};
using DeviceFormat = DeviceFormatOf<decltype(&SDL_OpenAudioDevice)>::type;
}  // namespace

SdlAudio::SdlAudio(float listenerVolume) {
  mixer_.setListener(listenerVolume);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    eng::log::warning(std::string("audio: no sound: ") + SDL_GetError());
    return;
  }
  started_ = true;
  DeviceFormat want{};
  want.freq = SynthMixer::kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &SdlAudio::callback;
  want.userdata = this;
  DeviceFormat got{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (!device_) {
    eng::log::warning(std::string("audio: no sound: ") + SDL_GetError());
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
  if (device_) SDL_CloseAudioDevice(device_);
  if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlAudio::callback(void* self, uint8_t* stream, int len) {
  auto* a = static_cast<SdlAudio*>(self);
  a->mixer_.mix(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float)));
}

void SdlAudio::play(const eng::AudioSource& source, const eng::AudioClip& clip, float volume, bool loop) {
  if (!device_) return;
  SDL_LockAudioDevice(device_);
  mixer_.play(&source, clip, volume, loop, false);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::playOneShot(const eng::AudioSource& source, const eng::AudioClip& clip, float volume) {
  if (!device_) return;
  SDL_LockAudioDevice(device_);
  mixer_.play(&source, clip, volume, false, true);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::stop(const eng::AudioSource& source) {
  if (!device_) return;
  SDL_LockAudioDevice(device_);
  mixer_.stop(&source);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::volumeChanged(const eng::AudioSource* source, float volume) {
  if (!device_) return;
  SDL_LockAudioDevice(device_);
  if (source) {
    mixer_.setVolume(source, volume);
  } else {
    mixer_.setListener(volume);
  }
  SDL_UnlockAudioDevice(device_);
}

}  // namespace client
