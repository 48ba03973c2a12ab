#pragma once
// The arena's tables, read from content/data/ when the arena scene is built:
// arena.json (missions, arena layout, start points, viewpoints, cameras) and
// trucks.json (the player's and the opponents' trucks). The formats are in
// docs/content-data.md, section "arena".
//
// Loading is all or nothing: every field is checked before anything is built,
// and the first problem is thrown as a ContentError naming the file and the field.
#include <filesystem>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "content/menu_data.h"  // ContentError, contentDataDir()
#include "content/truck_look.h"
#include "engine/core/math.h"
#include "gameplay/mission_lineups.h"

namespace content {


struct MissionRow {
  float time = 0.f;        // seconds on the clock at the start
  std::string objective;   // the briefing text
  int killTarget = 0;      // kills that win the mission
  // Missions after 10 only: their rivals, template and level per slot (the
  // line-ups of 0 to 10 are fixed in gameplay/mission_lineups.cpp).
  std::optional<gameplay::Lineup> lineup;
  // Missions 0 to 10 only, optional: the rivals' levels per slot of the fixed
  // line-up (0: the template's own). The templates stay the table's.
  std::array<int, gameplay::kMaxOpponents> levels{};
};

struct StartPoint {
  eng::Vec3 position{0.f};
  float heading = 0.f;  // degrees, 0 facing +z
};

// A camera pose given as where it stands and what it looks at.
struct Viewpoint {
  eng::Vec3 position{0.f};
  eng::Vec3 lookAt{0.f};
};

struct Obstacle {
  eng::Vec3 position{0.f};  // centre
  eng::Vec3 size{1.f};      // full extents
  float heading = 0.f;
};

struct ArenaTables {
  std::vector<MissionRow> missions;  // missions 0..10, then any of 11..15 that have a table
  eng::Vec2 floorSize{0.f};          // x and z extents inside the walls
  float wallHeight = 0.f;
  float wallThickness = 0.f;
  std::vector<Obstacle> obstacles;
  StartPoint playerStart;
  std::vector<StartPoint> opponentStarts;   // one per opponent slot (6)
  std::vector<Viewpoint> opponentViewpoints;  // one per opponent slot (6)
  Viewpoint playerViewpoint;
  Viewpoint introCamera;        // where the tour starts
  float trailDistance = 0.f;    // trailing camera: behind the truck
  float trailHeight = 0.f;      // and above it
  eng::Vec3 mapCameraOffset{0.f};
  float playerHealthStart = 0.f;  // the health bar before the first frame sets it (not 0)
};

// How a truck is built and driven; shared by both kinds of truck.
struct TruckBuild {
  eng::Vec3 bodySize{1.f};   // chassis box, full extents
  float mass = 0.f;
  float engineForce = 0.f;   // N, all wheels, at standstill
  float brakeForce = 0.f;    // N, all wheels, at full brake
  float maxSteer = 0.f;      // degrees at the front wheels
  float topSpeed = 0.f;      // units per second
  float wheelRadius = 0.f;
};

struct PlayerTruckRow {
  std::string name;
  TruckLook look;
  float collisionRate = 1.f;
  int CarLvl = 1;
  float Health = 100.f;
  TruckBuild build;
};

// How an opponent's computer driver hunts; the defaults hunt without let-up.
struct OpponentDriver {
  float huntThrottle = 1.f;      // throttle while charging
  float regroupTime = 0.f;       // seconds of easing off after touching the player
  float regroupThrottle = -0.6f;  // throttle meanwhile (negative: back away)
  float waitTurnDistance = 0.f;  // hold back within this range while a team-mate is nearer; 0: never
  float waitThrottle = 0.2f;     // throttle while holding back
};

struct OpponentTruckRow {
  std::string name;
  TruckLook look;
  int CarLvl = 1;
  float Health = 100.f;
  TruckBuild build;
  OpponentDriver driver;
};

struct TruckTables {
  std::vector<PlayerTruckRow> player;      // carsObj, 8
  std::vector<OpponentTruckRow> opponents;  // carsAiObj, 7
};

ArenaTables loadArenaTables(const std::filesystem::path& file);
TruckTables loadTruckTables(const std::filesystem::path& file);
// The same from the file's text; `name` names it in the errors.
ArenaTables parseArenaTables(const std::string& text, const std::string& name);
TruckTables parseTruckTables(const std::string& text, const std::string& name);

// Both tables from contentDataDir(); the application checks them at start-up
// so that a damaged table stops the game before the first scene.
struct ArenaContent {
  ArenaTables arena;
  TruckTables trucks;
};
ArenaContent loadArenaContent();

}  // namespace content
