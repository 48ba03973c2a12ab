#pragma once
// How a desktop run (the game or the console) stands in for the Android host.
#include <optional>
#include <string>

namespace eng {
class Engine;
namespace host {
class DesktopHost;
}
}  // namespace eng

namespace hostbridge {

class AdsMgr;

struct RunSetup {
  std::optional<std::string> channel{};  // the channel the simulated host reports
  bool noHost = false;                 // no host activity at all
  std::optional<bool> demo{};          // overrides the bridge's demo setting
  bool autoAds = false;                // the simulator answers advert requests by itself
};

// The channel the simulated host reports when the run names none.
inline constexpr const char* kDefaultDesktopChannel = "desktop";

// Installs the desktop host simulator on the engine and the bridge overrides
// for this run; call before the first scene is loaded.
void setUpDesktopRun(eng::Engine& e, const RunSetup& setup);
// Removes what setUpDesktopRun installed.
void tearDownDesktopRun();

// The simulator of the current desktop run, nullptr outside one.
eng::host::DesktopHost* desktopHost();
// The setup of the current desktop run, nullptr outside one.
const RunSetup* currentRunSetup();
// Applies the run's overrides to a bridge's scene settings (nothing outside a run).
void applyRunOverrides(AdsMgr& bridge);

}  // namespace hostbridge
