#pragma once
// A real engine, a real desktop host behind the channel, and scene 0 holding the
// bridge object built the way the game builds it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/bridge_object.h"
#include "engine/core/engine.h"
#include "engine/host/desktop_host.h"
#include "hostbridge/AdsMgr.h"
#include "engine/input/input.h"
#include "tests/support/fixtures.h"

namespace bridge_test {

using eng::LogLevel;
using eng::host::DesktopHost;
using eng::host::DesktopHostConfig;
using hostbridge::AdsMgr;

enum class Mode { Demo, NotStarted, Live, NoActivity };

inline const char* modeName(Mode m) {
  switch (m) {
    case Mode::Demo: return "demo";
    case Mode::NotStarted: return "not started";
    case Mode::Live: return "live";
    case Mode::NoActivity: return "no activity";
  }
  return "";
}

// One log line with its level, as "info text" / "error text".
inline std::string levelled(const eng::log::MemorySink::Line& l) {
  return std::string(eng::logLevelName(l.level)) + " " + l.text;
}

struct BridgeFixture : ::testing::Test, testing_support::EngineFixture {
  std::unique_ptr<DesktopHost> host;
  content::BridgeSettings settings;
  // Extra objects scene 0 gets after the bridge.
  std::function<void(eng::Engine&)> sceneExtras;

  ~BridgeFixture() override { host.reset(); }

  // Installs the host and loads scene 0; Live and NoActivity also run one frame so
  // that the bridge has started, then forget the start-up calls and log lines.
  AdsMgr& begin(Mode mode, DesktopHostConfig cfg = {}) {
    if (mode == Mode::NoActivity) {
      cfg.activity = false;
      cfg.android = false;
    }
    if (mode == Mode::Demo) settings.isDemoAPK = true;
    host = std::make_unique<DesktopHost>(cfg);
    eng::host::setChannel(host.get());
    host->attach(e());
    e().registerScene(0, "menu", [this](eng::Engine& en) {
      content::buildBridgeObject(en, settings);
      if (sceneExtras) sceneExtras(en);
    });
    e().registerScene(1, "arena", [](eng::Engine& en) { en.createObject("Arena"); });
    e().loadSceneNow(0);
    if (mode == Mode::Live || mode == Mode::NoActivity || mode == Mode::Demo) frames(1);
    host->clearCalls();
    log.clear();
    return ads();
  }

  AdsMgr& ads() { return *AdsMgr::ins; }

  std::vector<std::string> calls() const { return host->callLines(); }

  // Log lines with their level, from the bridge's own traces (host report delivery
  // and the engine's messages included).
  std::vector<std::string> logLines() const {
    std::vector<std::string> out;
    for (auto& l : log.lines()) out.push_back(levelled(l));
    return out;
  }

  // A report as the host sends it, delivered at the end of the next frame.
  void hostSends(const std::string& callback, const std::string& record) {
    host->reportRaw(callback, record);
    frames(1);
  }
};

}  // namespace bridge_test
