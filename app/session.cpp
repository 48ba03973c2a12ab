#include "app/session.h"

#include "client/asset_reader.h"
#include "content/arena_tables.h"
#include "content/bridge_object.h"
#include "content/menu_data.h"
#include "content/menu_scene.h"
#include "content/scenes.h"
#include "content/data_dir.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/fx/particles.h"
#include "engine/host/open_link.h"
#include "engine/prefs/pref_store.h"
#include "gameplay/Autoplay.h"
#include "hostbridge/run_setup.h"

namespace app {

void checkContentTables() {
  try {
    (void)content::loadMenuContent();  // also kept as the menu's tables to fall back on
    (void)content::loadBridgeSettings();
    (void)content::loadArenaContent();
  } catch (const content::ContentError& e) {
    throw StartError(std::string("the content tables are damaged: ") + e.what());
  }
}

Session::Session(const Options& options, Emit emit, const std::function<void(eng::Engine&)>& extraScenes)
    : options_(options) {
  // Tables and fonts come through SDL's reader, as on every platform.
  client::useSdlAssets();
  checkContentTables();
  // The fonts are read from the folder the tables came from.
  if (!eng::assets::folder()) {
    eng::assets::setFolder(content::contentDataDir());
    setAssetFolder_ = true;
  }
  prefs_ = std::make_unique<eng::PrefStore>(prefsFile(options_));
  engine_ = std::make_unique<eng::Engine>();
  engine_->setPrefs(prefs_.get());
  // A played game is looked at: the window draws it, the console answers for what it shows.
  eng::fx::FxSystem::of(*engine_).setInspected(true);
  open_ = true;
  hostbridge::RunSetup host = options_.host;
  // A phone's run talks to the real host: its activity is named in bridge.json.
  if (host.javaVm) host.hostActivity = content::loadBridgeSettings().hostActivity;
  hostbridge::setUpRun(*engine_, host);
  gameplay::setAutoplay(options_.autoplay);
  gameplay::setAutoplaySkill(options_.skill, options_.seed);
  // Headless runs report links instead of starting a browser.
  eng::setSystemLinkOpenerEnabled(!options_.headless);
  linkObserver_ = eng::addOpenLinkObserver([emit = std::move(emit)](const std::string& link) {
    if (emit) emit("open " + link);
  });
  content::registerScenes(*engine_);
  if (extraScenes) extraScenes(*engine_);
}

Session::~Session() { close(); }

void Session::loadStartScene() {
  if (!engine_->hasScene(options_.scene)) throw StartError("there is no scene " + std::to_string(options_.scene));
  engine_->loadSceneNow(options_.scene);
}

void Session::close() {
  if (!open_) return;
  open_ = false;
  engine_.reset();
  eng::removeOpenLinkObserver(linkObserver_);
  linkObserver_ = 0;
  eng::setSystemLinkOpenerEnabled(false);
  gameplay::setAutoplay(false);
  hostbridge::tearDownRun();
  if (setAssetFolder_) eng::assets::setFolder(std::nullopt);
  prefs_->flush();
}

}  // namespace app
