#pragma once
// The bridge object of the first scene: an object carrying AdsMgr with its
// scene settings read from content/data/bridge.json (format: docs/content-data.md,
// section "bridge"). A malformed file is a ContentError naming the file and field.
#include <filesystem>
#include <string>
#include <vector>

#include "content/menu_data.h"
#include "engine/host/jni_channel.h"
#include "hostbridge/AdsMgr.h"

namespace eng {
class Engine;
class GameObject;
}  // namespace eng

namespace content {

struct BridgeSettings {
  bool isDemoAPK = false;
  bool isUpdateToQuit = true;
  bool isQuitByPlatform = true;
  std::vector<hostbridge::TDDataItem> tdDataItems;
  // Where a phone's run finds the host activity: {"class": NAME, "field": NAME}
  // or {"class": NAME, "method": NAME} (docs/android.md).
  eng::host::JniHostConfig hostActivity;
};

BridgeSettings parseBridgeSettings(const std::string& text, const std::string& fileName);
BridgeSettings loadBridgeSettings(const std::filesystem::path& file = contentDataDir() / "bridge.json");

// Creates the bridge object (settings from the file, then the run's overrides).
eng::GameObject* buildBridgeObject(eng::Engine& e);
eng::GameObject* buildBridgeObject(eng::Engine& e, const BridgeSettings& settings);

}  // namespace content
