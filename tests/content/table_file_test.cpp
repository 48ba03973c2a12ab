// Every content table is read the same way: only a regular file, without
// waiting, and whatever is in its place is an error that names the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "content/arena_tables.h"
#include "content/bridge_object.h"
#include "content/menu_data.h"
#include "content/table_file.h"
#include "tests/support/fixtures.h"

namespace {

namespace fs = std::filesystem;

struct Loader {
  const char* file;
  std::function<void(const fs::path&)> load;
};

const Loader kLoaders[] = {
    {"arena.json", [](const fs::path& p) { content::loadArenaTables(p); }},
    {"trucks.json", [](const fs::path& p) { content::loadTruckTables(p); }},
    {"garage.json", [](const fs::path& p) { content::loadGarageTable(p); }},
    {"menu.json", [](const fs::path& p) { content::loadMenuSettings(p); }},
    {"bridge.json", [](const fs::path& p) { content::loadBridgeSettings(p); }},
};

std::string errorOf(const Loader& l, const fs::path& p) {
  try {
    l.load(p);
  } catch (const content::ContentError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(TableFileTest, WhatStandsInPlaceOfATableIsRefusedWithoutWaiting) {
  struct Stand {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* reason;
  } stands[] = {
      // Opening a FIFO for reading would wait for a writer for ever.
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "(not a regular file)"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "(not a regular file)"},
      {"a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "(not a regular file)"},
      {"a huge file", [](const fs::path& p) { fs::resize_file((std::ofstream(p), p), content::kMaxTableBytes + 1); },
       "(larger than 4194304 bytes)"},
  };
  for (const auto& l : kLoaders)
    for (const auto& s : stands) {
      SCOPED_TRACE(std::string(s.what) + " in place of " + l.file);
      testing_support::TempDir dir;
      fs::path p = dir.path() / l.file;
      s.make(p);
      EXPECT_EQ(errorOf(l, p), p.string() + ": cannot be read " + s.reason);
    }
}

}  // namespace
