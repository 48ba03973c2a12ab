/*
 * Turns a key press other than back into a skip of the intro, and switches the driving controls'
 * visibility and touch response together.
 */
#include "gameplay/IntroSkip.h"

#include "engine/input/input.h"
#include "gameplay/GamePlayController.h"

namespace gameplay {

void IntroSkip::update() {
  for (const auto& key : eng::input::get().keysPressed()) {
    if (key == eng::kBackKey) continue;
    controller->SkipIntro();
    // One skip per frame is enough, however many keys went down.
    return;
  }
}

void IntroSkip::showControls(bool shown) {
  for (auto& g : drivingControls) {
    if (!g) continue;  // gone with the scene
    g->setAlpha(shown ? 1.f : 0.f);
    g->interactable = shown;
    g->blocksPointer = shown;
  }
}

void IntroSkip::publish(eng::Publisher& p) {
  p.field("controller", controller);
  p.field("drivingControls", drivingControls);
}

}  // namespace gameplay
