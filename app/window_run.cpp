#include "app/window_run.h"

#include <SDL.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "app/commands.h"
#include "app/session.h"
#include "app/transcript.h"
#include "client/audio.h"
#include "client/client.h"
#include "client/host_overlay.h"
#include "client/platform.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/host/inbox.h"

namespace app {

float clampFrameTime(double seconds) { return static_cast<float>(std::clamp(seconds, 0.001, 0.1)); }

namespace {

// The commands' view of the window: frames are drawn and shown, screenshots read the drawable.
class WindowCommands : public CommandHost {
 public:
  WindowCommands(Session& s, client::Client& c, std::ostream& out) : session_(s), client_(c), out_(out) {}

  eng::Engine& engine() override { return session_.engine(); }
  eng::PrefStore& prefs() override { return session_.prefs(); }
  void emit(const std::string& line) override { out_ << transcriptLine(line) << '\n'; }
  bool frame() override {
    if (!client_.pollEvents()) closed_ = true;
    if (ended()) return false;
    client_.step(1.f / 60.f);
    ++frames_;
    client_.present();
    return !ended();
  }
  void screenshot(const std::string& file) override {
    client_.render();
    if (!client_.saveScreenshot(file)) throw ConsoleError("cannot write " + file);
  }
  bool ended() override {
    if (engine().quitRequested() && !quitSeen_) {
      quitSeen_ = true;
      emit("app quit");
    }
    return quitSeen_ || closed_;
  }
  // The host's adverts and dialogs take a scripted press as they take a finger's.
  std::string coverAt(float x, float y) override {
    const auto l = client_.overlay().layout(client_.screenSize(), client::HostOverlay::hostNow(engine()));
    const eng::Vec2 p(x, y);
    bool over = l.fullScreen;
    for (const auto& panel : l.panels) over = over || panel.contains(p);
    for (const auto& control : l.controls) over = over || control.contains(p);
    return over ? "host overlay" : "";
  }
  bool closed() const { return closed_; }
  int frames() const { return frames_; }
  void countFrame() { ++frames_; }

 private:
  Session& session_;
  client::Client& client_;
  std::ostream& out_;
  bool closed_ = false;
  bool quitSeen_ = false;
  int frames_ = 0;
};

// Runs the script's next line. False when the run goes no further: quit, the
// game ended, the window closed, or an error (status set to 2).
bool scriptStep(ScriptReader& reader, WindowCommands& host, const std::string& name, bool& done, int& status) {
  std::string line, error;
  auto r = reader.next(line, error);
  if (r == ScriptReader::Result::End) {
    done = true;
    return true;
  }
  bool go = false;
  if (r == ScriptReader::Result::Error) {
    std::cerr << "console error --script " << name << ": " << error << '\n';
    status = 2;
  } else {
    try {
      go = executeCommand(host, line);
    } catch (const ConsoleError& e) {
      std::cerr << "console error " << trimmed(line) << ": " << e.what() << '\n';
      status = 2;
    }
  }
  std::cout.flush();
  return go;
}

// The frame loop. Counted and scripted runs step a fixed 1/60 s, so the same
// command gives the same picture.
int play(Session& session, client::Client& client, client::SdlAudio* audio, std::istream* script,
         const Options& options) {
  const bool counted = options.frames || options.screenshot;
  const int frameLimit = options.frames.value_or(60);
  WindowCommands host(session, client, std::cout);
  std::optional<ScriptReader> reader;
  if (script) reader.emplace(*script);
  bool scriptDone = !script;
  int status = 0;
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  uint64_t last = SDL_GetPerformanceCounter();
  while (true) {
    if (!scriptDone) {
      if (!scriptStep(*reader, host, options.script.value_or(""), scriptDone, status)) break;
      last = SDL_GetPerformanceCounter();
      continue;
    }
    if (!client.pollEvents()) break;
    uint64_t now = SDL_GetPerformanceCounter();
    double measured = static_cast<double>(now - last) / freq;
    last = now;
    const bool fixed = counted || options.script || host.frames() == 0;
    client.step(fixed ? 1.f / 60.f : clampFrameTime(measured));
    // As on a phone, the game's sound stops with it under a full-screen advert.
    if (audio) audio->setPaused(eng::host::gameCovered());
    host.countFrame();
    if (counted && host.frames() >= frameLimit) {
      if (options.screenshot && !client.saveScreenshot(*options.screenshot)) status = 1;
      break;
    }
    client.present();
    if (session.engine().quitRequested()) break;
    if (!client.window().vsync()) {
      // No vertical sync to pace us: hold to about 60 frames a second.
      double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
      if (spent < 1.0 / 60.0) SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - spent) * 1000.0));
    }
  }
  return status;
}

}  // namespace

int runWindow(const Options& given) {
  Options options = given;
  // A window stands in for a phone: the simulated host answers adverts by itself unless told otherwise.
  if (!options.adsGiven) options.host.autoAds = true;
  // Where the player can answer, the simulated host asks "Quit?" before it ends the game.
  options.host.askBeforeQuit = true;
  // On a phone the host is real (JNI) and the progress lives in the app's files folder.
  const client::PlatformHost platform = client::platformHost();
  if (platform.javaVm) options.host.javaVm = platform.javaVm;
  if (!options.dataDir && platform.filesDir) options.dataDir = *platform.filesDir;
  const bool counted = options.frames || options.screenshot;

  std::ifstream script;
  if (options.script) {
    std::string error;
    if (!openScript(*options.script, script, error)) {
      std::cerr << "console error --script " << *options.script << ": " << error << "\n";
      return 2;
    }
  }

  int stderrSink = eng::log::addStderrSink();
  // A scripted window writes the console's transcript on standard output.
  std::unique_ptr<TranscriptWatch> transcript;
  auto emit = [&](const std::string& line) {
    if (options.script)
      std::cout << transcriptLine(line) << '\n';
    else
      eng::log::info(line);
  };
  if (options.script) transcript = std::make_unique<TranscriptWatch>(emit);

  // Declared before the session: the engine goes first, then the sound device it plays on.
  std::unique_ptr<client::SdlAudio> audio;
  std::unique_ptr<Session> session;
  int status = 0;
  try {
    session = std::make_unique<Session>(options, emit);
    if (!session->engine().hasScene(options.scene))
      throw StartError("there is no scene " + std::to_string(options.scene));
  } catch (const StartError& e) {
    // The same check as the console's, before any window opens.
    std::cerr << "monster-arena: " << e.what() << "\n";
    session.reset();
    status = 2;
  }
  if (session) {
    eng::Engine& engine = session->engine();
    if (options.script) watchSceneLoads(engine, emit);
    // Counted runs (screenshots, QA) stay silent unless recording: then the mix
    // is pulled frame by frame, as it is when no speaker opens.
    auto& sound = eng::AudioSystem::of(engine);
    if (!counted) {
      audio = std::make_unique<client::SdlAudio>(sound.listenerVolume());
      if (!audio->ok() && options.recordAudio)
        audio = std::make_unique<client::SdlAudio>(sound.listenerVolume(), client::SdlAudio::Drive::Frames);
    } else if (options.recordAudio) {
      audio = std::make_unique<client::SdlAudio>(sound.listenerVolume(), client::SdlAudio::Drive::Frames);
    }
    if (audio && audio->ok()) {
      sound.setDevice(audio.get());
      audio->attach(engine);
    }
    if (options.recordAudio && !(audio && audio->record(*options.recordAudio))) {
      std::cerr << "monster-arena: cannot write the sound recording " << *options.recordAudio << "\n";
      status = 1;
    }
    std::unique_ptr<client::Client> client;
    try {
      client::WindowConfig wc;
      wc.vsync = !counted && !options.script;  // fixed-step runs go as fast as they can
      client = std::make_unique<client::Client>(engine, wc);
      eng::log::info("window: " + client->window().glDescription());
    } catch (const std::exception& ex) {
      std::cerr << "monster-arena: cannot open the game window: " << ex.what()
                << "\n(run with --headless for the console)\n";
      status = 1;
    }
    if (client && status == 0) {
      session->loadStartScene();
      std::cout.flush();
      status = play(*session, *client, audio.get(), options.script ? &script : nullptr, options);
    }
    // Objects go first (their teardown may still write keys and stop sounds),
    // then the window, the host and the store, then the sound device.
    client.reset();
    if (audio) audio->detach();
    session->close();
    audio.reset();
  }
  transcript.reset();
  std::cout.flush();
  eng::log::removeSink(stderrSink);
  return status;
}

}  // namespace app
