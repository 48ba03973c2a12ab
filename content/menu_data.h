#pragma once
// The menu scene's tables: truck prices and stats (garage.json) and the menu's
// settings (menu.json), both in content/data. A malformed file is a ContentError
// naming the file and the field; nothing is built from half a table.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/data_dir.h"  // contentDataDir()

namespace content {

class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct GarageTruck {
  int32_t price = 0;
  // Fill amounts of the four stat bars, 0 (empty) to 1 (full).
  float speed = 0.f;
  float acceleration = 0.f;
  float handling = 0.f;
  float power = 0.f;
};

struct GarageTable {
  std::vector<GarageTruck> trucks;  // exactly eight, index = truck number
};

struct LinkPair {
  std::string moreGames;  // the developer's page on the app store (web link)
  std::string rateUs;     // the game's page, opened in the store app
};

struct MenuSettings {
  LinkPair mainMenuLinks;  // MainUtill's
  LinkPair panelLinks;     // PanalController's
  bool shopPatchShowsInterstitial = false;  // PatchAd.IsShowInster on the coin shop
  float animatedLoadingSeconds = 1.f;       // how long the loading overlay stays up

  // The schemes of the links above: the only ones the menus may open.
  std::vector<std::string> linkSchemes() const;
};

GarageTable parseGarageTable(const std::string& text, const std::string& fileName);
MenuSettings parseMenuSettings(const std::string& text, const std::string& fileName);
GarageTable loadGarageTable(const std::filesystem::path& file = contentDataDir() / "garage.json");
MenuSettings loadMenuSettings(const std::filesystem::path& file = contentDataDir() / "menu.json");

}  // namespace content
