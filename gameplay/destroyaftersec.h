#pragma once
// Removes its object a set time after the object starts (wrecks, one-off effects).
#include "engine/core/object.h"

namespace gameplay {

class destroyaftersec : public eng::Behaviour {
 public:
  float time = 5.0f;  // seconds of game time between start and removal

  void start() override;
  // Removes the carrying object (with everything under it) at the end of the frame.
  void destroy();
  void publish(eng::Publisher& p) override;
};

}  // namespace gameplay
