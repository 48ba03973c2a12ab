#include "gameplay/IntroSkip.h"

#include "engine/input/input.h"
#include "gameplay/GamePlayController.h"

namespace gameplay {

void IntroSkip::update() {
  for (const auto& key : eng::input::get().keysPressed()) {
    if (key == eng::kBackKey) continue;
    controller->SkipIntro();
    return;
  }
}

void IntroSkip::publish(eng::Publisher& p) { p.field("controller", controller); }

}  // namespace gameplay
