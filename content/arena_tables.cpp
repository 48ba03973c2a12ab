/*
 * Turns the JSON text of the arena and truck tables into plain structs, stopping at the first
 * value that does not fit. Each piece of JSON is wrapped in a Field that knows its file and path,
 * and is read with a type check and mostly a range check. A failed check throws ContentError, so a
 * caller gets a whole table or none. An object is read in a set order: ask for its members, then
 * call end() on that same Field. The arena's floor size has to be read before the start points,
 * which are checked against it.
 */
#include "content/arena_tables.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content/table_file.h"
#include "gameplay/mission_lineups.h"
#include "progress/progress.h"

namespace content {

namespace {

using nlohmann::json;

// Words for the "expected X, found Y" messages. The parser stores 5 as unsigned and -5 as signed,
// so both kinds read as an integer, while 5.0 is a float and reads as a number.
const char* kindOf(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    default: return "something else";
  }
}

// One JSON value with the file and the field path it came from, so that every
// complaint names both.
class Field {
 public:
  Field(const std::string& file, std::string path, const json& j) : file_(file), path_(std::move(path)), j_(j) {}

  [[noreturn]] void fail(const std::string& what) const {
    throw ContentError(file_ + ": " + (path_.empty() ? std::string("top level") : path_) + ": " + what);
  }

  // An object's member; every member must be asked for, or end() complains.
  Field operator[](const char* key) {
    object();
    // The key is noted in this Field, not in the child returned below. Calling end() on another
    // copy of the parent would therefore miss it.
    asked_.insert(key);
    auto it = j_.find(key);
    if (it == j_.end()) fail(std::string("missing field \"") + key + "\"");
    return Field(file_, path_.empty() ? key : path_ + "." + key, *it);
  }
  // An optional member: false when absent (and then no complaint from end()).
  bool has(const char* key) {
    // Does not mark the key as asked for: an optional member that is present must still be read
    // through operator[], or end() reports it as unknown.
    object();
    return j_.contains(key);
  }
  // Call once every member was read: a member nobody asked for is a typo.
  void end() const {
    // Looks at this object's own keys only; a nested object needs its own end() call.
    for (auto& [k, v] : j_.items())
      if (!asked_.count(k)) fail("unknown field \"" + k + "\"");
  }

  std::vector<Field> array(size_t exactly) const {
    if (!j_.is_array()) fail(std::string("expected an array, found ") + kindOf(j_));
    // The count is checked before any element is handed out, so a caller that named a count can
    // index up to it.
    if (exactly != kAny && j_.size() != exactly)
      fail("expected " + std::to_string(exactly) + " entries, found " + std::to_string(j_.size()));
    std::vector<Field> out;
    for (size_t i = 0; i < j_.size(); ++i) out.emplace_back(file_, path_ + "[" + std::to_string(i) + "]", j_[i]);
    return out;
  }

  float number() const {
    if (!j_.is_number()) fail(std::string("expected a number, found ") + kindOf(j_));
    double v = j_.get<double>();
    // JSON numbers arrive as doubles. One like 1e39 is finite there but becomes infinite as a
    // float, so the test is made on the converted value.
    if (!std::isfinite(static_cast<float>(v))) fail("number out of range");
    return static_cast<float>(v);
  }
  float number(float min, float max) const {
    float v = number();
    if (v < min || v > max) fail("expected a number from " + num(min) + " to " + num(max) + ", found " + num(v));
    return v;
  }
  int integer(int min, int max) const {
    // Goes by how the number is written: 3 passes, 3.0 is refused. The max passed in must not be
    // negative, because the next check converts it to unsigned.
    if (!j_.is_number_integer()) fail(std::string("expected an integer, found ") + kindOf(j_));
    // Above the signed range the value would wrap round to a small one.
    if (j_.is_number_unsigned() && j_.get<unsigned long long>() > static_cast<unsigned long long>(max))
      fail("expected an integer from " + std::to_string(min) + " to " + std::to_string(max) + ", found " +
           std::to_string(j_.get<unsigned long long>()));
    long long v = j_.get<long long>();
    if (v < min || v > max)
      fail("expected an integer from " + std::to_string(min) + " to " + std::to_string(max) + ", found " +
           std::to_string(v));
    return static_cast<int>(v);
  }
  // Texts are names and briefings a screen shows whole: a few lines at most.
  std::string text() const {
    if (!j_.is_string()) fail(std::string("expected a string, found ") + kindOf(j_));
    const std::string& s = j_.get_ref<const std::string&>();
    // Counts bytes, not characters, so accented letters in UTF-8 use up the limit faster.
    if (s.size() > kMaxText)
      fail("text of " + std::to_string(s.size()) + " bytes, more than " + std::to_string(kMaxText));
    return s;
  }
  std::string nonEmptyText() const {
    std::string s = text();
    if (s.empty()) fail("expected a non-empty string");
    return s;
  }
  // Positions and offsets: the arena is a few hundred units across, so anything
  // beyond kMaxCoordinate is a damaged table, not a place.
  eng::Vec3 vec3(float limit = kMaxCoordinate) const {
    auto a = array(3);
    // Each component is checked through its own Field, so a complaint names the exact one, such as
    // "position[1]".
    return {a[0].number(-limit, limit), a[1].number(-limit, limit), a[2].number(-limit, limit)};
  }
  eng::Vec3 positiveVec3() const {
    eng::Vec3 v = vec3(kMaxSize);
    // vec3() has already limited each component to -2000 to 2000; this removes zero and the
    // negatives, leaving sizes above 0 and up to 2000.
    if (!(v.x > 0 && v.y > 0 && v.z > 0)) fail("expected three numbers above 0");
    return v;
  }
  bool isBool() const { return j_.is_boolean(); }
  // Ask isBool() first: on any other type the JSON library throws its own exception, which is not
  // a ContentError and carries no field path.
  bool boolean() const { return j_.get<bool>(); }
  void object() const {
    if (!j_.is_object()) fail(std::string("expected an object, found ") + kindOf(j_));
  }

  // The largest size_t, a length no real array reaches, so it can stand for "no fixed count".
  static constexpr size_t kAny = static_cast<size_t>(-1);
  static constexpr float kMaxCoordinate = 10000.f;
  static constexpr float kMaxSize = 2000.f;
  static constexpr size_t kMaxText = 1000;

  static std::string num(float v) {
    // A stream prints 0.05 as "0.05", where std::to_string would give "0.050000".
    std::ostringstream s;
    s << v;
    return s.str();
  }

 private:
  // The file name and the JSON are held by reference: both must outlive this Field and every child
  // made from it. The parse functions keep them alive for their whole run.
  const std::string& file_;
  std::string path_;
  const json& j_;
  std::set<std::string> asked_;
};

// Trucks start on the floor inside the walls: one placed beside the floor, or
// below it, falls for ever and the mission never ends. The floor's top is at
// height 0; a start may be a little above it, the truck settles.
constexpr float kMaxStartHeight = 20.f;

// The floor is centred on the origin, so half its size is the limit each way: a floor of 100 by 60
// allows x from -50 to 50 and z from -30 to 30.
StartPoint startPoint(Field f, eng::Vec2 floorSize) {
  StartPoint s;
  Field position = f["position"];
  s.position = position.vec3();
  const float halfX = floorSize.x * 0.5f, halfZ = floorSize.y * 0.5f;
  if (std::abs(s.position.x) > halfX || std::abs(s.position.z) > halfZ)
    position.fail("off the floor: x and z must lie within the floor, from " + Field::num(-halfX) + " to " +
                  Field::num(halfX) + " and " + Field::num(-halfZ) + " to " + Field::num(halfZ));
  if (s.position.y < 0.f || s.position.y > kMaxStartHeight)
    position.fail("height " + Field::num(s.position.y) + " is not on the floor: expected 0 to " +
                  Field::num(kMaxStartHeight));
  s.heading = f["heading"].number(-360.f, 360.f);
  f.end();
  return s;
}

Viewpoint viewpoint(Field f) {
  Viewpoint v;
  v.position = f["position"].vec3();
  v.lookAt = f["lookAt"].vec3();
  // Two equal points give no direction to look in. A lookAt straight below the position is
  // accepted; lookRotation() then uses heading 0.
  if (glm::length(v.lookAt - v.position) < 1e-3f) f.fail("position and lookAt are the same point");
  f.end();
  return v;
}

TruckBuild truckBuild(Field f) {
  TruckBuild b;
  b.bodySize = f["bodySize"].positiveVec3();
  b.mass = f["mass"].number(1.f, 100000.f);
  b.engineForce = f["engineForce"].number(0.f, 1e7f);
  b.brakeForce = f["brakeForce"].number(0.f, 1e7f);
  b.maxSteer = f["maxSteer"].number(0.f, 60.f);
  b.topSpeed = f["topSpeed"].number(1.f, 200.f);
  b.wheelRadius = f["wheelRadius"].number(0.05f, 5.f);
  f.end();
  return b;
}

// How a truck looks (docs/art.md); a row without one keeps the plain default look.
TruckLook truckLook(Field f) {
  TruckLook k;
  // Reads a word and tests it with the predicate given. Failing on the member's own Field puts its
  // key in the message, as in "player[0].look.body".
  auto word = [&](const char* key, bool (*known)(const std::string&)) {
    Field w = f[key];
    std::string s = w.text();
    if (!known(s)) w.fail("unknown word \"" + s + "\"");
    return s;
  };
  auto flag = [&](const char* key) {
    Field w = f[key];
    if (!w.isBool()) w.fail("expected true or false");
    return w.boolean();
  };
  auto colour = [&](const char* key) {
    Field w = f[key];
    eng::Vec3 c;
    if (!parseHexColour(w.text(), c)) w.fail("expected a colour as \"#rrggbb\"");
    return c;
  };
  k.body = word("body", knownBody);
  k.cab = word("cab", knownCab);
  k.bullBar = word("bullBar", knownBullBar);
  k.rollCage = flag("rollCage");
  k.stacks = flag("stacks");
  k.stripes = word("stripes", knownStripes);
  k.tread = word("tread", knownTread);
  k.tyreWidth = f["tyreWidth"].number(0.2f, 3.f);
  k.colour = colour("colour");
  k.accent = colour("accent");
  k.trim = colour("trim");
  k.rim = colour("rim");
  f.end();
  return k;
}

}  // namespace

// The path doubles as the name that starts each complaint about the contents.
ArenaTables loadArenaTables(const std::filesystem::path& file) {
  return parseArenaTables(readTableFile(file), file.string());
}

ArenaTables parseArenaTables(const std::string& text, const std::string& name) {
  json j = parseTableJson(text, name);
  Field top(name, "", j);
  top.object();
  ArenaTables t;

  Field missionsField = top["missions"];
  auto missions = missionsField.array(Field::kAny);
  // Both end missions count, hence the + 1: missions 0 to 10 make 11 entries.
  const size_t fixedMissions = gameplay::kLastMission - gameplay::kFirstMission + 1;
  const size_t mostMissions = gameplay::kLastTableMission - gameplay::kFirstMission + 1;
  if (missions.size() < fixedMissions || missions.size() > mostMissions)
    missionsField.fail("expected " + std::to_string(fixedMissions) + " to " + std::to_string(mostMissions) +
                       " entries, found " + std::to_string(missions.size()));
  for (size_t m = 0; m < missions.size(); ++m) {
    Field row = missions[m];
    MissionRow r;
    r.time = row["time"].number(0.f, 100000.f);
    r.objective = row["objective"].nonEmptyText();
    // A row's place in the array decides its mission number, so inserting a row shifts all the
    // later ones.
    const int mission = static_cast<int>(m) + gameplay::kFirstMission;
    int opponents = 0;
    // A mission with a built-in line-up may only adjust its rivals' levels, one per rival. Any
    // other mission must bring a "lineup", and a "levels" member there is reported as unknown by
    // row.end().
    if (const gameplay::Lineup* fixed = gameplay::lineupFor(mission)) {
      if (row.has("lineup")) row["lineup"].fail("the line-ups of missions 0 to 10 are fixed");
      opponents = fixed->count;
      if (row.has("levels")) {
        auto levels = row["levels"].array(static_cast<size_t>(fixed->count));
        for (size_t j = 0; j < levels.size(); ++j) r.levels[j] = levels[j].integer(1, 100);
      }
    } else {
      // Starts empty, with -1 marking an unused slot. Two rivals fill slots 0 and 1, leave the
      // rest at -1 and bring count to 2.
      gameplay::Lineup l{0, {-1, -1, -1, -1, -1, -1}, {}};
      auto slots = row["lineup"].array(Field::kAny);
      // Has to come before the loop, which writes to the slots without a bounds check.
      if (slots.empty() || slots.size() > static_cast<size_t>(gameplay::kMaxOpponents))
        row["lineup"].fail("expected 1 to " + std::to_string(gameplay::kMaxOpponents) + " rivals, found " +
                           std::to_string(slots.size()));
      for (auto& slot : slots) {
        // An index into the "opponents" rows of the truck table. That table must hold exactly
        // kOpponentTemplates rows, so the range can be checked here without loading it. The same
        // truck may appear more than once.
        l.slots[size_t(l.count)] = slot["truck"].integer(0, gameplay::kOpponentTemplates - 1);
        l.levels[size_t(l.count)] = slot["level"].integer(1, 100);
        slot.end();
        ++l.count;
      }
      opponents = l.count;
      // Set only for missions that bring their own line-up. buildTrucksAndMissions() skips the
      // others when filling laterLineups, so that list is not indexed like missionTime.
      r.lineup = l;
    }
    // A target above the line-up's opponent count could never be reached.
    r.killTarget = row["killTarget"].integer(1, opponents);
    row.end();
    t.missions.push_back(std::move(r));
  }

  Field arena = top["arena"];
  auto floor = arena["floorSize"].array(2);
  // The second number is the extent along z, though it is stored in y.
  t.floorSize = {floor[0].number(20.f, 2000.f), floor[1].number(20.f, 2000.f)};
  t.wallHeight = arena["wallHeight"].number(0.5f, 100.f);
  t.wallThickness = arena["wallThickness"].number(0.1f, 50.f);
  for (auto o : arena["obstacles"].array(Field::kAny)) {
    Obstacle ob;
    ob.position = o["position"].vec3();
    ob.size = o["size"].positiveVec3();
    ob.heading = o["heading"].number(-360.f, 360.f);
    o.end();
    t.obstacles.push_back(ob);
  }
  arena.end();

  t.playerStart = startPoint(top["playerStart"], t.floorSize);
  // Exactly kMaxOpponents entries, here and for the viewpoints: buildMarkers() indexes both lists
  // up to that count without checking.
  for (auto s : top["opponentStarts"].array(gameplay::kMaxOpponents))
    t.opponentStarts.push_back(startPoint(s, t.floorSize));
  for (auto v : top["opponentViewpoints"].array(gameplay::kMaxOpponents))
    t.opponentViewpoints.push_back(viewpoint(v));
  t.playerViewpoint = viewpoint(top["playerViewpoint"]);
  t.introCamera = viewpoint(top["introCamera"]);

  Field trail = top["trailingCamera"];
  t.trailDistance = trail["distance"].number(0.5f, 100.f);
  t.trailHeight = trail["height"].number(0.f, 100.f);
  trail.end();
  Field map = top["mapCamera"];
  t.mapCameraOffset = map["offset"].vec3();
  map.end();
  // A bar that starts at 0 would lose the mission in the very first frame.
  t.playerHealthStart = top["playerHealthStart"].number(0.001f, 1e6f);
  top.end();
  return t;
}

TruckTables loadTruckTables(const std::filesystem::path& file) {
  return parseTruckTables(readTableFile(file), file.string());
}

TruckTables parseTruckTables(const std::string& text, const std::string& name) {
  json j = parseTableJson(text, name);
  Field top(name, "", j);
  top.object();
  TruckTables t;
  // Row order matters: buildTrucksAndMissions() makes one template per row, in this order.
  for (auto f : top["player"].array(progress::kVehicleCount)) {
    PlayerTruckRow r;
    if (f.has("look")) r.look = truckLook(f["look"]);
    r.name = f["name"].nonEmptyText();
    r.collisionRate = f["collisionRate"].number(0.f, 1000.f);
    r.CarLvl = f["CarLvl"].integer(1, 100);
    r.Health = f["Health"].number(1.f, 1e6f);
    r.build = truckBuild(f["build"]);
    f.end();
    t.player.push_back(std::move(r));
  }
  for (auto f : top["opponents"].array(gameplay::kOpponentTemplates)) {
    OpponentTruckRow r;
    if (f.has("look")) r.look = truckLook(f["look"]);
    r.name = f["name"].nonEmptyText();
    r.CarLvl = f["CarLvl"].integer(1, 100);
    r.Health = f["Health"].number(1.f, 1e6f);
    r.build = truckBuild(f["build"]);
    // Without a "driver" the row keeps the struct's default values; with one, all five members are
    // required.
    if (f.has("driver")) {
      Field d = f["driver"];
      r.driver.huntThrottle = d["huntThrottle"].number(0.05f, 1.f);
      r.driver.regroupTime = d["regroupTime"].number(0.f, 60.f);
      r.driver.regroupThrottle = d["regroupThrottle"].number(-1.f, 1.f);
      r.driver.waitTurnDistance = d["waitTurnDistance"].number(0.f, 1000.f);
      r.driver.waitThrottle = d["waitThrottle"].number(-1.f, 1.f);
      d.end();
    }
    f.end();
    t.opponents.push_back(std::move(r));
  }
  top.end();
  return t;
}

ArenaContent loadArenaContent() {
  auto dir = contentDataDir();
  // The braces evaluate left to right, so a fault in arena.json is reported before trucks.json is
  // opened.
  return ArenaContent{loadArenaTables(dir / "arena.json"), loadTruckTables(dir / "trucks.json")};
}

}  // namespace content
