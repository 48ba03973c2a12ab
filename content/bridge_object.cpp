/*
 * Turns the text of a JSON table into a BridgeSettings and builds the scene object that carries
 * it. Parsing walks the keys that are present, so an absent key keeps its default, while an
 * unknown key or a wrong type ends the load with a ContentError naming file and field. The parsed
 * flags and event rows are then assigned to the object's AdsMgr, with the run's overrides applied
 * on top. The host activity is checked here too, but stays in the settings and is not handed to
 * the component.
 */
#include "content/bridge_object.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "content/table_file.h"
#include "engine/core/engine.h"
#include "hostbridge/run_setup.h"

namespace content {

using nlohmann::json;

namespace {

[[noreturn]] void fail(const std::string& file, const std::string& field, const std::string& what) {
  throw ContentError(file + ": " + (field.empty() ? std::string() : field + ": ") + what);
}

bool flag(const json& v, const std::string& file, const std::string& field) {
  if (!v.is_boolean()) fail(file, field, "expected true or false");
  return v.get<bool>();
}

// Both keys are optional here: a row without one leaves that member as TDDataItem sets it up.
hostbridge::TDDataItem eventRow(const json& row, const std::string& file, const std::string& at) {
  if (!row.is_object()) fail(file, at, "expected an object with \"type\" and \"evtId\"");
  hostbridge::TDDataItem item;
  for (auto& [key, v] : row.items()) {
    const std::string field = at + "." + key;
    if (key == "type") {
      // The JSON library keeps non-negative numbers as unsigned, so those are compared as uint64_t
      // first. Read straight as int64_t, 18446744073709551615 would turn into -1 and pass.
      bool fits = v.is_number_integer() &&
                  (v.is_number_unsigned() ? v.get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max())
                                          : v.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                                v.get<int64_t>() <= std::numeric_limits<int32_t>::max());
      if (!fits) fail(file, field, "expected a 32-bit whole number");
      item.type = static_cast<hostbridge::TDDataType>(static_cast<int32_t>(v.get<int64_t>()));
    } else if (key == "evtId") {
      if (!v.is_string()) fail(file, field, "expected a text");
      item.evtId = v.get<std::string>();
    } else {
      fail(file, field, "not a field of an event row");
    }
  }
  return item;
}

// A Java name: letters, digits, '_' and '$', parts joined by dots.
bool javaName(const std::string& s, bool dotted) {
  // Refusing a leading dot here also means the dotted test below never reads s[i - 1] at i = 0.
  if (s.empty() || s.front() == '.' || s.back() == '.') return false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // A digit may not start a part: "com.game4" passes, "com.4game" fails at the 4, and
    // "com..game" fails at the second dot.
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' ||
              (c >= '0' && c <= '9' && i > 0 && s[i - 1] != '.') || (dotted && c == '.' && s[i - 1] != '.');
    if (!ok) return false;
  }
  return true;
}

eng::host::JniHostConfig hostActivity(const json& v, const std::string& file, const std::string& at) {
  if (!v.is_object()) fail(file, at, "expected an object with \"class\" and \"field\" or \"method\"");
  eng::host::JniHostConfig c;
  for (auto& [key, x] : v.items()) {
    const std::string field = at + "." + key;
    if (key != "class" && key != "field" && key != "method") fail(file, field, "not a field of the host activity");
    // Only the class may hold dots. An empty text is refused as well, so after the loop an empty
    // member can only mean that its key was absent.
    if (!x.is_string() || !javaName(x.get<std::string>(), key == "class"))
      fail(file, field, key == "class" ? "expected a Java class name (com.example.Game)" : "expected a Java name");
    (key == "class" ? c.activityClass : key == "field" ? c.currentActivityField : c.currentActivityMethod) =
        x.get<std::string>();
  }
  if (c.activityClass.empty()) fail(file, at + ".class", "missing");
  // Equal emptiness means both were given or neither was.
  if (c.currentActivityField.empty() == c.currentActivityMethod.empty())
    fail(file, at, "needs exactly one of \"field\" and \"method\"");
  return c;
}

}  // namespace

BridgeSettings parseBridgeSettings(const std::string& text, const std::string& file) {
  json j = parseTableJson(text, file);
  if (!j.is_object()) fail(file, "(top level)", "expected an object");
  BridgeSettings s;
  for (auto& [key, v] : j.items()) {
    if (key == "isDemoAPK") {
      s.isDemoAPK = flag(v, file, key);
    } else if (key == "isUpdateToQuit") {
      s.isUpdateToQuit = flag(v, file, key);
    } else if (key == "isQuitByPlatform") {
      s.isQuitByPlatform = flag(v, file, key);
    } else if (key == "tdDataItems") {
      if (!v.is_array()) fail(file, key, "expected a list of event rows");
      // The index goes into the field path, so a bad id in the second row is reported at
      // "tdDataItems[1].evtId".
      for (size_t i = 0; i < v.size(); ++i)
        s.tdDataItems.push_back(eventRow(v[i], file, key + "[" + std::to_string(i) + "]"));
    } else if (key == "hostActivity") {
      s.hostActivity = hostActivity(v, file, key);
    } else {
      fail(file, key, "not a bridge setting");
    }
  }
  return s;
}

BridgeSettings loadBridgeSettings(const std::filesystem::path& file) {
  return parseBridgeSettings(readTableFile(file), file.string());
}

// The settings are loaded before any object is created, so a malformed file throws with the scene
// untouched.
eng::GameObject* buildBridgeObject(eng::Engine& e) { return buildBridgeObject(e, loadBridgeSettings()); }

eng::GameObject* buildBridgeObject(eng::Engine& e, const BridgeSettings& settings) {
  // Renamed "SDKManager" when it registers; a later copy removes itself first.
  auto* obj = e.createObject("AdsMgr");
  auto* ads = obj->addComponent<hostbridge::AdsMgr>();
  ads->isDemoAPK = settings.isDemoAPK;
  ads->isUpdateToQuit = settings.isUpdateToQuit;
  ads->isQuitByPlatform = settings.isQuitByPlatform;
  ads->tdDataItems = settings.tdDataItems;
  // Must follow the assignments above, which would otherwise overwrite what the overrides set.
  hostbridge::applyRunOverrides(*ads);
  return obj;
}

}  // namespace content
