#pragma once
// Runs a console script the way the game binary does (from a script file, in a
// temp data folder unless the options name one) and returns the transcript.
#include <functional>
#include <string>
#include <vector>

#include "app/options.h"

namespace eng {
class Engine;
}

namespace testing_support {

struct ScriptRun {
  std::vector<std::string> lines;  // standard output, line by line
  std::string err;                 // standard error
  int status = 0;                  // the console's exit status
  bool has(const std::string& line) const;
  // Index of the first line equal to `line`, or lines.size().
  size_t at(const std::string& line) const;
  // Standard output whole, for failure messages.
  std::string transcript() const;
};

// `extraScenes` registers fixture scenes after the game's own.
ScriptRun runConsoleScript(const std::string& script, app::Options options = {},
                           std::function<void(eng::Engine&)> extraScenes = {});

}  // namespace testing_support
