#pragma once
#include "content/arena_tables.h"
#include "content/menu_data.h"

namespace eng {
class Engine;
}
namespace content {

// The three tables the menu is built from.
struct MenuContent {
  GarageTable garage;
  MenuSettings settings;
  TruckTables trucks;
};

// Reads them from the content folder and remembers them as the last good ones
// of that folder; a damaged table is a ContentError.
MenuContent loadMenuContent();

// Scene 0: the bridge object and the menus. A table damaged since the last
// build (the game running meanwhile) is logged, and the menu is built from the
// tables read before: the menu is where every other scene falls back to.
void buildMenuScene(eng::Engine& e);
}  // namespace content
