/*
 * Checks when an audio source counts a play, how long it reports itself as playing, and which
 * volumes and pitches reach the output device. Sources come from the fixture with two named clips
 * of known length, and the tests step the frames themselves. Where the device matters, a recorder
 * turns each call into a line of text and the whole list is compared, which covers order, number
 * and values at once. The engine holds the recorder by pointer and outlives it, so such a test
 * sets the device back to null before it returns.
 */
#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include "engine/camera/camera.h"

#include <string>
#include <vector>

#include "tests/support/fixtures.h"

using namespace eng;
using testing_support::EngineFixture;

namespace {

struct AudioTest : ::testing::Test, EngineFixture {
  // Fills the clip list but selects none, so a test has to call setClip or selectClip before
  // play() has anything to play.
  AudioSource* source(const char* name = "MainUtill") {
    auto* s = e().createObject(name)->addComponent<AudioSource>();
    s->clips = {{"click", 0.2f}, {"buy", 1.5f}};
    return s;
  }
};

TEST_F(AudioTest, PlaysAreCountedWithTheLastClip) {
  auto* as = source();
  frames(1);
  as->setClip(as->clips[1]);
  as->play();
  EXPECT_EQ(as->playCount(), 1);
  EXPECT_EQ(as->lastPlayed(), "buy");
  as->playOneShot(as->clips[0]);
  EXPECT_EQ(as->playCount(), 2);
  EXPECT_EQ(as->lastPlayed(), "click");
  EXPECT_EQ(as->clip().name, "buy");  // a one-shot leaves the current clip alone
  EXPECT_TRUE(as->selectClip("click"));
  // A name that is not in the list returns false and leaves the selected clip alone, which the
  // next line relies on.
  EXPECT_FALSE(as->selectClip("missing"));
  EXPECT_EQ(as->clip().name, "click");
}

TEST_F(AudioTest, NothingPlaysWithoutAClipOrWhileInactive) {
  auto* as = source();
  frames(1);
  as->play();  // no current clip yet
  as->setClip(as->clips[0]);
  as->gameObject()->setActive(false);
  as->play();
  as->playOneShot(as->clips[1]);
  EXPECT_EQ(as->playCount(), 0);
  EXPECT_FALSE(as->isPlaying());
  // One warning for each refused call: play() without a clip, then play() and playOneShot() on the
  // inactive object.
  EXPECT_EQ(log.texts(LogLevel::Warning).size(), 3u);
}

TEST_F(AudioTest, IsPlayingLastsTheClipLengthInUnscaledTime) {
  auto* as = source();
  frames(1);
  as->setClip(as->clips[1]);  // 1.5 s
  as->play();
  e().time().timeScale = 0.f;  // a paused game still hears its sounds end
  // After 1 s the 1.5 s clip is still running; 0.6 s more makes 1.6 s, just past its end.
  seconds(1.f);
  EXPECT_TRUE(as->isPlaying());
  seconds(0.6f);
  EXPECT_FALSE(as->isPlaying());

  as->loop = true;
  as->play();
  // More than three lengths of the clip, so only the loop flag can keep it playing.
  seconds(5.f);
  EXPECT_TRUE(as->isPlaying());
  as->gameObject()->setActive(false);  // deactivation stops it
  EXPECT_FALSE(as->isPlaying());
}

// Stands in for the client's speaker: records what reaches the device.
struct RecordingDevice : AudioDevice {
  std::vector<std::string> calls;
  void play(const AudioSource&, const AudioClip& c, float v, bool loop) override {
    calls.push_back("play " + c.name + " " + formatNumber(v) + (loop ? " loop" : ""));
  }
  void playOneShot(const AudioSource&, const AudioClip& c, float v, float pitch) override {
    // The pitch is written only when it is not 1: "shot buy 0.25" for a plain shot, "shot buy 0.25
    // x0.8" for a pitched one.
    calls.push_back("shot " + c.name + " " + formatNumber(v) + (pitch != 1.f ? " x" + formatNumber(pitch) : ""));
  }
  void pitchChanged(const AudioSource&, float p) override { calls.push_back("pitch " + formatNumber(p)); }
  void stop(const AudioSource&) override { calls.push_back("stop"); }
  void volumeChanged(const AudioSource* s, float v) override {
    // A null source means that the listener's own volume changed.
    calls.push_back(std::string(s ? "source " : "listener ") + formatNumber(v));
  }
};

TEST_F(AudioTest, ListenerVolumeIsPerEngineClampedAndKeptAcrossScenes) {
  RecordingDevice dev;
  AudioSystem::of(e()).setDevice(&dev);
  e().registerScene(0, "menu", [](Engine& en) { en.createObject("Menu"); });
  e().loadSceneNow(0);
  EXPECT_EQ(AudioListener::volume(), 1.f);
  AudioListener::setVolume(0.f);  // the sound-off button
  e().loadScene(0);
  frames(2);
  EXPECT_EQ(AudioListener::volume(), 0.f);

  auto* as = source();
  as->setVolume(0.5f);
  frames(1);
  as->setClip(as->clips[0]);
  as->play();  // muted by the listener, but still asked for
  EXPECT_EQ(as->playCount(), 1);
  AudioListener::setVolume(7.f);
  EXPECT_EQ(AudioListener::volume(), 1.f);
  as->playOneShot(as->clips[1], 0.5f);
  as->setMute(true);
  as->stop();
  // The device gets products, not the raw settings: 0.5 under a listener at 0 is sent as 0, and
  // the one-shot as 0.5 * 0.5 * 1 = 0.25. The listener's 7 arrives already clamped to 1, and
  // muting is sent as a source volume of 0.
  EXPECT_EQ(dev.calls, (std::vector<std::string>{"listener 0", "source 0", "play click 0", "listener 1",
                                                 "shot buy 0.25", "source 0", "stop"}));
  {
    // A new engine becomes the current one, so the static listener call now asks this engine.
    Engine other;
    EXPECT_EQ(AudioListener::volume(), 1.f);
  }
  e().makeCurrent();
  AudioSystem::of(e()).setDevice(nullptr);
}

// A spatial source is heard by its distance from the listener (the main
// camera); its pitch reaches the device while it plays.
TEST_F(AudioTest, SpatialSourcesFallOffWithDistanceAndPitchReachesTheDevice) {
  RecordingDevice dev;
  AudioSystem::of(e()).setDevice(&dev);
  auto* as = source();
  as->spatial = true;
  as->minDistance = 5.f;
  as->maxDistance = 100.f;
  struct Case {
    float d, want;
  } cases[] = {{0, 1}, {5, 1}, {10, 0.5f}, {50, 0.1f}, {90, 5.f / 90.f * 0.5f}, {100, 0}, {400, 0}};
  // Full gain up to minDistance, then minDistance / d: 5 / 10 = 0.5 and 5 / 50 = 0.1. Close to
  // maxDistance a fade comes on top, which halves the ratio at 90 and brings it to 0 at 100.
  for (auto& c : cases) EXPECT_NEAR(as->gainAtDistance(c.d), c.want, 1e-5) << c.d;

  auto* cam = e().createObject("Camera");
  cam->addComponent<Camera>();
  cam->setPosition({20, 0, 0});
  frames(1);
  as->setClip(as->clips[0]);
  as->loop = true;
  as->play();  // at 20 m
  cam->setPosition({10, 0, 0});
  // The playing source follows the move: its gain goes from 5 / 20 = 0.25 to 5 / 10 = 0.5, and the
  // device hears of it as "source 0.5".
  frames(1);
  EXPECT_NEAR(as->distanceGain(), 0.5f, 1e-5);
  EXPECT_NEAR(as->effectiveVolume(), 0.5f, 1e-5);
  as->setPitch(1.5f);
  // Clamped to 4 before it is sent, so the device sees "pitch 4" and not 9.
  as->setPitch(9.f);
  EXPECT_EQ(as->pitch(), 4.f);
  as->playOneShot(as->clips[1], 0.5f, 0.8f);
  // This keeps the scale as it was passed in. The device gets it times the distance gain, 0.5 *
  // 0.5 = 0.25, with the shot's own pitch of 0.8 and not the source's 4.
  EXPECT_EQ(as->lastOneShotVolume(), 0.5f);
  EXPECT_EQ(dev.calls, (std::vector<std::string>{"play click 0.25 loop", "source 0.5", "pitch 1.5", "pitch 4",
                                                 "shot buy 0.25 x0.8"}));
  AudioSystem::of(e()).setDevice(nullptr);
}

}  // namespace
