/*
 * Drives the frame loop for both kinds of platform and measures frame times. Where the program
 * owns the loop, runFrames blocks until iterate() says stop; in the browser build it hands both
 * callbacks to Emscripten and returns. FrameClock keeps one time mark, which lap() and restart()
 * move and holdToRate() only reads.
 */
#include "client/frame_loop.h"

#include <SDL.h>

#include <memory>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace client {

namespace {

struct Frames {
  std::function<bool()> iterate;
  std::function<void()> finished;
};

#ifdef __EMSCRIPTEN__
void browserFrame(void* arg) {
  auto* f = static_cast<Frames*>(arg);
  if (f->iterate()) return;
  emscripten_cancel_main_loop();
  // Moved out first, because deleting f would destroy the callback that still has to run.
  auto finished = std::move(f->finished);
  delete f;
  finished();
}
#endif

}  // namespace

void runFrames(std::function<bool()> iterate, std::function<void()> finished) {
#ifdef __EMSCRIPTEN__
  // The browser calls each frame at its animation rate; this returns at once.
  emscripten_set_main_loop_arg(browserFrame, new Frames{std::move(iterate), std::move(finished)}, 0, 0);
#else
  while (iterate()) {
  }
  finished();
#endif
}

bool framesDrivenByPlatform() {
#ifdef __EMSCRIPTEN__
  return true;
#else
  return false;
#endif
}

FrameClock::FrameClock()
    : freq_(static_cast<double>(SDL_GetPerformanceFrequency())), last_(SDL_GetPerformanceCounter()) {}

double FrameClock::lap() {
  const uint64_t now = SDL_GetPerformanceCounter();
  const double s = static_cast<double>(now - last_) / freq_;
  last_ = now;
  return s;
}

void FrameClock::restart() { last_ = SDL_GetPerformanceCounter(); }

void FrameClock::holdToRate(double rate) const {
  if (framesDrivenByPlatform()) return;
  const double spent = static_cast<double>(SDL_GetPerformanceCounter() - last_) / freq_;
  // The wait is cut to whole milliseconds: at rate 60 with 10 ms spent, 6.67 remain and 6 are
  // waited.
  if (spent < 1.0 / rate) SDL_Delay(static_cast<Uint32>((1.0 / rate - spent) * 1000.0));
}

}  // namespace client
