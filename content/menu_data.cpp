/*
 * Reads the garage's truck table and the menu's settings from JSON text into plain structs. Each
 * load function reads a file and hands its text to the matching parse function, which fetches
 * every field through member() and checks its type and range, passing the field's dotted path
 * along for the error. Every field asked for is required, and the first problem throws a
 * ContentError, so a caller never gets a half-filled table. Keys that are not asked for are passed
 * over without an error.
 */
#include "content/menu_data.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "content/table_file.h"
#include "engine/host/open_link.h"
#include "progress/progress.h"

namespace content {

using nlohmann::json;

namespace {

[[noreturn]] void fail(const std::string& file, const std::string& field, const std::string& what) {
  throw ContentError(file + ": " + (field.empty() ? std::string() : field + ": ") + what);
}

json parse(const std::string& text, const std::string& file) { return parseTableJson(text, file); }

// Returns a reference into `obj`, so the parsed document has to outlive the result. The path is
// joined for the error text: "trucks[2]" and "price" give "trucks[2].price", and an empty path
// gives the key alone.
const json& member(const json& obj, const char* key, const std::string& file, const std::string& path) {
  std::string field = path.empty() ? key : path + "." + key;
  // Checked before the search, so that a list or a number in the object's place is reported as
  // such and not as a missing key.
  if (!obj.is_object()) fail(file, path.empty() ? "(top level)" : path, "expected an object");
  auto it = obj.find(key);
  if (it == obj.end()) fail(file, field, "missing");
  return *it;
}

float unitFloat(const json& v, const std::string& file, const std::string& field) {
  if (!v.is_number()) fail(file, field, "expected a number");
  double d = v.get<double>();
  // Tested as a double, before narrowing: 1.00000001 would round to 1 as a float and slip through.
  // The negated form also refuses a NaN.
  if (!(d >= 0.0 && d <= 1.0)) fail(file, field, "expected a fill amount from 0 to 1");
  return static_cast<float>(d);
}

int32_t price(const json& v, const std::string& file, const std::string& field) {
  if (!v.is_number_integer()) fail(file, field, "expected a whole number of coins");
  // Unsigned values are compared unsigned, so a huge one cannot wrap to a negative. 3000000000 is
  // refused here, and so is -1 through the signed branch; 0 is allowed.
  if (v.is_number_unsigned() ? v.get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max())
                             : (v.get<int64_t>() < 0 || v.get<int64_t>() > std::numeric_limits<int32_t>::max()))
    fail(file, field, "expected a price from 0 to 2147483647");
  return static_cast<int32_t>(v.get<int64_t>());
}

std::string link(const json& v, const std::string& file, const std::string& field) {
  if (!v.is_string()) fail(file, field, "expected a text");
  std::string s = v.get<std::string>();
  if (!eng::isOpenableLink(s)) fail(file, field, "expected a link (scheme:...)");
  return s;
}

// `path` says where `obj` sits in the document; it serves both the missing-key errors and the link
// errors.
LinkPair links(const json& obj, const std::string& file, const std::string& path) {
  LinkPair p;
  p.moreGames = link(member(obj, "moreGames", file, path), file, path + ".moreGames");
  p.rateUs = link(member(obj, "rateUs", file, path), file, path + ".rateUs");
  return p;
}

}  // namespace

GarageTable parseGarageTable(const std::string& text, const std::string& file) {
  json doc = parse(text, file);
  const json& trucks = member(doc, "trucks", file, "");
  if (!trucks.is_array()) fail(file, "trucks", "expected an array");
  // The count must match exactly, since the rows carry no id and are kept in file order: a truck
  // is known only by its index.
  if (trucks.size() != size_t(progress::kVehicleCount))
    fail(file, "trucks", "expected " + std::to_string(progress::kVehicleCount) + " trucks, found " +
                             std::to_string(trucks.size()));
  GarageTable t;
  for (size_t i = 0; i < trucks.size(); ++i) {
    std::string at = "trucks[" + std::to_string(i) + "]";
    const json& row = trucks[i];
    GarageTruck g;
    g.price = price(member(row, "price", file, at), file, at + ".price");
    g.speed = unitFloat(member(row, "speed", file, at), file, at + ".speed");
    g.acceleration = unitFloat(member(row, "acceleration", file, at), file, at + ".acceleration");
    g.handling = unitFloat(member(row, "handling", file, at), file, at + ".handling");
    g.power = unitFloat(member(row, "power", file, at), file, at + ".power");
    t.trucks.push_back(g);
  }
  return t;
}

MenuSettings parseMenuSettings(const std::string& text, const std::string& file) {
  json doc = parse(text, file);
  MenuSettings m;
  // These references point into `doc`, which lives until the return; what goes into `m` is copied
  // out.
  const json& l = member(doc, "links", file, "");
  m.mainMenuLinks = links(member(l, "mainMenu", file, "links"), file, "links.mainMenu");
  m.panelLinks = links(member(l, "panel", file, "links"), file, "links.panel");
  const json& patch = member(doc, "shopPatch", file, "");
  const json& inster = member(patch, "IsShowInster", file, "shopPatch");
  if (!inster.is_boolean()) fail(file, "shopPatch.IsShowInster", "expected true or false");
  m.shopPatchShowsInterstitial = inster.get<bool>();
  const json& secs = member(doc, "animatedLoadingSeconds", file, "");
  // The type test comes first because get<double>() on a text would throw the library's own error
  // instead of a ContentError. 0 is refused and 60 accepted.
  if (!secs.is_number() || !(secs.get<double>() > 0.0 && secs.get<double>() <= 60.0))
    fail(file, "animatedLoadingSeconds", "expected a number of seconds above 0, at most 60");
  m.animatedLoadingSeconds = static_cast<float>(secs.get<double>());
  return m;
}

// Keeps the order of first appearance and drops repeats: links with schemes a, a, b, a give a, b.
// A linear search will do for four links.
std::vector<std::string> MenuSettings::linkSchemes() const {
  std::vector<std::string> out;
  for (const std::string* l : {&mainMenuLinks.moreGames, &mainMenuLinks.rateUs, &panelLinks.moreGames, &panelLinks.rateUs}) {
    std::string s = eng::linkScheme(*l);
    if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  }
  return out;
}

// The file's path doubles as the name shown in parse errors.
GarageTable loadGarageTable(const std::filesystem::path& file) {
  return parseGarageTable(readTableFile(file), file.string());
}

MenuSettings loadMenuSettings(const std::filesystem::path& file) {
  return parseMenuSettings(readTableFile(file), file.string());
}

}  // namespace content
