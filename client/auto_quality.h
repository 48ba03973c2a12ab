#pragma once
// "Auto" graphics quality: the first seconds of drawing the world are timed
// and a level picked. Medium is tried first; if its frames keep up with 60 a
// second (with a margin) High is tried, and kept if it keeps up too; if Medium
// does not keep up, Low. Frames before the world shows (the menu) and the
// first few of each trial (programs and textures being made) are not counted.
#include <string>
#include <vector>

#include "engine/render/quality.h"

namespace client {

class AutoQuality {
 public:
  static constexpr int kWarmUp = 20;           // frames left out at the start of each trial
  static constexpr int kSample = 45;           // frames timed per trial
  static constexpr double kKeepsUpMs = 18.0;   // a level keeps up when its median frame is no longer

  // One frame drawn in `ms` (the interval since the last one); `world` says
  // whether it showed the world (only those are timed).
  void frame(double ms, bool world);
  // The level to draw at now: the one on trial, then the one picked.
  eng::Quality level() const { return level_; }
  bool decided() const { return decided_; }
  // The median frame of the last trial, for the log.
  double lastMedianMs() const { return lastMedian_; }

 private:
  void judge();
  eng::Quality level_ = eng::Quality::Medium;
  bool decided_ = false;
  int seen_ = 0;
  std::vector<double> times_;
  double lastMedian_ = 0.0;
};

}  // namespace client
