#pragma once
// The game in a window: the run's session (app/session.h), then one frame per
// call of the platform's loop (client/frame_loop.h) until the window closes or
// the game ends itself. With --script the script's commands (app/commands.h) run between frames, each frame 1/60 s, and the
// transcript goes to standard output as the console's does.
#include <functional>
#include <string>
#include <vector>

#include "app/options.h"

namespace app {

// Returns the exit status: 0; 1 when no window could be opened; 2 when the run
// cannot start (a damaged table, no such scene) or the script has an error.
// Where the platform drives the frames (a browser) it returns -1 at once and
// the status goes to ended when the run is over; elsewhere ended is called
// with it just before the return.
int runWindow(const Options& options, const std::function<void(int)>& ended = {});

// The frame time handed to the engine for a measured one: a stall (a dragged
// window, a breakpoint) counts as a tenth of a second at most, and a frame is
// never shorter than a millisecond.
float clampFrameTime(double seconds);

// One console command (app/commands.h) for the window running now, between its
// frames: its transcript lines, a console error as the line "console error
// LINE: WHY". The browser page's `monsterArena.run(LINE)` calls it.
std::vector<std::string> runPageCommand(const std::string& line);

}  // namespace app
