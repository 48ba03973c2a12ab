/*
 * Turns the engine's sound calls into mixed mono samples, for a speaker or a WAV file. SdlAudio
 * passes the calls to SynthMixer, which keeps a list of voices and makes a clip's samples once, on
 * first use. With a speaker, SDL's callback pulls the mix and, while recording, leaves a copy for
 * lateUpdate to write; in Frames mode lateUpdate mixes and writes by itself. The mixer and played_
 * are shared with the callback, so engine calls change them between lock and unlock while the
 * device is open.
 */
#include "client/audio.h"

#include <SDL.h>

#include "client/audio_synth.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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
  // Xorshift from a fixed seed, so a name gets the same noise each time it is made. The seed must
  // not be zero, or the state would stay zero. Dividing by 2^31 and taking off 1 maps the 32 bits
  // to -1..1.
  uint32_t noise = 0x9E3779B9u;
  auto rnd = [&] {
    noise ^= noise << 13;
    noise ^= noise >> 17;
    noise ^= noise << 5;
    return static_cast<float>(noise) / 2147483648.f - 1.f;
  };
  // The first branch that matches wins, and a word matches anywhere in the name: "menu_button" is
  // a click, not music. Moving a branch changes which sound such names get.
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
      // Each note gets 0.12 s and the last rings on: at t = 0.40 s the division gives 3, held to
      // 2, so tk is 0.16 s into the 1320 Hz note.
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
      // The pitch falls from 440 Hz to about 220 Hz over 0.6 s. The phase is summed step by step
      // because sin(kTau * f(t) * t) with a changing f would fall twice as fast.
      ph += kTau * (440.f - 366.f * t) / R;
      s[i] = 0.3f * std::sin(ph) * (1.f - t / 0.6f);
    }
  } else if (has(n, {"music", "theme", "bgm", "menu", "song"})) {
    length(2.f);  // whole cycles of each note in two seconds
    for (size_t i = 0; i < s.size(); ++i) {
      float t = i / R;
      // The 0.5 Hz swell makes exactly one cycle in the two seconds, so the loudness also meets
      // itself at the loop.
      s[i] = 0.05f * (std::sin(kTau * 220.f * t) + std::sin(kTau * 275.f * t) + std::sin(kTau * 330.f * t)) *
             (0.6f + 0.4f * std::sin(kTau * 0.5f * t));
    }
  } else {
    length(0.15f);
    // The hash picks a pitch from 500 to 999 Hz, so that different unknown names tend to sound
    // different.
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
  // A null slot means the name has not been made yet. Entries are never removed or changed
  // afterwards, so the sample pointers held by voices stay good.
  if (!slot) {
    std::vector<float> own = synthesize(name, kRate);
    slot = std::make_unique<std::vector<float>>(own.empty() ? makeUp(name) : std::move(own));
  }
  return *slot;
}

void SynthMixer::play(const void* source, const eng::AudioClip& clip, float volume, bool loop, bool oneShot,
                      float pitch) {
  // A source has at most one voice of its own, which a new play replaces; one-shots pile up beside
  // it and run to their end.
  if (!oneShot) stop(source);
  const std::vector<float>& s = sound(clip.name);
  // An empty sound must not become a voice: mix wraps a loop by subtracting the size, and with
  // size 0 that would never finish.
  if (s.empty()) return;
  Voice v{source, &s};
  v.loop = loop && !oneShot;
  v.oneShot = oneShot;
  v.rate = std::clamp(pitch, 0.25f, 4.f);
  // A clip ends at its length or where its made-up sound does, whichever comes first.
  size_t byLength = clip.length > 0.f ? static_cast<size_t>(clip.length * kRate) : s.size();
  // At least one sample is kept however short the clip. A length of 0.25 s asks for 11025 samples,
  // but a made-up sound of 6615 ends it there. Loops ignore this and use the whole sound.
  v.end = std::min(s.size(), std::max<size_t>(1, byLength));
  // Takes the listener's share back out: volume 0.4 under a listener at 0.5 stores 0.8, and
  // raising the listener to 1 then plays it at 0.8. With the listener at zero there is nothing to
  // divide by.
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

void SynthMixer::setPitch(const void* source, float pitch) {
  for (auto& v : voices_)
    if (v.source == source && !v.oneShot) v.rate = std::clamp(pitch, 0.25f, 4.f);
}

void SynthMixer::setListener(float volume) { listener_ = std::clamp(volume, 0.f, 1.f); }

void SynthMixer::mix(float* out, int frames) {
  std::fill(out, out + frames, 0.f);
  for (auto& v : voices_) {
    // A silent listener does not hold voices back: they still advance, and are heard at the right
    // place when the volume returns.
    const float gain = v.own * listener_;
    const auto& s = *v.samples;
    const double size = static_cast<double>(s.size());
    for (int i = 0; i < frames; ++i) {
      if (v.loop) {
        while (v.pos >= size) v.pos -= size;
      } else if (v.pos >= static_cast<double>(v.end)) {
        break;
      }
      // Linear between neighbours, so a pitched clip has no zipper noise; a loop wraps to its head.
      size_t k = static_cast<size_t>(v.pos);
      // At pos 10.25 the output is three quarters of sample 10 and one quarter of sample 11.
      float frac = static_cast<float>(v.pos - static_cast<double>(k));
      size_t next = k + 1 < s.size() ? k + 1 : (v.loop ? 0 : k);
      out[i] += (s[k] + (s[next] - s[k]) * frac) * gain;
      v.pos += v.rate;
    }
  }
  std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.pos >= static_cast<double>(v.end); });
  // A soft knee over 0.8 rather than a hard clip: a pile-up of loud sounds stays round.
  for (int i = 0; i < frames; ++i) {
    float x = out[i], a = std::abs(x);
    // Below 0.8 nothing changes. A sum of 1.2 becomes 0.8 + 0.2 * tanh(2), about 0.993, so the
    // result cannot pass 1 and the sign is kept.
    if (a > 0.8f) x = std::copysign(0.8f + 0.2f * std::tanh((a - 0.8f) / 0.2f), x);
    out[i] = x;
  }
}

namespace {
// SDL's record of a device's sample format, taken from the opener's signature.
template <class F>
struct DeviceFormatOf;
// Argument 2 is the wanted format, a pointer to const. Stripping the pointer first and then the
// const leaves a plain struct that can be filled in.
template <class R, class... A>
struct DeviceFormatOf<R (*)(A...)> {
  using type = std::remove_cv_t<std::remove_pointer_t<std::tuple_element_t<2, std::tuple<A...>>>>;
};
using DeviceFormat = DeviceFormatOf<decltype(&SDL_OpenAudioDevice)>::type;
}  // namespace

bool WavWriter::open(const std::string& path, int rate) {
  // Finishes any earlier recording first. The old error must then go, since put refuses to write
  // while one is set.
  close();
  error_.clear();
  // With O_NONBLOCK a FIFO without a reader fails at once; one that has a reader opens, and is
  // turned away by the type check below.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISDIR(st.st_mode)) {
    error_ = "not a regular file";
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  samples_ = 0;
  sinceFix_ = 0;
  uint8_t head[44];
  auto u32 = [&](size_t at, uint32_t v) { std::memcpy(head + at, &v, 4); };
  auto u16 = [&](size_t at, uint16_t v) { std::memcpy(head + at, &v, 2); };
  std::memcpy(head, "RIFF", 4);
  // The RIFF size counts what follows its own field: 36 bytes of header with no samples yet.
  // fixSizes later rewrites this field and the one at 40.
  u32(4, 36);
  std::memcpy(head + 8, "WAVEfmt ", 8);
  u32(16, 16);
  u16(20, 1);  // PCM
  u16(22, 1);  // mono
  u32(24, static_cast<uint32_t>(rate));
  u32(28, static_cast<uint32_t>(rate) * 2);
  u16(32, 2);
  u16(34, 16);
  std::memcpy(head + 36, "data", 4);
  u32(40, 0);
  return put(head, sizeof head);
}

bool WavWriter::put(const void* bytes, size_t n, long long at) {
  if (fd_ < 0 || failed()) return false;
  const char* p = static_cast<const char*>(bytes);
  while (n > 0) {
    // Without a position the bytes go at the end of what is written. pwrite leaves the file offset
    // alone, so patching the header does not disturb the next append. Either may write only a
    // part, hence the loop.
    ssize_t w = at < 0 ? ::write(fd_, p, n) : ::pwrite(fd_, p, n, static_cast<off_t>(at));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      error_ = w < 0 ? std::strerror(errno) : "nothing written";
      eng::log::error("audio: the recording stopped: " + error_);
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
    if (at >= 0) at += w;
  }
  return true;
}

void WavWriter::write(const float* samples, size_t n) {
  if (fd_ < 0 || failed()) return;
  std::vector<int16_t> pcm(n);
  // Clamping comes before scaling so that a sample past full level cannot wrap to the opposite
  // sign.
  for (size_t i = 0; i < n; ++i) pcm[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.f, 1.f) * 32767.f));
  if (!put(pcm.data(), n * 2)) return;
  samples_ += n;
  sinceFix_ += n;
  if (sinceFix_ >= static_cast<size_t>(SynthMixer::kRate)) fixSizes();  // about once a second
}

void WavWriter::fixSizes() {
  sinceFix_ = 0;
  // Two bytes a sample: after one second, 44100 samples give data 88200 and riff 88236.
  uint32_t data = static_cast<uint32_t>(samples_ * 2), riff = 36 + data;
  if (put(&riff, 4, 4)) put(&data, 4, 40);
}

bool WavWriter::close() {
  // Closing again is harmless and repeats the result of the last recording.
  if (fd_ < 0) return !failed();
  fixSizes();
  if (::close(fd_) != 0 && !failed()) error_ = std::strerror(errno);
  fd_ = -1;
  return !failed();
}

SdlAudio::SdlAudio(float listenerVolume, Drive drive) : drive_(drive) {
  mixer_.setListener(listenerVolume);
  if (drive_ == Drive::Frames) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    eng::log::warning(std::string("audio: no sound: ") + SDL_GetError());
    return;
  }
  // Kept apart from device_: if opening the device fails, the subsystem still has to be shut down.
  started_ = true;
  DeviceFormat want{};
  want.freq = SynthMixer::kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &SdlAudio::callback;
  want.userdata = this;
  DeviceFormat got{};
  // Allowing no changes makes SDL convert for the hardware, so the callback can count on mono
  // floats at kRate.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (!device_) {
    eng::log::warning(std::string("audio: no sound: ") + SDL_GetError());
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
  // Closing the device ends the callback, so what is left in played_ can be written without the
  // lock.
  if (device_) SDL_CloseAudioDevice(device_);
  if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (!played_.empty()) wav_.write(played_.data(), played_.size());
  wav_.close();
}

bool SdlAudio::finishRecording(std::string& error) {
  lock();
  std::vector<float> rest;
  // Taking the samples and clearing recording_ under one lock means the callback can add nothing
  // after the last batch. The disk is written after unlocking.
  rest.swap(played_);
  recording_ = false;
  unlock();
  if (!rest.empty()) wav_.write(rest.data(), rest.size());
  bool ok = wav_.close();
  error = wav_.error();
  return ok;
}

void SdlAudio::attach(eng::Engine& e) {
  // Leaves the earlier engine first, so that this is registered with one engine at most.
  detach();
  engine_ = &e;
  e.addSystem(this);
}

void SdlAudio::detach() {
  if (!engine_) return;
  engine_->removeSystem(this);
  engine_ = nullptr;
}

bool SdlAudio::record(const std::string& path) {
  lock();
  bool opened = wav_.open(path, SynthMixer::kRate);
  recording_ = opened;
  unlock();
  if (!opened) eng::log::error("audio: cannot write the recording " + path + ": " + wav_.error());
  else eng::log::info("audio: recording the mix to " + path);
  return opened;
}

void SdlAudio::lock() {
  // In Frames mode there is no device and no callback, so there is nothing to lock.
  if (device_) SDL_LockAudioDevice(device_);
}
void SdlAudio::unlock() {
  if (device_) SDL_UnlockAudioDevice(device_);
}

void SdlAudio::lateUpdate(float) {
  if (drive_ == Drive::Frames) {
    if (paused_) return;  // held, as a speaker would be
    // Unscaled: music and the crowd go on while the game is paused.
    owed_ += static_cast<double>(engine_ ? engine_->time().unscaledDeltaTime : 0.f) * SynthMixer::kRate;
    // Whole samples are mixed and the fraction is carried over: a frame of 1/144 s owes 306.25, so
    // about every fourth frame mixes 307 instead of 306.
    int n = static_cast<int>(owed_);
    owed_ -= n;
    if (n <= 0) return;
    scratch_.resize(static_cast<size_t>(n));
    mixer_.mix(scratch_.data(), n);
    if (recording_) wav_.write(scratch_.data(), scratch_.size());
    return;
  }
  if (!recording_) return;
  std::vector<float> out;
  lock();
  // Only the swap happens under the lock; a slow disk then cannot hold up the callback and make
  // the sound stutter.
  out.swap(played_);
  unlock();
  wav_.write(out.data(), out.size());
}

void SdlAudio::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlAudio::callback(void* self, uint8_t* stream, int len) {
  auto* a = static_cast<SdlAudio*>(self);
  int n = len / static_cast<int>(sizeof(float));
  float* out = reinterpret_cast<float*>(stream);
  a->mixer_.mix(out, n);
  // Copied after the mix, so the file gets just what the speaker gets. played_ grows until the
  // next lateUpdate takes it.
  if (a->recording_) a->played_.insert(a->played_.end(), out, out + n);
}

void SdlAudio::play(const eng::AudioSource& source, const eng::AudioClip& clip, float volume, bool loop) {
  if (!ok()) return;
  lock();
  // The mixer uses the source's address only as a key and never reads through it.
  mixer_.play(&source, clip, volume, loop, false, source.pitch());
  unlock();
}

void SdlAudio::playOneShot(const eng::AudioSource& source, const eng::AudioClip& clip, float volume, float pitch) {
  if (!ok()) return;
  lock();
  mixer_.play(&source, clip, volume, false, true, pitch);
  unlock();
}

void SdlAudio::stop(const eng::AudioSource& source) {
  if (!ok()) return;
  lock();
  mixer_.stop(&source);
  unlock();
}

void SdlAudio::volumeChanged(const eng::AudioSource* source, float volume) {
  if (!ok()) return;
  lock();
  // A null source means that the listener's own volume changed, which rescales all voices at the
  // next mix.
  if (source) {
    mixer_.setVolume(source, volume);
  } else {
    mixer_.setListener(volume);
  }
  unlock();
}

void SdlAudio::pitchChanged(const eng::AudioSource& source, float pitch) {
  if (!ok()) return;
  lock();
  mixer_.setPitch(&source, pitch);
  unlock();
}

}  // namespace client
