#pragma once
// Lets the player cut the intro tour short: a key pressed during the tour (the
// back key aside, which keeps its own meaning) skips to the hand-over. Sits on
// the full-screen area whose tap does the same through its PointerEvents.
#include "engine/core/object.h"

namespace gameplay {

class GamePlayController;

class IntroSkip : public eng::Behaviour {
 public:
  eng::Ref<GamePlayController> controller;

  void update() override;
  void publish(eng::Publisher& p) override;
};

}  // namespace gameplay
