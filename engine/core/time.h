#pragma once
#include <cstdint>

namespace eng {

struct TimeState {
  float timeScale = 1.f;
  float deltaTime = 0.f;          // scaled; the fixed step inside fixed updates
  float unscaledDeltaTime = 0.f;
  float fixedDeltaTime = 0.02f;   // 50 physics steps per second of game time
  int maxFixedStepsPerFrame = 8;
  double time = 0.0;              // scaled game time since the engine started
  double unscaledTime = 0.0;
  double fixedTime = 0.0;
  double fixedAccumulator = 0.0;
  uint64_t frameCount = 0;
  bool inFixedStep = false;
};

}  // namespace eng
