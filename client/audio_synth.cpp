#include "client/audio_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace client {

namespace {

constexpr float kTau = 6.2831853f;

struct Noise {
  uint32_t s;
  explicit Noise(uint32_t seed) : s(seed ? seed : 1u) {}
  float operator()() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s) / 2147483648.f - 1.f;
  }
};

// One-pole low-pass, `k` 0..1 (higher lets more through).
struct LowPass {
  float y = 0.f;
  float operator()(float x, float k) { return y += (x - y) * k; }
};

// A band of noise: the difference of two low-passes.
struct Band {
  LowPass a, b;
  float operator()(float x, float hi, float lo) { return a(x, hi) - b(x, lo); }
};

// Blends the tail into the head so that a loop has no seam.
void seamless(std::vector<float>& s, size_t fade) {
  fade = std::min(fade, s.size() / 2);
  for (size_t i = 0; i < fade; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(fade);
    size_t tail = s.size() - fade + i;
    s[i] = s[i] * t + s[tail] * (1.f - t);
  }
  s.resize(s.size() - fade);
  // A loop plays on and on: any offset from zero would sit in the mix as a constant.
  double mean = 0.0;
  for (float v : s) mean += v;
  mean /= static_cast<double>(std::max<size_t>(1, s.size()));
  for (float& v : s) v -= static_cast<float>(mean);
}

void normalise(std::vector<float>& s, float peak) {
  float m = 0.f;
  for (float v : s) m = std::max(m, std::abs(v));
  if (m > 0.f)
    for (float& v : s) v *= peak / m;
}

float midi(int note) { return 440.f * std::pow(2.f, (note - 69) / 12.f); }

// A plucked, slightly detuned saw with its own envelope.
float synthNote(float f, float t, float decay) {
  if (t < 0.f) return 0.f;
  float env = std::min(1.f, t * 200.f) * std::exp(-t * decay);
  float a = std::fmod(f * t, 1.f) * 2.f - 1.f;
  float b = std::fmod(f * 1.006f * t, 1.f) * 2.f - 1.f;
  return (a + b) * 0.5f * env;
}

std::vector<float> engineLoop(float R) {
  // One second at 50 Hz firing: whole cycles of every partial, so it loops cleanly.
  size_t n = static_cast<size_t>(R);
  std::vector<float> s(n);
  Noise rnd(7);
  LowPass lp, lp2;
  for (size_t i = 0; i < n; ++i) {
    float t = i / R;
    float fire = 0.5f + 0.5f * std::sin(kTau * 50.f * t);
    fire = fire * fire * fire;
    float body = 0.55f * std::sin(kTau * 50.f * t) + 0.3f * std::sin(kTau * 100.f * t + 0.4f) +
                 0.18f * std::sin(kTau * 150.f * t + 1.1f) + 0.1f * std::sin(kTau * 25.f * t);
    float grit = lp(rnd(), 0.25f) * (0.4f + fire);
    s[i] = lp2(body * (0.6f + 0.6f * fire) + 0.5f * grit, 0.5f);
  }
  seamless(s, static_cast<size_t>(R * 0.05f));
  normalise(s, 0.5f);
  return s;
}

std::vector<float> skidLoop(float R) {
  size_t n = static_cast<size_t>(R * 1.2f);
  std::vector<float> s(n);
  Noise rnd(11);
  Band band;
  for (size_t i = 0; i < n; ++i) {
    float t = i / R;
    float squeal = std::sin(kTau * (1150.f + 60.f * std::sin(kTau * 3.3f * t)) * t);
    s[i] = 0.7f * band(rnd(), 0.35f, 0.05f) + 0.25f * squeal * (0.7f + 0.3f * std::sin(kTau * 7.f * t));
  }
  seamless(s, static_cast<size_t>(R * 0.1f));
  normalise(s, 0.45f);
  return s;
}

std::vector<float> thrusterLoop(float R) {
  size_t n = static_cast<size_t>(R * 1.5f);
  std::vector<float> s(n);
  Noise rnd(13);
  LowPass lo, mid;
  for (size_t i = 0; i < n; ++i) {
    float t = i / R;
    float x = rnd();
    float flutter = 0.8f + 0.2f * std::sin(kTau * 17.f * t);
    s[i] = (0.8f * lo(x, 0.04f) * 6.f + 0.35f * mid(x, 0.3f)) * flutter;
  }
  seamless(s, static_cast<size_t>(R * 0.15f));
  normalise(s, 0.5f);
  return s;
}

std::vector<float> crowdLoop(float R) {
  // Many voices: bands of noise, each swelling on its own slow cycle.
  size_t n = static_cast<size_t>(R * 6.f);
  std::vector<float> s(n, 0.f);
  Noise rnd(17);
  for (int v = 0; v < 6; ++v) {
    Band b;
    float hi = 0.08f + 0.03f * v, lo = 0.01f + 0.004f * v;
    float rate = 0.15f + 0.09f * v, phase = v * 1.7f;
    for (size_t i = 0; i < n; ++i) {
      float t = i / R;
      float swell = 0.55f + 0.45f * std::sin(kTau * rate * t + phase);
      s[i] += b(rnd(), hi, lo) * swell;
    }
  }
  seamless(s, static_cast<size_t>(R * 0.5f));
  normalise(s, 0.4f);
  return s;
}

std::vector<float> cheer(float R) {
  size_t n = static_cast<size_t>(R * 1.6f);
  std::vector<float> s(n);
  Noise rnd(19);
  Band b1, b2;
  for (size_t i = 0; i < n; ++i) {
    float t = i / R;
    float env = std::min(1.f, t * 5.f) * std::exp(-std::max(0.f, t - 0.3f) * 2.2f);
    float whoop = std::sin(kTau * (600.f + 300.f * t) * t) * 0.08f * std::exp(-t * 3.f);
    s[i] = (b1(rnd(), 0.3f, 0.04f) + 0.6f * b2(rnd(), 0.12f, 0.02f)) * env + whoop;
  }
  normalise(s, 0.6f);
  return s;
}

std::vector<float> impact(float R) {
  size_t n = static_cast<size_t>(R * 0.6f);
  std::vector<float> s(n);
  Noise rnd(23);
  LowPass lp;
  float ph = 0.f;
  // A metal panel: a few inharmonic partials that ring out.
  const float partials[] = {310.f, 527.f, 843.f, 1290.f, 1911.f};
  for (size_t i = 0; i < n; ++i) {
    float t = i / R;
    ph += kTau * (40.f + 90.f * std::exp(-t * 18.f)) / R;
    float thump = std::sin(ph) * std::exp(-t * 9.f);
    float crunch = lp(rnd(), 0.5f) * std::exp(-t * 22.f);
    float clang = 0.f;
    for (int k = 0; k < 5; ++k) clang += std::sin(kTau * partials[k] * t + k) * std::exp(-t * (7.f + 3.f * k));
    s[i] = 0.9f * thump + 0.7f * crunch + 0.12f * clang;
  }
  normalise(s, 0.9f);
  return s;
}

std::vector<float> sting(float R, bool won) {
  size_t n = static_cast<size_t>(R * 2.2f);
  std::vector<float> s(n, 0.f);
  // Won: a rising major arpeggio onto a held chord. Lost: a falling minor line.
  const int winNotes[] = {60, 64, 67, 72};
  const int loseNotes[] = {67, 63, 60, 55};
  const int* notes = won ? winNotes : loseNotes;
  for (int k = 0; k < 4; ++k) {
    float start = k * 0.16f;
    float f = midi(notes[k]);
    for (size_t i = static_cast<size_t>(start * R); i < n; ++i) {
      float t = i / R - start;
      s[i] += synthNote(f, t, k == 3 ? 1.6f : 3.5f);
    }
  }
  if (won)  // the chord under the last note
    for (int note : {60, 64, 67})
      for (size_t i = static_cast<size_t>(0.48f * R); i < n; ++i) s[i] += 0.5f * synthNote(midi(note - 12), i / R - 0.48f, 1.5f);
  normalise(s, 0.6f);
  return s;
}

// The result panel's coins: a short bright ping per step of the count, and a
// two-note chime (a fifth, then the octave) when it reaches the sum.
std::vector<float> coinTick(float R) {
  size_t n = static_cast<size_t>(R * 0.09f);
  std::vector<float> s(n);
  for (size_t i = 0; i < n; ++i) {
    float t = i / R;
    s[i] = (std::sin(kTau * 1760.f * t) + 0.5f * std::sin(kTau * 2637.f * t)) * std::exp(-t * 45.f) *
           std::min(1.f, t * 800.f);
  }
  normalise(s, 0.5f);
  return s;
}

std::vector<float> coinTotal(float R) {
  size_t n = static_cast<size_t>(R * 0.6f);
  std::vector<float> s(n, 0.f);
  const int notes[] = {79, 84};
  for (int k = 0; k < 2; ++k)
    for (size_t i = static_cast<size_t>(k * 0.08f * R); i < n; ++i) s[i] += synthNote(midi(notes[k]), i / R - k * 0.08f, 5.f);
  normalise(s, 0.55f);
  return s;
}

// A drum hit at time t after its start.
float kick(float t) { return t < 0.f ? 0.f : std::sin(kTau * (50.f * t + 60.f * (1.f - std::exp(-t * 30.f)) / 30.f)) * std::exp(-t * 10.f); }

std::vector<float> music(float R, bool arena) {
  // Four bars of four beats, looped: a chord progression with a bass line, and
  // for the arena a driving beat.
  const float bpm = arena ? 132.f : 100.f;
  const float beat = 60.f / bpm;
  const int bars = 4;
  size_t n = static_cast<size_t>(beat * 4 * bars * R);
  std::vector<float> s(n, 0.f);
  const int menuChords[4][3] = {{57, 60, 64}, {53, 57, 60}, {60, 64, 67}, {55, 59, 62}};
  const int arenaChords[4][3] = {{52, 55, 59}, {52, 55, 59}, {48, 52, 55}, {50, 54, 57}};
  const auto& chords = arena ? arenaChords : menuChords;
  Noise rnd(29);
  LowPass hatLp;
  for (size_t i = 0; i < n; ++i) {
    float t = i / R;
    int b = static_cast<int>(t / beat);  // beat index in the loop
    float tb = t - b * beat;             // time into the beat
    int bar = (b / 4) % bars;
    float v = 0.f;
    // Pads: the bar's chord, swelling on each bar.
    float tbar = t - (b / 4) * 4 * beat;
    for (int k = 0; k < 3; ++k) {
      float f = midi(chords[bar][k]);
      v += 0.12f * std::sin(kTau * f * t) * (0.6f + 0.4f * std::exp(-tbar * 1.5f));
    }
    // Bass: the root, on every beat (arena: every half beat).
    float step = arena ? beat * 0.5f : beat;
    float ts = std::fmod(t, step);
    v += 0.35f * synthNote(midi(chords[bar][0] - 24), ts, 6.f);
    // Lead: an arpeggio of the chord, eighth notes.
    int eighth = static_cast<int>(t / (beat * 0.5f));
    float te = t - eighth * beat * 0.5f;
    int note = chords[bar][eighth % 3] + 12 * ((eighth / 3) % 2);
    v += (arena ? 0.12f : 0.16f) * synthNote(midi(note), te, 7.f);
    if (arena) {
      v += 0.55f * kick(tb);                                        // every beat
      if (b % 2 == 1) v += 0.25f * rnd() * std::exp(-tb * 18.f);    // snare on 2 and 4
      float th = std::fmod(t, beat * 0.5f);
      float hat = rnd() - hatLp(rnd(), 0.6f);
      v += 0.08f * hat * std::exp(-th * 60.f);
    }
    s[i] = v;
  }
  // A short blend of the tail into the head keeps the ringing notes from clicking at the loop.
  seamless(s, static_cast<size_t>(R * 0.02f));
  normalise(s, 0.55f);
  return s;
}

}  // namespace

std::vector<float> synthesize(const std::string& name, int rate) {
  const float R = static_cast<float>(rate);
  if (name == "engine_loop") return engineLoop(R);
  if (name == "skid") return skidLoop(R);
  if (name == "thruster_roar") return thrusterLoop(R);
  if (name == "crowd") return crowdLoop(R);
  if (name == "cheer") return cheer(R);
  if (name == "impact") return impact(R);
  if (name == "sting_win") return sting(R, true);
  if (name == "sting_lose") return sting(R, false);
  if (name == "coin_tick") return coinTick(R);
  if (name == "coin_total") return coinTotal(R);
  if (name == "music_menu") return music(R, false);
  if (name == "music_arena") return music(R, true);
  return {};
}

}  // namespace client
