#pragma once
// How a run reaches its host: the Android host through JNI when the platform
// hands over a Java VM, else the desktop host simulator standing in for it
// (the game's window and the console).
#include <optional>
#include <string>

#include "engine/host/jni_channel.h"

namespace eng {
class Engine;
namespace host {
class DesktopHost;
class HostChannel;
}  // namespace host
}  // namespace eng

namespace hostbridge {

class AdsMgr;

struct RunSetup {
  std::optional<std::string> channel{};  // the channel the simulated host reports
  bool noHost = false;                 // no host activity at all
  std::optional<bool> demo{};          // overrides the bridge's demo setting
  bool autoAds = false;                // the simulator answers advert requests by itself
  bool needsInit = false;              // the simulator refuses adverts for slots never initialised
  bool askBeforeQuit = false;          // the simulator asks "Quit?" before it ends the game
  double interstitialInterval = 60.0;  // the simulator shows an interstitial at most once per this
  bool pageHost = false;               // in a browser: the page's host (web/host.js) serves the run
  // On a phone: the Java VM (a JavaVM*) and where the host's activity is found
  // (bridge.json, "hostActivity"). With a VM the run talks JNI to the real host.
  void* javaVm = nullptr;
  eng::host::JniHostConfig hostActivity{};
};

// The channel the simulated host reports when the run names none.
inline constexpr const char* kDefaultDesktopChannel = "desktop";

// Installs the run's host channel on the engine (JNI with a Java VM, the page's
// host in a browser, else the desktop simulator) and the bridge overrides; call before the first scene is
// loaded. Without a usable JNI channel the run has no host activity.
void setUpRun(eng::Engine& e, const RunSetup& setup);
// Installs the desktop host simulator (setUpRun without a Java VM).
void setUpDesktopRun(eng::Engine& e, const RunSetup& setup);
// Removes what setUpRun installed.
void tearDownRun();
inline void tearDownDesktopRun() { tearDownRun(); }

// The simulator of the current desktop run, nullptr outside one.
eng::host::DesktopHost* desktopHost();
// The setup of the current run, nullptr outside one.
const RunSetup* currentRunSetup();
// Applies the run's overrides to a bridge's scene settings (nothing outside a run).
void applyRunOverrides(AdsMgr& bridge);

}  // namespace hostbridge
