#include "content/bridge_object.h"

#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "hostbridge/run_setup.h"

namespace content {

namespace {

[[noreturn]] void fail(const std::filesystem::path& file, const std::string& field, const std::string& what) {
  throw BridgeDataError(file.string() + ": " + (field.empty() ? "" : "field \"" + field + "\" ") + what);
}

bool readBool(const nlohmann::json& j, const std::filesystem::path& file, const std::string& field) {
  if (!j.is_boolean()) fail(file, field, "must be true or false");
  return j.get<bool>();
}

}  // namespace

std::filesystem::path bridgeDataPath() { return std::filesystem::path(MA_CONTENT_DIR) / "bridge.json"; }

BridgeSettings readBridgeSettings(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) fail(file, "", "cannot be read");
  std::stringstream buf;
  buf << in.rdbuf();
  nlohmann::json j = nlohmann::json::parse(buf.str(), nullptr, false);
  if (j.is_discarded()) fail(file, "", "is not valid JSON");
  if (!j.is_object()) fail(file, "", "must hold one JSON object");

  BridgeSettings s;
  for (auto& [key, value] : j.items()) {
    if (key == "isDemoAPK") {
      s.isDemoAPK = readBool(value, file, key);
    } else if (key == "isUpdateToQuit") {
      s.isUpdateToQuit = readBool(value, file, key);
    } else if (key == "isQuitByPlatform") {
      s.isQuitByPlatform = readBool(value, file, key);
    } else if (key == "tdDataItems") {
      if (!value.is_array()) fail(file, key, "must be a list of rows");
      for (size_t i = 0; i < value.size(); ++i) {
        const auto& row = value[i];
        std::string at = "tdDataItems[" + std::to_string(i) + "]";
        if (!row.is_object()) fail(file, at, "must be an object with \"type\" and \"evtId\"");
        hostbridge::TDDataItem item;
        for (auto& [rk, rv] : row.items()) {
          if (rk == "type") {
            if (!rv.is_number_integer() || rv.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
                rv.get<int64_t>() > std::numeric_limits<int32_t>::max())
              fail(file, at + ".type", "must be a 32-bit integer");
            item.type = static_cast<hostbridge::TDDataType>(rv.get<int32_t>());
          } else if (rk == "evtId") {
            if (!rv.is_string()) fail(file, at + ".evtId", "must be a text");
            item.evtId = rv.get<std::string>();
          } else {
            fail(file, at + "." + rk, "is not a field of an event row");
          }
        }
        s.tdDataItems.push_back(std::move(item));
      }
    } else {
      fail(file, key, "is not a bridge setting");
    }
  }
  return s;
}

eng::GameObject* buildBridgeObject(eng::Engine& e) { return buildBridgeObject(e, readBridgeSettings(bridgeDataPath())); }

eng::GameObject* buildBridgeObject(eng::Engine& e, const BridgeSettings& settings) {
  // Renamed "SDKManager" when it registers; a later copy removes itself first.
  auto* obj = e.createObject("AdsMgr");
  auto* ads = obj->addComponent<hostbridge::AdsMgr>();
  ads->isDemoAPK = settings.isDemoAPK;
  ads->isUpdateToQuit = settings.isUpdateToQuit;
  ads->isQuitByPlatform = settings.isQuitByPlatform;
  ads->tdDataItems = settings.tdDataItems;
  hostbridge::applyRunOverrides(*ads);
  return obj;
}

}  // namespace content
