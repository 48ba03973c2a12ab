/*
 * Turns the command line into an exit status: 2 for bad options, 0 after the version or help text,
 * otherwise what the chosen run returns.
 */
#include "app/game_main.h"

#include <iostream>

#include "app/console.h"
#include "app/options.h"
#include "app/window_run.h"

namespace app {

int gameMain(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = parseOptions(args, error);
  if (!options) {
    std::cerr << "monster-arena: " << error << "\n";
    return 2;
  }
  // Tested before help, so giving both prints only the version.
  if (options->version) {
    std::cout << versionText();
    return 0;
  }
  if (options->help) {
    std::cout << helpText();
    return 0;
  }
  if (options->headless) return runConsole(*options);
  return runWindow(*options);
}

}  // namespace app
