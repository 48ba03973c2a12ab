#include "app/game_main.h"

#include <iostream>

#include "app/console.h"
#include "app/options.h"

namespace app {

int gameMain(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = parseOptions(args, error);
  if (!options) {
    std::cerr << "monster-arena: " << error << "\n";
    return 2;
  }
  if (options->help) {
    std::cout << helpText();
    return 0;
  }
  // The desktop window is not there yet: every run is the console.
  return runConsole(*options);
}

}  // namespace app
