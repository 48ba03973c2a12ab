// The look block of a truck's row: read whole or refused with the file and the
// field, and turned into render data a player can tell apart.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <nlohmann/json.hpp>

#include "content/arena_tables.h"
#include "content/truck_look.h"
#include "tests/support/fixtures.h"

namespace {

using nlohmann::json;

json shippedTrucks() {
  std::ifstream in(content::contentDataDir() / "trucks.json");
  return json::parse(in);
}

TEST(TruckLookTest, ShippedLooksAreReadAndAllDiffer) {
  auto t = content::loadTruckTables(content::contentDataDir() / "trucks.json");
  json j = shippedTrucks();
  eng::Vec3 c;
  // ASSERT, because comparing the loaded colour with c means nothing once the parse has failed.
  ASSERT_TRUE(content::parseHexColour(j["player"][3]["look"]["colour"].get<std::string>(), c));
  EXPECT_EQ(t.player[3].look.colour, c);
  EXPECT_EQ(t.player[3].look.body, j["player"][3]["look"]["body"].get<std::string>());
  // Fifteen trucks, fifteen looks: no two share body paint and shape.
  std::set<std::tuple<float, float, float>> paints;
  // A set keeps equal triples once, so fifteen entries mean that no paint repeats within a list or
  // between the two. Only the colour goes in: two trucks of one paint fail here even if their
  // bodies differ.
  for (auto& r : t.player) paints.insert({r.look.colour.x, r.look.colour.y, r.look.colour.z});
  for (auto& r : t.opponents) paints.insert({r.look.colour.x, r.look.colour.y, r.look.colour.z});
  EXPECT_EQ(paints.size(), 15u);
}

TEST(TruckLookTest, ABadLookNamesTheFileAndTheField) {
  struct Case {
    std::function<void(json&)> damage;
    std::string want;
  } cases[] = {
      {[](json& j) { j["player"][1]["look"]["body"] = "tank"; }, "player[1].look.body: unknown word \"tank\""},
      {[](json& j) { j["opponents"][0]["look"]["colour"] = "red"; },
       "opponents[0].look.colour: expected a colour as \"#rrggbb\""},
      {[](json& j) { j["player"][0]["look"]["rollCage"] = 1; }, "player[0].look.rollCage: expected true or false"},
      {[](json& j) { j["player"][0]["look"]["glitter"] = true; }, "player[0].look: unknown field \"glitter\""},
      {[](json& j) { j["opponents"][6]["look"].erase("tread"); }, "opponents[6].look: missing field \"tread\""},
  };
  // Each case damages a fresh copy of the shipped table in its own folder, so the error can come
  // only from that one change.
  for (auto& c : cases) {
    testing_support::TempDir dir;
    json j = shippedTrucks();
    c.damage(j);
    auto path = dir.path() / "trucks.json";
    // The unnamed stream dies at the end of this statement, which flushes and closes the file
    // before the loader opens it.
    std::ofstream(path) << j.dump(1);
    // This text stays if nothing is thrown, so a load that accepts the damage shows up as a
    // mismatch below.
    std::string got = "(no error)";
    try {
      content::loadTruckTables(path);
    } catch (const content::ContentError& e) {
      got = e.what();
    }
    EXPECT_EQ(got, path.string() + ": " + c.want);
  }
}

TEST(TruckLookTest, ARowWithoutALookGetsThePlainOne) {
  testing_support::TempDir dir;
  json j = shippedTrucks();
  // The block may be left out as a whole, while a block that lacks one field, such as "tread"
  // above, is refused.
  j["player"][2].erase("look");
  auto path = dir.path() / "trucks.json";
  std::ofstream(path) << j.dump(1);
  EXPECT_EQ(content::loadTruckTables(path).player[2].look, content::TruckLook{});
}

TEST(TruckLookTest, FittingsShowInTheRecipe) {
  content::TruckLook plain;
  content::TruckLook dressed = plain;
  dressed.bullBar = "spikes";
  dressed.rollCage = true;
  dressed.stacks = true;
  eng::Vec3 size{2.2f, 1.f, 3.8f};
  // Both recipes get the same size and the same third argument, so the extra parts counted below
  // come from the fittings.
  auto a = content::truckBodyRecipe(plain, size, 0.3f, "a");
  auto b = content::truckBodyRecipe(dressed, size, 0.3f, "b");
  EXPECT_GT(b->parts.size(), a->parts.size() + 10);
  // Headlights at the front (+z), tail lights at the back: the heading reads.
  float lampZ = 0.f, tailZ = 0.f;
  // With several lamps of one paint the last one's z is kept. With none the value stays 0 and
  // fails below, where the limits are 1.71 and -1.71 for a length of 3.8.
  for (auto& p : a->parts) {
    if (p.paint == content::kPaintHeadlight) lampZ = p.position.z;
    if (p.paint == content::kPaintTaillight) tailZ = p.position.z;
  }
  EXPECT_GT(lampZ, size.z * 0.45f);
  EXPECT_LT(tailZ, -size.z * 0.45f);
  // A bigger tyre for a bigger wheel radius.
  EXPECT_GT(content::truckWheelRecipe(plain, 1.f)->parts[0].size.y, content::truckWheelRecipe(plain, 0.8f)->parts[0].size.y);
}

}  // namespace
