// The five content tables: the first byte picks the table, the rest is its text.
// A damaged table may only ever be a ContentError.
#include <cstdint>
#include <string>

#include "content/arena_tables.h"
#include "content/bridge_object.h"
#include "content/menu_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    switch (data[0] % 5) {
      case 0: (void)content::parseArenaTables(text, "arena.json"); break;
      case 1: (void)content::parseTruckTables(text, "trucks.json"); break;
      case 2: (void)content::parseGarageTable(text, "garage.json"); break;
      case 3: (void)content::parseMenuSettings(text, "menu.json"); break;
      default: (void)content::parseBridgeSettings(text, "bridge.json"); break;
    }
  } catch (const content::ContentError&) {
  }
  return 0;
}
