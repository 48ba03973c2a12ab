#pragma once
// One run of the game, the same for the console and the window: the options, the
// content check, the preference store, the engine, the run's stand-ins for the
// phone (desktop host, link opener, bot) and the scenes; then the teardown.
#include <functional>
#include <memory>
#include <string>

#include "app/errors.h"
#include "app/options.h"

namespace eng {
class Engine;
class PrefStore;
}  // namespace eng

namespace app {

// Reads every content table once; throws StartError naming the file and the field.
void checkContentTables();

class Session {
 public:
  // A line for whoever watches the run ("open URL" when the game opens a link).
  using Emit = std::function<void(const std::string&)>;

  // Checks the content tables (StartError when one is damaged: nothing is built
  // from half a table), opens the store, builds the engine, installs the
  // stand-ins and registers the game's scenes, then `extraScenes` (tests).
  Session(const Options& options, Emit emit, const std::function<void(eng::Engine&)>& extraScenes = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Builds the start scene (--scene); StartError when there is none with that index.
  void loadStartScene();
  // Ends the run: the objects go first (their teardown may still write keys),
  // then the stand-ins; the store is flushed last. Runs once; the destructor calls it.
  void close();

  const Options& options() const { return options_; }
  eng::Engine& engine() { return *engine_; }
  eng::PrefStore& prefs() { return *prefs_; }

 private:
  Options options_;
  std::unique_ptr<eng::PrefStore> prefs_;
  std::unique_ptr<eng::Engine> engine_;
  int linkObserver_ = 0;
  bool open_ = false;
  bool setAssetFolder_ = false;
};

}  // namespace app
