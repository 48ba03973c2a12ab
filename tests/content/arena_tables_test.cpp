#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "content/arena_scene.h"
#include "content/arena_tables.h"
#include "gameplay/mission_lineups.h"
#include "tests/support/fixtures.h"

using content::ContentError;
using nlohmann::json;

namespace {

json shipped(const char* name) {
  std::ifstream in(content::contentDataDir() / name);
  return json::parse(in);
}

std::string errorOf(const std::function<void()>& load) {
  try {
    load();
  } catch (const ContentError& e) {
    return e.what();
  }
  return "(no error)";
}

// What loading a damaged copy of one of the two tables says.
std::string loadError(const std::string& file, const std::filesystem::path& path) {
  return errorOf([&] {
    if (file == "arena.json")
      content::loadArenaTables(path);
    else
      content::loadTruckTables(path);
  });
}

TEST(ArenaTablesTest, ShippedTablesLoadAndMatchTheLineups) {
  auto c = content::loadArenaContent();
  // Every mission the list can open has its own table: 0 to 10 with the fixed
  // line-ups, 11 to 15 with their own. A kill target may stop short of the
  // line-up (mission 6: five wrecks of six) but never beyond it.
  ASSERT_EQ(c.arena.missions.size(), 16u);
  for (int m = 0; m <= 10; ++m) {
    EXPECT_GE(c.arena.missions[m].killTarget, 1) << "mission " << m;
    EXPECT_LE(c.arena.missions[m].killTarget, gameplay::lineupFor(m)->count) << "mission " << m;
    EXPECT_FALSE(c.arena.missions[m].lineup) << "mission " << m;
  }
  for (int m = 11; m <= 15; ++m) {
    ASSERT_TRUE(c.arena.missions[m].lineup) << "mission " << m;
    EXPECT_EQ(c.arena.missions[m].killTarget, c.arena.missions[m].lineup->count) << "mission " << m;
    EXPECT_NE(c.arena.missions[m].objective, c.arena.missions[m - 1].objective) << "mission " << m;
  }
  // No mission replays the one before it: the same rivals at the same levels
  // (missions 9 and 10 share a fixed line-up and differ by their levels).
  auto field = [&](int m) {
    std::vector<std::pair<int, int>> rivals;
    const auto& row = c.arena.missions[m];
    const gameplay::Lineup& l = row.lineup ? *row.lineup : *gameplay::lineupFor(m);
    for (int j = 0; j < l.count; ++j) {
      const int k = l.slots[size_t(j)];
      int level = row.lineup ? l.levels[size_t(j)] : row.levels[size_t(j)];
      if (level <= 0) level = c.trucks.opponents[size_t(k)].CarLvl;
      rivals.emplace_back(k, level);
    }
    return rivals;
  };
  for (int m = 1; m <= 15; ++m) EXPECT_NE(field(m), field(m - 1)) << "mission " << m;
  EXPECT_EQ(c.arena.opponentStarts.size(), 6u);
  EXPECT_EQ(c.arena.opponentViewpoints.size(), 6u);
  ASSERT_EQ(c.trucks.player.size(), 8u);
  ASSERT_EQ(c.trucks.opponents.size(), 7u);
  EXPECT_EQ(c.trucks.player[0].collisionRate, 1.f);
  EXPECT_EQ(c.trucks.player[0].CarLvl, 1);
  EXPECT_EQ(c.trucks.player[0].Health, 100.f);
  // Mission 0's rival takes exactly three head-on rams of truck 0 (50 each):
  // the console scripts that win mission 0 rely on it, and no win of mission 0
  // keeps more than 80 % of the health.
  const float rival0 = c.trucks.opponents[0].Health * float(c.trucks.opponents[0].CarLvl);
  EXPECT_GT(rival0, 100.f);
  EXPECT_LE(rival0, 150.f);
  // A truck further up the garage is never weaker where it fights, except
  // that it may trade punch (collision rate) for armour (more health).
  for (size_t i = 1; i < c.trucks.player.size(); ++i) {
    auto& a = c.trucks.player[i - 1];
    auto& b = c.trucks.player[i];
    EXPECT_GE(b.Health * b.CarLvl, a.Health * a.CarLvl) << "truck " << i;
    if (b.collisionRate < a.collisionRate) {
      EXPECT_GT(b.Health * b.CarLvl, a.Health * a.CarLvl) << "truck " << i;
    }
    EXPECT_GE(b.build.topSpeed, a.build.topSpeed) << "truck " << i;
    EXPECT_GE(b.build.engineForce, a.build.engineForce) << "truck " << i;
  }
  // Later opponents are stronger: starting health never falls along the table.
  for (size_t i = 1; i < c.trucks.opponents.size(); ++i) {
    auto& a = c.trucks.opponents[i - 1];
    auto& b = c.trucks.opponents[i];
    EXPECT_GE(b.Health * b.CarLvl, a.Health * a.CarLvl) << "opponent " << i;
  }
  // A parked truck loses mission 0: rammed head-on (50 a ram) until its health
  // is gone, it must not wreck the rival with what each ram gives back (10 x rate).
  for (auto& p : c.trucks.player) {
    const float rams = std::ceil(p.Health * float(p.CarLvl) / 50.f);
    EXPECT_LE(rams * 10.f * p.collisionRate, rival0) << p.name;
  }
  // The trucks must be able to ram harder than the damage threshold.
  for (auto& p : c.trucks.player) EXPECT_GT(p.build.topSpeed, 6.f * 2) << p.name;
  EXPECT_GT(c.arena.playerHealthStart, 0.f);
}

struct BadCase {
  const char* file;
  std::function<void(json&)> damage;
  const char* want;  // the message after "<file>: "
};

TEST(ArenaTablesTest, MalformedTableNamesTheFileAndTheField) {
  const BadCase cases[] = {
      {"arena.json", [](json& j) { j["missions"][3]["time"] = "soon"; },
       "missions[3].time: expected a number, found a string"},
      {"arena.json", [](json& j) { while (j["missions"].size() > 10) j["missions"].erase(j["missions"].size() - 1); },
       "missions: expected 11 to 16 entries, found 10"},
      {"arena.json", [](json& j) { j["missions"].erase(10); },
       "missions[10].lineup: the line-ups of missions 0 to 10 are fixed"},
      {"arena.json", [](json& j) { j["missions"].push_back(j["missions"][15]); },
       "missions: expected 11 to 16 entries, found 17"},
      {"arena.json", [](json& j) { j["missions"][3]["lineup"] = j["missions"][11]["lineup"]; },
       "missions[3].lineup: the line-ups of missions 0 to 10 are fixed"},
      {"arena.json", [](json& j) { j["missions"][12].erase("lineup"); }, "missions[12]: missing field \"lineup\""},
      {"arena.json", [](json& j) { j["missions"][9]["levels"] = json::array({1, 2, 3}); },
       "missions[9].levels: expected 6 entries, found 3"},
      {"arena.json", [](json& j) { j["missions"][0]["levels"] = json::array({0}); },
       "missions[0].levels[0]: expected an integer from 1 to 100, found 0"},
      {"arena.json", [](json& j) { j["missions"][11]["lineup"] = json::array(); },
       "missions[11].lineup: expected 1 to 6 rivals, found 0"},
      {"arena.json", [](json& j) { j["missions"][13]["lineup"][2]["truck"] = 7; },
       "missions[13].lineup[2].truck: expected an integer from 0 to 6, found 7"},
      {"arena.json", [](json& j) { j["missions"][14]["lineup"][0]["level"] = 0; },
       "missions[14].lineup[0].level: expected an integer from 1 to 100, found 0"},
      {"arena.json", [](json& j) { j["missions"][15]["lineup"].erase(5); },
       "missions[15].killTarget: expected an integer from 1 to 5, found 6"},
      {"arena.json", [](json& j) { j["missions"][0].erase("objective"); },
       "missions[0]: missing field \"objective\""},
      {"arena.json", [](json& j) { j["missions"][6]["killTarget"] = 7; },
       "missions[6].killTarget: expected an integer from 1 to 6, found 7"},
      {"arena.json", [](json& j) { j["missions"][7]["killTarget"] = 2.5; },
       "missions[7].killTarget: expected an integer, found a number"},
      {"arena.json", [](json& j) { j["opponentStarts"][5]["position"] = json::array({1, 2}); },
       "opponentStarts[5].position: expected 3 entries, found 2"},
      {"arena.json", [](json& j) { j["opponentViewpoints"].erase(0); },
       "opponentViewpoints: expected 6 entries, found 5"},
      {"arena.json", [](json& j) { j["playerHealthStart"] = 0; },
       "playerHealthStart: expected a number from 0.001 to 1e+06, found 0"},
      {"arena.json", [](json& j) { j["arena"]["wallHieght"] = 3; }, "arena: unknown field \"wallHieght\""},
      {"arena.json", [](json& j) { j["introCamera"]["lookAt"] = j["introCamera"]["position"]; },
       "introCamera: position and lookAt are the same point"},
      // Tables that read well but cannot be played: a truck beside or under the
      // floor falls for ever, a briefing of megabytes is no briefing.
      {"arena.json", [](json& j) { j["playerStart"]["position"] = json::array({0, -100, -50}); },
       "playerStart.position: height -100 is not on the floor: expected 0 to 20"},
      {"arena.json", [](json& j) { j["playerStart"]["position"] = json::array({81, 1.6, -50}); },
       "playerStart.position: off the floor: x and z must lie within the floor, from -80 to 80 and -80 to 80"},
      {"arena.json", [](json& j) { j["opponentStarts"][3]["position"] = json::array({-60, 1.6, -500}); },
       "opponentStarts[3].position: off the floor: x and z must lie within the floor, from -80 to 80 and -80 to 80"},
      {"arena.json", [](json& j) { j["opponentStarts"][1]["position"] = json::array({-45, 300, 35}); },
       "opponentStarts[1].position: height 300 is not on the floor: expected 0 to 20"},
      {"arena.json", [](json& j) { j["missions"][2]["objective"] = std::string(3u << 20, 'W'); },
       "missions[2].objective: text of 3145728 bytes, more than 1000"},
      {"trucks.json", [](json& j) { j["player"][1]["name"] = std::string(1001, 'n'); },
       "player[1].name: text of 1001 bytes, more than 1000"},
      {"trucks.json", [](json& j) { j["player"].erase(7); }, "player: expected 8 entries, found 7"},
      {"trucks.json", [](json& j) { j["player"][2]["CarLvl"] = 0; },
       "player[2].CarLvl: expected an integer from 1 to 100, found 0"},
      {"trucks.json", [](json& j) { j["opponents"][4]["build"]["topSpeed"] = 500; },
       "opponents[4].build.topSpeed: expected a number from 1 to 200, found 500"},
      {"trucks.json", [](json& j) { j["opponents"][6].erase("build"); }, "opponents[6]: missing field \"build\""},
      {"trucks.json", [](json& j) { j["opponents"][2]["driver"]["huntThrottle"] = 0; },
       "opponents[2].driver.huntThrottle: expected a number from 0.05 to 1, found 0"},
      {"trucks.json", [](json& j) { j["opponents"][3]["driver"].erase("waitThrottle"); },
       "opponents[3].driver: missing field \"waitThrottle\""},
      {"trucks.json", [](json& j) { j = json::array(); }, "top level: expected an object, found an array"},
  };
  for (auto& c : cases) {
    testing_support::TempDir dir;
    json j = shipped(c.file);
    c.damage(j);
    auto path = dir.path() / c.file;
    std::ofstream(path) << j.dump(1);
    EXPECT_EQ(loadError(c.file, path), path.string() + ": " + c.want);
  }
}

TEST(ArenaTablesTest, UnreadableOrBrokenFileIsAnError) {
  testing_support::TempDir dir;
  auto missing = dir.path() / "arena.json";
  EXPECT_EQ(errorOf([&] { content::loadArenaTables(missing); }),
            missing.string() + ": cannot be read (No such file or directory)");
  auto broken = dir.path() / "trucks.json";
  std::ofstream(broken) << "{\"player\": [";
  std::string got = errorOf([&] { content::loadTruckTables(broken); });
  EXPECT_EQ(got.rfind(broken.string() + ": not valid JSON (", 0), 0u) << got;
}

// Numbers the JSON reader cannot hold, or that no table row can mean, are
// errors naming the file and the field, never an abort or a wrapped value.
TEST(ArenaTablesTest, NumbersOutOfRangeNameTheFileAndTheField) {
  struct TextCase {
    const char* file;
    std::function<void(json&)> mark;  // puts 12345.5 where the bad number goes
    const char* number;               // written in its place, as text
    const char* want;                 // after "<file>: "
  };
  const TextCase cases[] = {
      {"arena.json", [](json& j) { j["missions"][0]["time"] = 12345.5; }, "1e400",
       "missions[0].time: number beyond a double (1e400)"},
      {"trucks.json", [](json& j) { j["player"][0]["Health"] = 12345.5; }, "-1e400",
       "player[0].Health: number beyond a double (-1e400)"},
      {"arena.json", [](json& j) { j["missions"][2]["killTarget"] = 12345.5; }, "18446744073709551615",
       "missions[2].killTarget: expected an integer from 1 to 3, found 18446744073709551615"},
      {"trucks.json", [](json& j) { j["opponents"][1]["CarLvl"] = 12345.5; }, "9223372036854775808",
       "opponents[1].CarLvl: expected an integer from 1 to 100, found 9223372036854775808"},
      {"arena.json", [](json& j) { j["playerStart"]["position"][0] = 12345.5; }, "1e30",
       "playerStart.position[0]: expected a number from -10000 to 10000, found 1e+30"},
      {"arena.json", [](json& j) { j["mapCamera"]["offset"][1] = 12345.5; }, "-3e38",
       "mapCamera.offset[1]: expected a number from -10000 to 10000, found -3e+38"},
      {"arena.json", [](json& j) { j["arena"]["obstacles"][0]["size"][2] = 12345.5; }, "1e300",
       "arena.obstacles[0].size[2]: number out of range"},
      {"trucks.json", [](json& j) { j["player"][3]["build"]["bodySize"][0] = 12345.5; }, "5000",
       "player[3].build.bodySize[0]: expected a number from -2000 to 2000, found 5000"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.number);
    testing_support::TempDir dir;
    json j = shipped(c.file);
    c.mark(j);
    std::string text = j.dump(1);
    size_t at = text.find("12345.5");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 7, c.number);
    auto path = dir.path() / c.file;
    std::ofstream(path) << text;
    EXPECT_EQ(loadError(c.file, path), path.string() + ": " + c.want);
  }
}

// A damaged table stops the arena before its first object and sends the
// player back to the menu.
TEST(ArenaTablesTest, DamagedTableBuildsNoArena) {
  testing_support::EngineFixture f;
  testing_support::TempDir data;
  json arena = shipped("arena.json");
  arena["missions"][0]["time"] = nullptr;
  std::ofstream(data.path() / "arena.json") << arena.dump();
  std::ofstream(data.path() / "trucks.json") << shipped("trucks.json").dump();
  const char* old = std::getenv("MA_CONTENT_DIR");
  std::string kept = old ? old : "";
  setenv("MA_CONTENT_DIR", data.path().c_str(), 1);
  f.e().registerScene(0, "menu stand-in", [](eng::Engine& e) { e.createObject("Menu"); });
  f.e().registerScene(1, "arena", content::buildArenaScene);
  f.e().loadSceneNow(1);
  f.frames(1);
  if (old)
    setenv("MA_CONTENT_DIR", kept.c_str(), 1);
  else
    unsetenv("MA_CONTENT_DIR");
  EXPECT_EQ(f.e().currentScene(), 0);
  ASSERT_EQ(f.e().roots().size(), 1u);
  EXPECT_EQ(f.e().roots()[0]->name(), "Menu");
  EXPECT_TRUE(f.log.contains((data.path() / "arena.json").string() +
                             ": missions[0].time: expected a number, found null; the arena is not built, back to the menu"));
}

}  // namespace
