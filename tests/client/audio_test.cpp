// The desktop sound mixer: what plays, for how long, and at what volume.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "client/audio.h"

namespace {

float loudness(client::SynthMixer& m, float seconds) {
  std::vector<float> buf(static_cast<size_t>(seconds * client::SynthMixer::kRate));
  m.mix(buf.data(), static_cast<int>(buf.size()));
  float peak = 0.f;
  for (float v : buf) peak = std::max(peak, std::abs(v));
  return peak;
}

TEST(SynthMixer, ClipsEndLoopsRunStopsAndVolumesFollowTheListener) {
  client::SynthMixer m;
  int a = 0, b = 0;
  m.play(&a, eng::AudioClip{"button_click", 0.2f}, 1.f, false, false);
  EXPECT_GT(loudness(m, 0.05f), 0.05f);
  loudness(m, 0.5f);
  EXPECT_EQ(m.playing(), 0u) << "a click ends by itself";
  EXPECT_EQ(loudness(m, 0.05f), 0.f);

  // A clip ends at its length when that comes before the end of its sound.
  m.play(&a, eng::AudioClip{"truck_bought", 0.05f}, 1.f, false, false);
  loudness(m, 0.06f);
  EXPECT_EQ(m.playing(), 0u);

  // A loop runs until stopped; a one-shot on the same source outlives the stop.
  m.play(&b, eng::AudioClip{"engine", 1.f}, 1.f, true, false);
  loudness(m, 3.f);
  EXPECT_GT(loudness(m, 0.1f), 0.05f);
  m.play(&b, eng::AudioClip{"crash", 1.f}, 1.f, false, true);
  m.stop(&b);
  EXPECT_EQ(m.playing(), 1u);
  loudness(m, 1.f);
  EXPECT_EQ(m.playing(), 0u);

  // Playing again restarts rather than doubling; listener 0 silences, and
  // turning it back up restores the source's own volume.
  m.play(&b, eng::AudioClip{"engine", 1.f}, 0.5f, true, false);
  m.play(&b, eng::AudioClip{"engine", 1.f}, 0.5f, true, false);
  EXPECT_EQ(m.playing(), 1u);
  float half = loudness(m, 0.1f);
  m.setListener(0.f);
  EXPECT_EQ(loudness(m, 0.1f), 0.f);
  m.setListener(1.f);
  EXPECT_NEAR(loudness(m, 0.1f), half, 0.01f);
  m.setVolume(&b, 0.f);
  EXPECT_EQ(loudness(m, 0.1f), 0.f);
}

}  // namespace
