#pragma once
// The bridge object of the first scene: an object carrying AdsMgr with its
// scene settings read from content/data/bridge.json (format: docs/content-data.md).
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "hostbridge/AdsMgr.h"

namespace eng {
class Engine;
class GameObject;
}  // namespace eng

namespace content {

// A bridge settings file that cannot be used; the text names the file and the field.
class BridgeDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct BridgeSettings {
  bool isDemoAPK = false;
  bool isUpdateToQuit = true;
  bool isQuitByPlatform = true;
  std::vector<hostbridge::TDDataItem> tdDataItems;
};

std::filesystem::path bridgeDataPath();
// Throws BridgeDataError when the file is missing or malformed.
BridgeSettings readBridgeSettings(const std::filesystem::path& file);

// Creates the bridge object (settings from the file, then the run's overrides).
eng::GameObject* buildBridgeObject(eng::Engine& e);
eng::GameObject* buildBridgeObject(eng::Engine& e, const BridgeSettings& settings);

}  // namespace content
