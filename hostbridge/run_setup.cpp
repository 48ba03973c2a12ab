#include "hostbridge/run_setup.h"

namespace hostbridge {
// Placeholder until the desktop host simulator lands.
void setUpDesktopRun(eng::Engine&, const RunSetup&) {}
void tearDownDesktopRun() {}
}  // namespace hostbridge
