#include "hostbridge/run_setup.h"

#include <memory>

#include "engine/core/engine.h"
#include "engine/host/desktop_host.h"
#include "hostbridge/AdsMgr.h"

namespace hostbridge {

namespace {
std::unique_ptr<eng::host::DesktopHost> g_host;
std::optional<RunSetup> g_setup;
}  // namespace

void setUpDesktopRun(eng::Engine& e, const RunSetup& setup) {
  tearDownDesktopRun();
  eng::host::DesktopHostConfig cfg;
  cfg.channel = setup.channel.value_or(kDefaultDesktopChannel);
  cfg.activity = !setup.noHost;
  cfg.android = !setup.noHost;
  cfg.autoAds = setup.autoAds;
  g_host = std::make_unique<eng::host::DesktopHost>(cfg);
  g_host->attach(e);
  eng::host::setChannel(g_host.get());
  g_setup = setup;
}

void tearDownDesktopRun() {
  if (g_host && eng::host::channel() == g_host.get()) eng::host::setChannel(nullptr);
  g_host.reset();
  g_setup.reset();
}

eng::host::DesktopHost* desktopHost() { return g_host.get(); }

const RunSetup* currentRunSetup() { return g_setup ? &*g_setup : nullptr; }

void applyRunOverrides(AdsMgr& bridge) {
  if (!g_setup) return;
  if (g_setup->demo) bridge.isDemoAPK = *g_setup->demo;
}

}  // namespace hostbridge
