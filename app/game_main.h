#pragma once

namespace app {
// The game binary's entry point: parses the options, then runs the console
// (headless) or the game.
int gameMain(int argc, char** argv);
}  // namespace app
