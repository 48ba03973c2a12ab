// The arena's sound through the game's own mixer, pulled frame by frame as in
// a recorded counted run: what each source plays and how loud, the recording
// of an autoplayed mission, and the sound switch silencing all of it. No
// window is needed: the mix is the same with or without one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "client/audio.h"
#include "client/window.h"
#include "content/arena_scene.h"
#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/vehicle/truck_sounds.h"
#include "engine/vehicle/vehicle.h"
#include "gameplay/Autoplay.h"
#include "gameplay/GamePlayController.h"
#include "gameplay/HitFeedback.h"
#include "progress/progress.h"
#include "tests/support/fixtures.h"
#include "tests/support/process.h"

namespace {

using eng::GameObject;

// 16-bit mono samples of a WAV the game wrote.
std::vector<float> readWav(const std::filesystem::path& file) {
  std::string bytes = testing_support::readFile(file);
  std::vector<float> out;
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return out;
  out.resize((bytes.size() - 44) / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    int16_t v;
    std::memcpy(&v, bytes.data() + 44 + 2 * i, 2);
    out[i] = v / 32768.f;
  }
  return out;
}

float peak(const std::vector<float>& s, size_t from, size_t n) {
  float m = 0.f;
  for (size_t i = from; i < std::min(s.size(), from + n); ++i) m = std::max(m, std::abs(s[i]));
  return m;
}

float rms(const std::vector<float>& s, size_t from, size_t n) {
  double sum = 0;
  size_t end = std::min(s.size(), from + n);
  for (size_t i = from; i < end; ++i) sum += double(s[i]) * s[i];
  return end > from ? static_cast<float>(std::sqrt(sum / double(end - from))) : 0.f;
}

struct ArenaSound : ::testing::Test, testing_support::EngineFixture {
  std::unique_ptr<client::SdlAudio> audio;
  testing_support::TempDir dir;

  ArenaSound() {
    e().registerScene(0, "menu stand-in", [](eng::Engine& en) { en.createObject("Menu"); });
    e().registerScene(1, "arena", [](eng::Engine& en) { content::buildArenaScene(en); });
    auto& sound = eng::AudioSystem::of(e());
    audio = std::make_unique<client::SdlAudio>(sound.listenerVolume(), client::SdlAudio::Drive::Frames);
    sound.setDevice(audio.get());
    audio->attach(e());
  }
  ~ArenaSound() override {
    audio->detach();
    engine.reset();  // the engine's teardown still stops sounds on the device
    audio.reset();
    gameplay::setAutoplay(false);
  }
  gameplay::GamePlayController& gc() { return *e().findObjectOfType<gameplay::GamePlayController>(); }
  void startMission(int mission) {
    prefs->setInt(progress::MS, mission);
    prefs->setInt(progress::VS, 0);
    e().loadSceneNow(1);
    frames(1);
  }
  eng::TruckSounds& soundsOf(GameObject* truck) { return *truck->getComponent<eng::TruckSounds>(); }
};

TEST_F(ArenaSound, EnginesFollowSpeedRivalsFadeWithDistanceAndImpactsFollowTheRamSpeed) {
  startMission(0);
  auto& g = gc();
  g.SkipIntro();
  g.SetActiveFalse(g.objPanal.get());
  EXPECT_TRUE(e().findPath("ArenaAudio")->getComponents<eng::AudioSource>()[0]->isPlaying()) << "music";
  auto& mine = soundsOf(g.playerCarObj.get());
  auto* me = g.playerCarObj->getComponent<eng::RigidBody>();
  auto* rival = g.AiCars[0].get();
  rival->getComponent<eng::TruckController>()->control = false;
  g.playerCarObj->getComponent<eng::TruckController>()->control = false;

  // Standing: the engine idles; at speed it runs higher and louder.
  me->teleport({-20.f, 1.75f, -30.f}, eng::headingToQuat(0.f));
  frames(30);
  const float idlePitch = mine.engineSound->pitch(), idleVolume = mine.engineSound->volume();
  EXPECT_TRUE(mine.engineSound->isPlaying());
  EXPECT_NEAR(idlePitch, mine.idlePitch, 0.1f);
  me->setLinearVelocity({0.f, 0.f, 16.f});
  frames(2);
  EXPECT_GT(mine.engineSound->pitch(), idlePitch + 0.5f);
  EXPECT_GT(mine.engineSound->volume(), idleVolume);
  // Sliding sideways: the tyres skid.
  me->setLinearVelocity({9.f, 0.f, 0.f});
  frames(2);
  EXPECT_GT(mine.skidSound->volume(), 0.2f);

  // A rival is heard by its distance from the camera.
  auto& theirs = soundsOf(rival);
  rival->getComponent<eng::RigidBody>()->teleport({0.f, 1.75f, 60.f}, eng::headingToQuat(0.f));
  frames(3);
  const float far = theirs.engineSound->distanceGain();
  rival->getComponent<eng::RigidBody>()->teleport(me->position() + eng::Vec3(6.f, 0.f, 0.f), eng::headingToQuat(0.f));
  frames(3);
  EXPECT_GT(theirs.engineSound->distanceGain(), far * 2.f);

  // Two rams into the parked player: the faster one is louder.
  auto* hits = g.playerCarObj->getComponent<gameplay::HitFeedback>();
  std::vector<float> gains;
  for (float speed : {7.f, 18.f}) {
    me->teleport({0.f, 1.75f, 0.f}, eng::headingToQuat(90.f));
    me->setLinearVelocity({0.f, 0.f, 0.f});
    rival->getComponent<eng::RigidBody>()->teleport({0.f, 1.75f, -4.6f}, eng::headingToQuat(0.f));
    frames(20);
    const int shown = hits->shown();
    rival->getComponent<eng::RigidBody>()->setLinearVelocity({0.f, 0.f, speed});
    for (int i = 0; i < 90 && hits->shown() == shown; ++i) frames(1);
    ASSERT_GT(hits->shown(), shown) << "no ram at " << speed;
    gains.push_back(hits->impactSound->lastOneShotVolume());
    EXPECT_EQ(hits->impactSound->lastPlayed(), "impact");
  }
  EXPECT_GT(gains[1], gains[0] + 0.2f);
}

// The mix of an autoplayed mission as it is played: never silent while the
// engines run, louder at each ram than between rams; the sound switch then
// silences every source at once.
TEST_F(ArenaSound, ARecordingOfAnAutoplayedMissionIsLouderAtARamAndTheSwitchSilencesIt) {
  gameplay::setAutoplay(true);
  const auto wav = dir.path() / "mission.wav";
  ASSERT_TRUE(audio->record(wav.string()));
  startMission(0);
  const int rate = client::SynthMixer::kRate;
  std::vector<size_t> rams;
  auto* hits = gc().playerCarObj->getComponent<gameplay::HitFeedback>();
  int shown = 0;
  size_t frame = 1;
  for (; frame < 60 * 40 && !gc().gameover; ++frame) {
    frames(1);
    if (hits->shown() > shown) rams.push_back(audio->recordedSamples());
    shown = hits->shown();
  }
  ASSERT_FALSE(rams.empty()) << "no ram in the mission";
  const size_t silentFrom = audio->recordedSamples();
  eng::AudioListener::setVolume(0.f);  // the settings' sound switch
  frames(30);
  audio->detach();
  audio.reset();  // closes the file
  audio = std::make_unique<client::SdlAudio>(1.f, client::SdlAudio::Drive::Frames);
  eng::AudioSystem::of(e()).setDevice(audio.get());

  std::vector<float> s = readWav(wav);
  ASSERT_GE(s.size(), silentFrom + rate / 4);
  EXPECT_NEAR(double(silentFrom), frame * rate / 60.0, rate * 0.05) << "one frame's worth of sound per frame";
  // Tenth-second windows: every one heard while the engines run.
  const size_t win = rate / 10;
  std::vector<float> between;
  for (size_t at = win; at + win <= silentFrom; at += win) {
    EXPECT_GT(rms(s, at, win), 0.01f) << "silent at " << double(at) / rate << " s";
    bool nearRam = std::any_of(rams.begin(), rams.end(), [&](size_t r) { return at + win * 4 > r && at < r + win * 4; });
    if (!nearRam) between.push_back(peak(s, at, win));
  }
  ASSERT_FALSE(between.empty());
  std::sort(between.begin(), between.end());
  const float typical = between[between.size() / 2];
  for (size_t r : rams) {
    float atRam = peak(s, r, win * 2);
    EXPECT_GT(atRam, typical * 1.3f) << "the ram at " << double(r) / rate << " s";
  }
  EXPECT_EQ(rms(s, silentFrom + rate / 60, rate / 5), 0.f) << "the sound switch silences everything";
}

// The game binary records its counted window runs too.
TEST(RecordAudio, ACountedWindowRunWritesItsMixAsAWavFile) {
  testing_support::TempDir dir;
  auto err = (dir.path() / "err").string();
  const auto wav = dir.path() / "menu.wav";
  EXPECT_EQ(testing_support::runProgram({MA_GAME_BINARY, "--headless", "--record-audio", wav.string()}, "", err), 2);
  EXPECT_NE(testing_support::readFile(err).find("--record-audio needs the window"), std::string::npos);
  if (!client::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
  ASSERT_EQ(testing_support::runProgram({MA_GAME_BINARY, "--data-dir", (dir.path() / "data").string(), "--frames",
                                         "90", "--record-audio", wav.string()},
                                        "", err),
            0)
      << testing_support::readFile(err);
  std::vector<float> s = readWav(wav);
  EXPECT_NEAR(double(s.size()), 1.5 * client::SynthMixer::kRate, 2.0) << "90 frames of 1/60 s";
  EXPECT_GT(rms(s, s.size() / 2, s.size() / 2), 0.02f) << "the menu's music";
  EXPECT_EQ(testing_support::runProgram({MA_GAME_BINARY, "--frames", "3", "--record-audio",
                                         (dir.path() / "no" / "such" / "dir.wav").string()},
                                        "", err),
            1);
  // A recording that cannot be written whole is a failed run, not an empty WAV and status 0.
  EXPECT_EQ(testing_support::runProgram({MA_GAME_BINARY, "--data-dir", (dir.path() / "data").string(), "--frames",
                                         "90", "--record-audio", "/dev/full"},
                                        "", err),
            1);
  EXPECT_NE(testing_support::readFile(err).find("cannot write the sound recording /dev/full"), std::string::npos)
      << testing_support::readFile(err);
  // Past the file-size limit half-way through the run (20 KiB: a fifth of a second).
  const auto cut = dir.path() / "cut.wav";
  EXPECT_EQ(testing_support::runProgram({"/bin/sh", "-c", "ulimit -f 20 && exec \"$0\" \"$@\"", MA_GAME_BINARY,
                                         "--data-dir", (dir.path() / "data").string(), "--frames", "90",
                                         "--record-audio", cut.string()},
                                        "", err),
            1);
  EXPECT_NE(testing_support::readFile(err).find("cannot write the sound recording " + cut.string() + ": " +
                                                std::strerror(EFBIG)),
            std::string::npos)
      << testing_support::readFile(err);
}

// Every write of a recording is checked: a full device, the file-size limit or
// a FIFO nobody reads is an error the run reports, never a silent empty file.
TEST(RecordAudio, WriteFailuresAreReported) {
  testing_support::TempDir dir;
  std::vector<float> second(client::SynthMixer::kRate, 0.25f);
  {
    client::WavWriter w;
    EXPECT_FALSE(w.open("/dev/full", client::SynthMixer::kRate)) << "its header cannot be written";
    EXPECT_EQ(w.error(), std::strerror(ENOSPC));
    w.write(second.data(), second.size());
    EXPECT_FALSE(w.close());
  }
  {
    const auto fifo = dir.path() / "fifo.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    client::WavWriter w;
    EXPECT_FALSE(w.open(fifo.string(), client::SynthMixer::kRate)) << "opening never waits for a reader";
    EXPECT_FALSE(w.error().empty());
  }
  const auto limited = dir.path() / "limited.wav";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // as the game's store sets it
    rlimit lim{};
    ::getrlimit(RLIMIT_FSIZE, &lim);
    lim.rlim_cur = 10000;
    ::setrlimit(RLIMIT_FSIZE, &lim);
    client::WavWriter w;
    if (!w.open(limited.string(), client::SynthMixer::kRate)) ::_exit(10);
    for (int i = 0; i < 3; ++i) w.write(second.data(), second.size());
    if (w.close()) ::_exit(11);
    ::_exit(w.error() == std::strerror(EFBIG) ? 0 : 12);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  client::WavWriter ok;
  ASSERT_TRUE(ok.open((dir.path() / "fine.wav").string(), client::SynthMixer::kRate));
  ok.write(second.data(), second.size());
  EXPECT_TRUE(ok.close()) << ok.error();
  EXPECT_EQ(readWav(dir.path() / "fine.wav").size(), second.size());
}

}  // namespace
