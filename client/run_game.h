#pragma once
// The game in a window: the run's store, host stand-in and scenes, then the
// frame loop until the window closes or the game ends itself.
namespace app {
struct Options;
}

namespace client {

// Returns the process exit status: 0, or 1 when no window could be opened.
int runGame(const app::Options& options);

// The frame time handed to the engine for a measured one: a stall (a dragged
// window, a breakpoint) counts as a tenth of a second at most, and a frame is
// never shorter than a millisecond.
float clampFrameTime(double seconds);

}  // namespace client
