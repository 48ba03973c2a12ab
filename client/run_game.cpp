#include "client/run_game.h"

#include <SDL.h>

#include <algorithm>
#include <iostream>
#include <memory>

#include "app/console_hooks.h"
#include "app/options.h"
#include "client/audio.h"
#include "client/client.h"
#include "content/scenes.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"

namespace client {

float clampFrameTime(double seconds) { return static_cast<float>(std::clamp(seconds, 0.001, 0.1)); }

int runGame(const app::Options& given) {
  app::Options options = given;
  // A window stands in for a phone: the simulated host answers adverts by itself unless told otherwise.
  if (!options.adsGiven) options.host.autoAds = true;
  const bool counted = options.frames || options.screenshot;
  const int frameLimit = options.frames.value_or(60);

  int stderrSink = eng::log::addStderrSink();
  if (options.script) eng::log::warning("--script is read by the console only (add --headless); ignored");
  auto prefs = std::make_unique<eng::PrefStore>(app::prefsFile(options));
  auto engine = std::make_unique<eng::Engine>();
  engine->setPrefs(prefs.get());
  // Counted runs (screenshots, QA) stay silent.
  std::unique_ptr<SdlAudio> audio;
  if (!counted) {
    audio = std::make_unique<SdlAudio>(eng::AudioSystem::of(*engine).listenerVolume());
    if (audio->ok()) eng::AudioSystem::of(*engine).setDevice(audio.get());
  }
  app::hooks::beforeScenes(*engine, options, [](const std::string& line) { eng::log::info(line); });
  content::registerScenes(*engine);

  int status = 0;
  std::unique_ptr<Client> client;
  if (!engine->hasScene(options.scene)) {
    std::cerr << "monster-arena: there is no scene " << options.scene << "\n";
    status = 2;
  } else {
    try {
      WindowConfig wc;
      wc.vsync = !counted;  // counted runs go as fast as they can
      client = std::make_unique<Client>(*engine, wc);
      eng::log::info("window: " + client->window().glDescription());
    } catch (const std::exception& ex) {
      std::cerr << "monster-arena: cannot open the game window: " << ex.what()
                << "\n(run with --headless for the console)\n";
      status = 1;
    }
  }

  if (client) {
    engine->loadSceneNow(options.scene);
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    uint64_t last = SDL_GetPerformanceCounter();
    int frames = 0;
    while (client->pollEvents()) {
      uint64_t now = SDL_GetPerformanceCounter();
      double measured = static_cast<double>(now - last) / freq;
      last = now;
      // Counted runs step a fixed 1/60 s, so the same command gives the same picture.
      float dt = counted || frames == 0 ? 1.f / 60.f : clampFrameTime(measured);
      client->step(dt);
      ++frames;
      if (counted && frames >= frameLimit) {
        if (options.screenshot && !client->saveScreenshot(*options.screenshot)) status = 1;
        break;
      }
      client->present();
      if (engine->quitRequested()) break;
      if (!counted && !client->window().vsync()) {
        // No vertical sync to pace us: hold to about 60 frames a second.
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
        if (spent < 1.0 / 60.0) SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - spent) * 1000.0));
      }
    }
  }

  // Objects go first (their teardown may still write keys and stop sounds),
  // then the sound device, the window, the host and the store.
  client.reset();
  engine.reset();
  audio.reset();
  app::hooks::afterRun();
  prefs->flush();
  eng::log::removeSink(stderrSink);
  return status;
}

}  // namespace client
