#pragma once
// What stops an automation run: a bad command, or a run that cannot start.
#include <stdexcept>

namespace app {

// A malformed command, or an unknown PATH or TYPE.
class ConsoleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The run cannot start: a damaged content table, an unknown start scene.
class StartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace app
