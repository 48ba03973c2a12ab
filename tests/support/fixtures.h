#pragma once
// Shared test fixtures: a temp data folder and an engine with a store on disk.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"

namespace testing_support {

// A fresh folder under the system temp dir, removed when the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// An engine with a preference store in a temp folder and a log capture.
struct EngineFixture {
  TempDir dir;
  eng::log::MemorySink log;
  std::unique_ptr<eng::PrefStore> prefs;
  std::unique_ptr<eng::Engine> engine;
  EngineFixture();
  ~EngineFixture();
  eng::Engine& e() { return *engine; }
  void frames(int n) { engine->runFrames(n); }
  void seconds(float s) { engine->runSeconds(s); }
};

}  // namespace testing_support
