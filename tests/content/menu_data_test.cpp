/*
 * Checks that the garage table and the menu settings load from the shipped files and that damaged
 * text is refused with a ContentError naming the file and the field. Most damaged inputs are a
 * valid document with one thing changed, written back to text and handed to the parser, so the
 * message can only come from that change. The tests compare messages by substring, which leaves
 * the tail of each message free to change.
 */
#include "content/menu_data.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <functional>
#include <string>

namespace {

using content::ContentError;

// The shipped tables load.
TEST(MenuDataTest, ShippedTablesLoad) {
  auto g = content::loadGarageTable();
  ASSERT_EQ(g.trucks.size(), 8u);
  EXPECT_EQ(g.trucks[0].price, 0);
  for (auto& t : g.trucks) EXPECT_GE(t.price, 0);
  auto m = content::loadMenuSettings();
  EXPECT_FALSE(m.mainMenuLinks.moreGames.empty());
  EXPECT_FALSE(m.panelLinks.rateUs.empty());
  EXPECT_GT(m.animatedLoadingSeconds, 0.f);
}

// Builds a garage of 8 trucks, the count the parser insists on, with prices 0, 100, 200 up to 700
// and every fill at 0.5, then lets the edit damage it before turning it into text.
std::string garageWith(const std::function<void(nlohmann::json&)>& edit) {
  nlohmann::json doc;
  for (int i = 0; i < 8; ++i)
    doc["trucks"].push_back({{"price", 100 * i}, {"speed", 0.5}, {"acceleration", 0.5}, {"handling", 0.5}, {"power", 0.5}});
  edit(doc);
  return doc.dump();
}

// Only ContentError is turned into text. Another exception type escapes and fails the test, and a
// load that succeeds gives "(no error)", which matches none of the expected messages.
std::string errorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const ContentError& e) {
    return e.what();
  }
  return "(no error)";
}

// A damaged table names the file and the field; nothing half-read comes back.
TEST(MenuDataTest, MalformedGarageNamesFileAndField) {
  using nlohmann::json;
  struct Case {
    std::string text;
    std::string want;
  } cases[] = {
      {"{", "garage.json: not valid JSON"},
      {"[]", "garage.json: (top level): expected an object"},
      {"{}", "garage.json: trucks: missing"},
      {garageWith([](json& d) { d["trucks"].erase(7); }), "garage.json: trucks: expected 8 trucks, found 7"},
      {garageWith([](json& d) { d["trucks"][3].erase("price"); }), "garage.json: trucks[3].price: missing"},
      {garageWith([](json& d) { d["trucks"][3]["price"] = "10"; }), "garage.json: trucks[3].price: expected a whole"},
      {garageWith([](json& d) { d["trucks"][3]["price"] = 1.5; }), "garage.json: trucks[3].price: expected a whole"},
      {garageWith([](json& d) { d["trucks"][2]["price"] = -1; }), "garage.json: trucks[2].price: expected a price"},
      {garageWith([](json& d) { d["trucks"][2]["price"] = 2147483648LL; }), "trucks[2].price: expected a price"},
      {garageWith([](json& d) { d["trucks"][5]["power"] = 1.01; }), "garage.json: trucks[5].power: expected a fill"},
      {garageWith([](json& d) { d["trucks"][0]["speed"] = nullptr; }), "garage.json: trucks[0].speed: expected a number"},
      {garageWith([](json& d) { d["trucks"][6] = 3; }), "garage.json: trucks[6]: expected an object"},
  };
  for (auto& c : cases) {
    std::string got = errorOf([&] { content::parseGarageTable(c.text, "garage.json"); });
    EXPECT_NE(got.find(c.want), std::string::npos) << "got: " << got << "\nwant: " << c.want;
  }
  // 2147483647 is the largest 32-bit int and must survive unchanged, while the case above with
  // 2147483648 is refused. Together they pin the upper price limit from both sides.
  auto ok = content::parseGarageTable(garageWith([](json& d) { d["trucks"][2]["price"] = 2147483647LL; }), "g");
  EXPECT_EQ(ok.trucks[2].price, 2147483647);
  EXPECT_FLOAT_EQ(ok.trucks[2].speed, 0.5f);
}

TEST(MenuDataTest, MalformedMenuSettingsNameFileAndField) {
  nlohmann::json good = nlohmann::json::parse(R"({
    "links": {"mainMenu": {"moreGames": "https://a.example/x", "rateUs": "appstore://details?id=y"},
              "panel": {"moreGames": "https://a.example/x", "rateUs": "appstore://details?id=y"}},
    "shopPatch": {"IsShowInster": true},
    "animatedLoadingSeconds": 0.5})");
  // The undamaged text has to parse first; otherwise the cases below could fail for a reason other
  // than their own edit.
  auto m = content::parseMenuSettings(good.dump(), "menu.json");
  EXPECT_TRUE(m.shopPatchShowsInterstitial);
  EXPECT_EQ(m.mainMenuLinks.rateUs, "appstore://details?id=y");
  struct Case {
    const char* pointer;
    nlohmann::json value;
    std::string want;
  } cases[] = {
      {"/links/mainMenu/moreGames", "-x", "menu.json: links.mainMenu.moreGames: expected a link"},
      {"/links/panel/rateUs", 5, "menu.json: links.panel.rateUs: expected a text"},
      {"/links/panel", "x", "menu.json: links.panel: expected an object"},
      {"/shopPatch/IsShowInster", 1, "menu.json: shopPatch.IsShowInster: expected true or false"},
      {"/animatedLoadingSeconds", 0, "menu.json: animatedLoadingSeconds: expected a number of seconds"},
  };
  for (auto& c : cases) {
    // Each case edits a fresh copy, so the damage of one case never carries into the next.
    nlohmann::json doc = good;
    doc[nlohmann::json::json_pointer(c.pointer)] = c.value;
    std::string got = errorOf([&] { content::parseMenuSettings(doc.dump(), "menu.json"); });
    EXPECT_NE(got.find(c.want), std::string::npos) << "got: " << got << "\nwant: " << c.want;
  }
  // A missing field can't be made by assigning a value through a pointer, so the removal is
  // checked apart from the cases.
  nlohmann::json doc = good;
  doc["links"].erase("mainMenu");
  EXPECT_NE(errorOf([&] { content::parseMenuSettings(doc.dump(), "menu.json"); }).find("links.mainMenu: missing"),
            std::string::npos);
}

}  // namespace
