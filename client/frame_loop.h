#pragma once
// The window's frame loop, as the platform wants it driven. On the desktop and
// on Android the loop is ours (Android's SDL holds the event poll while the app
// is paused); in a browser the page's animation frames call each frame, so the
// run lives between frames and must not block.
#include <cstdint>
#include <functional>

namespace client {

// Calls iterate() once a frame until it returns false, then finished(). On a
// platform that owns the loop this returns at once and the calls come later.
void runFrames(std::function<bool()> iterate, std::function<void()> finished);

// True where runFrames returns before the run is over (the browser).
bool framesDrivenByPlatform();

// Measured frame times from SDL's performance counter.
class FrameClock {
 public:
  FrameClock();
  // Seconds since the last lap (or the start); the frame's work is timed from here.
  double lap();
  // Forgets the time spent so far: the next lap counts from now.
  void restart();
  // Without vertical sync to pace the frames, waits out the rest of a frame of
  // 1/rate s counted from the last lap. A platform that paces itself never waits.
  void holdToRate(double rate) const;

 private:
  double freq_;
  uint64_t last_;
};

}  // namespace client
