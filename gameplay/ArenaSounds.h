#pragma once
// The arena's own sounds over the trucks': its music loop and the crowd bed
// (both start with the scene), a cheer from the crowd for every wreck, and a
// sting when the mission is won or lost, with the music drawn back under it.
// The sting comes a moment after the decision, clear of the last ram's crash.
#include "engine/audio/audio.h"
#include "engine/core/object.h"

namespace gameplay {

class GamePlayController;

class ArenaSounds : public eng::Behaviour {
 public:
  eng::Ref<GamePlayController> controller;
  eng::Ref<eng::AudioSource> music;
  eng::Ref<eng::AudioSource> crowd;
  eng::Ref<eng::AudioSource> stings;  // one-shots: cheers and the outcome
  eng::AudioClip winSting{"sting_win", 2.2f};
  eng::AudioClip loseSting{"sting_lose", 2.2f};
  eng::AudioClip cheer{"cheer", 1.6f};
  float musicUnderSting = 0.3f;  // share of the music's volume left once the mission is decided
  float stingDelay = 0.9f;       // seconds after the decision: the crash and the wreck's blast have died away

  // "won", "lost" or "" while the mission is open.
  const std::string& outcome() const { return outcome_; }

  void start() override;
  void update() override;
  void publish(eng::Publisher& p) override;

 private:
  std::string outcome_;
  float stingIn_ = -1.f;  // seconds until the sting plays; below 0 when none waits
  int kills_ = 0;
  float musicVolume_ = 1.f;
};

}  // namespace gameplay
