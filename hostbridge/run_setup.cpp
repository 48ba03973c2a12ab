/*
 * Picks one host channel per run, owns it and installs it as the engine's current channel. Setting
 * up first tears down the previous run, then records the setup and tries JNI, the page's host and
 * the desktop simulator in that order. The recorded setup stays available until teardown, so a
 * bridge can take its demo override from it.
 */
#include "hostbridge/run_setup.h"

#include <memory>

#include "engine/core/engine.h"
#include "engine/host/desktop_host.h"
#include "engine/host/inbox.h"
#include "engine/host/web_channel.h"
#include "hostbridge/AdsMgr.h"

namespace hostbridge {

namespace {
std::unique_ptr<eng::host::HostChannel> g_channel;
eng::host::DesktopHost* g_desktop = nullptr;
std::optional<RunSetup> g_setup;
}  // namespace

void setUpRun(eng::Engine& e, const RunSetup& setup) {
  tearDownRun();
  g_setup = setup;
  if (setup.javaVm) {
    g_channel = eng::host::makeJniChannel(setup.javaVm, setup.hostActivity);
    // The engine owns the listener: it goes with the engine, and a second one
    // finds the inbox already empty.
    eng::host::attachInbox(e);
  } else if (setup.pageHost && !setup.noHost && eng::host::webChannelBuilt()) {
    g_channel = eng::host::makeWebChannel(e);
  } else {
    eng::host::DesktopHostConfig cfg;
    cfg.channel = setup.channel.value_or(kDefaultDesktopChannel);
    cfg.activity = !setup.noHost;
    cfg.android = !setup.noHost;
    cfg.autoAds = setup.autoAds;
    cfg.needsInit = setup.needsInit;
    cfg.askBeforeQuit = setup.askBeforeQuit;
    cfg.interstitialInterval = setup.interstitialInterval;
    auto host = std::make_unique<eng::host::DesktopHost>(cfg);
    host->attach(e);
    // A borrowed pointer, taken before the move below gives ownership to g_channel.
    g_desktop = host.get();
    g_channel = std::move(host);
  }
  eng::host::setChannel(g_channel.get());
}

void setUpDesktopRun(eng::Engine& e, const RunSetup& setup) {
  RunSetup desktop = setup;
  desktop.javaVm = nullptr;
  setUpRun(e, desktop);
}

void tearDownRun() {
  // Read before g_setup is reset, because setUpRun also calls this when no run exists.
  const bool ran = g_setup.has_value();
  // Uninstalls only this run's own channel, and does so before the reset below frees it.
  if (g_channel && eng::host::channel() == g_channel.get()) eng::host::setChannel(nullptr);
  g_desktop = nullptr;
  g_channel.reset();
  g_setup.reset();
  // The inbox belongs to the run; reports that came before any run wait for the next.
  if (ran) eng::host::endRunInbox();
}

eng::host::DesktopHost* desktopHost() { return g_desktop; }

const RunSetup* currentRunSetup() { return g_setup ? &*g_setup : nullptr; }

void applyRunOverrides(AdsMgr& bridge) {
  if (!g_setup) return;
  if (g_setup->demo) bridge.isDemoAPK = *g_setup->demo;
}

}  // namespace hostbridge
