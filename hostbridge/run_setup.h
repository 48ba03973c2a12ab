#pragma once
// How a desktop run (the game or the console) stands in for the Android host.
#include <optional>
#include <string>

namespace eng {
class Engine;
}

namespace hostbridge {

struct RunSetup {
  std::optional<std::string> channel;  // the channel the simulated host reports
  bool noHost = false;                 // no host activity at all
  std::optional<bool> demo;            // overrides the bridge's demo setting
  bool autoAds = false;                // the simulator answers advert requests by itself
};

// Installs the desktop host simulator on the engine and the bridge overrides
// for this run; call before the first scene is loaded.
void setUpDesktopRun(eng::Engine& e, const RunSetup& setup);
// Removes what setUpDesktopRun installed.
void tearDownDesktopRun();

}  // namespace hostbridge
