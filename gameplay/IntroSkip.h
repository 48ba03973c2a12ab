#pragma once
// Lets the player cut the intro tour short: a key pressed during the tour (the
// back key aside, which keeps its own meaning) skips to the hand-over. Sits on
// the full-screen area whose tap does the same through its PointerEvents.
// While the tour runs the driving controls, which cannot drive yet, are hidden
// and let taps through to the area; they come back with the hand-over, when
// the area is switched off.
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/canvas.h"

namespace gameplay {

class GamePlayController;

class IntroSkip : public eng::Behaviour {
 public:
  eng::Ref<GamePlayController> controller;
  std::vector<eng::Ref<eng::ui::Group>> drivingControls;

  void onEnable() override { showControls(false); }
  void onDisable() override { showControls(true); }
  void update() override;
  void publish(eng::Publisher& p) override;

 private:
  void showControls(bool shown);
};

}  // namespace gameplay
