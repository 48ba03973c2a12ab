#include "tests/support/fixtures.h"

#include <unistd.h>

#include <atomic>
#include <random>

#include "client/asset_reader.h"
#include "content/data_dir.h"
#include "engine/core/assets.h"

namespace testing_support {

namespace {
// Tests read the game's files as the game does: through SDL's asset reader,
// the fonts from the folder the tables are in.
const bool gAssets = [] {
  client::useSdlAssets();
  eng::assets::setFolder(content::contentDataDir());
  return true;
}();
}  // namespace

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto p = base / ("monster-arena-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                     std::to_string(rd() % 100000));
    std::error_code ec;
    if (std::filesystem::create_directory(p, ec)) {
      path_ = p;
      break;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

EngineFixture::EngineFixture() {
  prefs = std::make_unique<eng::PrefStore>(dir.path() / eng::PrefStore::kFileName);
  engine = std::make_unique<eng::Engine>();
  engine->setPrefs(prefs.get());
}

EngineFixture::~EngineFixture() {
  engine.reset();
  prefs.reset();
}

}  // namespace testing_support
