/*
 * Gathers the times of world frames into trials of 65, 20 skipped and 45 timed, whose median steps
 * the level until one is settled on.
 */
#include "client/auto_quality.h"

#include <algorithm>

namespace client {

void AutoQuality::frame(double ms, bool world) {
  if (decided_ || !world) return;
  if (++seen_ <= kWarmUp) return;
  times_.push_back(ms);
  if (static_cast<int>(times_.size()) >= kSample) judge();
}

void AutoQuality::judge() {
  // Only the middle value, index 22 of 45, needs its sorted place.
  std::nth_element(times_.begin(), times_.begin() + long(times_.size() / 2), times_.end());
  lastMedian_ = times_[times_.size() / 2];
  const bool keepsUp = lastMedian_ <= kKeepsUpMs;
  times_.clear();
  seen_ = 0;
  if (level_ == eng::Quality::Medium && keepsUp) {
    level_ = eng::Quality::High;  // room to spare: try the next level up
    return;
  }
  // High that keeps up matches neither branch and stays.
  if (level_ == eng::Quality::Medium) level_ = eng::Quality::Low;
  else if (level_ == eng::Quality::High && !keepsUp) level_ = eng::Quality::Medium;
  decided_ = true;
}

}  // namespace client
