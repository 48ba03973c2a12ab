#pragma once
// The arena's own sounds over the trucks': its music loop and the crowd bed
// (both start with the scene), a cheer from the crowd for every wreck, and a
// sting when the mission is won or lost, with the music drawn back under it.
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

  // "won", "lost" or "" while the mission is open.
  const std::string& outcome() const { return outcome_; }

  void start() override;
  void update() override;
  void publish(eng::Publisher& p) override;

 private:
  std::string outcome_;
  int kills_ = 0;
  float musicVolume_ = 1.f;
};

}  // namespace gameplay
