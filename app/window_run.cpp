#include "app/window_run.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>

#include "app/commands.h"
#include "app/log_file.h"
#include "app/recorder.h"
#include "app/session.h"
#include "app/transcript.h"
#include "client/audio.h"
#include "client/client.h"
#include "client/desktop_dirs.h"
#include "client/frame_loop.h"
#include "client/host_overlay.h"
#include "client/platform.h"
#include "client/web_page.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/host/inbox.h"
#include "engine/prefs/pref_store.h"

namespace app {

float clampFrameTime(double seconds) { return static_cast<float>(std::clamp(seconds, 0.001, 0.1)); }

namespace {

// The commands' view of the window: frames are drawn and shown, screenshots read the drawable.
class WindowCommands : public CommandHost {
 public:
  WindowCommands(Session& s, client::Client& c, std::ostream& out, Recorder* recorder)
      : session_(s), client_(c), out_(out), recorder_(recorder) {}

  eng::Engine& engine() override { return session_.engine(); }
  eng::PrefStore& prefs() override { return session_.prefs(); }
  void emit(const std::string& line) override {
    if (capture)
      capture->push_back(transcriptLine(line));
    else
      out_ << transcriptLine(line) << '\n';
  }
  bool frame(float dt) override {
    if (!client_.pollEvents()) closed_ = true;
    if (ended()) return false;
    if (client_.step(dt) && recorder_) recorder_->frame(dt, client_.screenSize());
    ++frames_;
    client_.present();
    return !ended();
  }
  Recorder* recorder() override { return recorder_; }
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
    // In a browser the page's host draws its adverts and dialogs over the canvas.
    return over || client::pageCoversPoint(x, y) ? "host overlay" : "";
  }
  bool closed() const { return closed_; }
  bool gameQuit() const { return quitSeen_; }
  int frames() const { return frames_; }
  void countFrame() { ++frames_; }
  // Where the transcript of a page's console command goes while it runs.
  std::vector<std::string>* capture = nullptr;

 private:
  Session& session_;
  client::Client& client_;
  std::ostream& out_;
  Recorder* recorder_;
  bool closed_ = false;
  bool quitSeen_ = false;
  int frames_ = 0;
};

// One run of the game in a window, a frame at a time: the platform's loop
// (client/frame_loop.h) calls iterate() until it returns false, then finish().
class WindowRun {
 public:
  explicit WindowRun(const Options& given);
  // False when the run could not start (the status says why); finish() still tears down.
  bool started() const { return host_ != nullptr; }
  // One frame, or one line of the script; false when the run goes no further.
  bool iterate();
  // One console command from the page, between frames: its transcript lines.
  std::vector<std::string> command(const std::string& line);
  // Tears down in order and returns the exit status.
  int finish();

 private:
  bool scriptLine();
  bool frame();
  void open();

  Options options_;
  bool counted_ = false;
  int frameLimit_ = 60;
  std::ifstream script_;
  int stderrSink_ = -1;
  std::unique_ptr<LogFile> logFile_;
  std::unique_ptr<TranscriptWatch> transcript_;
  // Declared before the session: the engine goes first, then the sound device it plays on.
  std::unique_ptr<client::SdlAudio> audio_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<client::Client> client_;
  std::unique_ptr<Recorder> recorder_;  // --record
  std::unique_ptr<WindowCommands> host_;
  std::optional<ScriptReader> reader_;
  bool scriptDone_ = true;
  bool gameEnded_ = false;  // the game ended itself during the script: only its expect lines still run
  int status_ = 0;
  client::FrameClock clock_;
  std::vector<std::string>* capture_ = nullptr;
};

// The run a page's console commands go to (the browser build).
WindowRun* g_pageRun = nullptr;

WindowRun::WindowRun(const Options& given) : options_(given) {
  // A window stands in for a phone: the simulated host answers adverts by itself unless told otherwise.
  if (!options_.adsGiven) options_.host.autoAds = true;
  // Where the player can answer, the simulated host asks "Quit?" before it ends the game.
  options_.host.askBeforeQuit = true;
  // In a browser the page's own host (web/host.js) serves the run.
  if (client::framesDrivenByPlatform()) options_.host.pageHost = true;
  // On a phone the host is real (JNI) and the progress lives in the app's files folder.
  const client::PlatformHost platform = client::platformHost();
  if (platform.javaVm) options_.host.javaVm = platform.javaVm;
  if (!options_.dataDir && platform.filesDir) options_.dataDir = *platform.filesDir;
  counted_ = options_.frames || options_.screenshot;
  frameLimit_ = options_.frames.value_or(60);

  if (options_.script) {
    std::string error;
    if (!openScript(*options_.script, script_, error)) {
      std::cerr << "console error --script " << *options_.script << ": " << error << "\n";
      status_ = 2;
      return;
    }
  }
  stderrSink_ = eng::log::addStderrSink();
#if !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
  // A desktop player's run leaves its log behind, a crash included.
  logFile_ = std::make_unique<LogFile>(stateFolder());
  if (logFile_->ok()) {
    logFile_->catchFatalSignals();
    eng::log::info("log file: " + logFile_->path().string());
  } else {
    eng::log::warning("no log file in " + stateFolder().string() + ": " + logFile_->error());
  }
#endif
  open();
}

void WindowRun::open() {
  // A scripted window writes the console's transcript on standard output.
  const bool scripted = options_.script.has_value();
  auto emit = [scripted](const std::string& line) {
    if (scripted)
      std::cout << transcriptLine(line) << '\n';
    else
      eng::log::info(line);
  };
  if (scripted) {
    transcript_ = std::make_unique<TranscriptWatch>(emit);
  } else if (client::framesDrivenByPlatform()) {
    // A page's console command gets the log lines and host calls it caused.
    transcript_ = std::make_unique<TranscriptWatch>([this](const std::string& line) {
      if (capture_) capture_->push_back(transcriptLine(line));
    });
    // The page copies the saves to IndexedDB after every write of the store.
    eng::PrefStore::setWriteObserver(client::pageStoreWritten);
  }

  try {
    session_ = std::make_unique<Session>(options_, emit);
    if (!session_->engine().hasScene(options_.scene))
      throw StartError("there is no scene " + std::to_string(options_.scene));
  } catch (const StartError& e) {
    // The same check as the console's, before any window opens.
    std::cerr << "monster-arena: " << e.what() << "\n";
    session_.reset();
    status_ = 2;
    return;
  }
  eng::Engine& engine = session_->engine();
  if (scripted) watchSceneLoads(engine, emit);
  // Counted runs (screenshots, QA) stay silent unless recording: then the mix
  // is pulled frame by frame, as it is when no speaker opens.
  auto& sound = eng::AudioSystem::of(engine);
  if (!counted_) {
    audio_ = std::make_unique<client::SdlAudio>(sound.listenerVolume());
    if (!audio_->ok() && options_.recordAudio)
      audio_ = std::make_unique<client::SdlAudio>(sound.listenerVolume(), client::SdlAudio::Drive::Frames);
  } else if (options_.recordAudio) {
    audio_ = std::make_unique<client::SdlAudio>(sound.listenerVolume(), client::SdlAudio::Drive::Frames);
  }
  if (audio_ && audio_->ok()) {
    sound.setDevice(audio_.get());
    audio_->attach(engine);
  }
  if (options_.recordAudio && !(audio_ && audio_->record(*options_.recordAudio))) {
    std::cerr << "monster-arena: cannot write the sound recording " << *options_.recordAudio << "\n";
    status_ = 1;
  }
  // A player's run opens the window as it was left; scripted and counted runs
  // are the same every time (1280 x 720, or full screen when asked).
  const bool interactive = !counted_ && !scripted;
  try {
    client::WindowConfig wc;
    wc.vsync = interactive;  // fixed-step runs go as fast as they can
    if (interactive) {
      const auto kept = client::WindowSettings::load(client::configFolder() / client::WindowSettings::kFileName);
      wc.width = kept.width;
      wc.height = kept.height;
      wc.fullscreen = kept.fullscreen;
    }
    if (options_.windowSize) {
      wc.width = options_.windowSize->first;
      wc.height = options_.windowSize->second;
    }
    if (options_.fullscreen) wc.fullscreen = true;
    client_ = std::make_unique<client::Client>(engine, wc);
    eng::log::info("window: " + client_->window().glDescription());
    client_->setPauseOnFocusLoss(interactive);
    client_->setSound(audio_.get());
  } catch (const std::exception& ex) {
    std::cerr << "monster-arena: cannot open the game window: " << ex.what()
              << "\n(run with --headless for the console)\n";
    status_ = 1;
  }
  if (!client_ || status_ != 0) return;
  if (options_.record) {
    // After the window (the screen's size), before the start scene: as the console records.
    recorder_ = std::make_unique<Recorder>(*options_.record, engine, session_->prefs(), options_, true);
    if (!recorder_->ok()) {
      std::cerr << "monster-arena: cannot write the recording " << *options_.record << "\n";
      recorder_.reset();
      status_ = 1;
      return;
    }
  }
  session_->loadStartScene();
  std::cout.flush();
  host_ = std::make_unique<WindowCommands>(*session_, *client_, std::cout, recorder_.get());
  if (scripted) {
    reader_.emplace(script_);
    scriptDone_ = false;
  }
  clock_.restart();
  if (client::framesDrivenByPlatform()) {
    g_pageRun = this;
    client::setPageConsole(runPageCommand);
    client::pageRunStarted();
  }
}

std::vector<std::string> WindowRun::command(const std::string& line) {
  std::vector<std::string> lines;
  capture_ = &lines;
  host_->capture = &lines;
  try {
    executeCommand(*host_, line);
  } catch (const ConsoleError& e) {
    lines.push_back(transcriptLine("console error " + trimmed(line) + ": " + e.what()));
  }
  host_->capture = nullptr;
  capture_ = nullptr;
  clock_.restart();
  return lines;
}

bool WindowRun::iterate() {
  if (!host_) return false;
  if (!scriptDone_) {
    const bool go = scriptLine();
    clock_.restart();
    return go;
  }
  return frame();
}

// Runs the script's next line. False when the run goes no further: quit, the
// game ended, the window closed, or an error (status set to 2).
bool WindowRun::scriptLine() {
  std::string line, error;
  auto r = reader_->next(line, error);
  if (r == ScriptReader::Result::End) {
    scriptDone_ = true;
    return !gameEnded_;
  }
  // What a game that ended itself came to can still be checked, as in the console.
  if (r == ScriptReader::Result::Line && gameEnded_ && !isExpectLine(line)) return true;
  bool go = false;
  if (r == ScriptReader::Result::Error) {
    std::cerr << "console error --script " << options_.script.value_or("") << ": " << error << '\n';
    status_ = 2;
  } else {
    try {
      go = executeCommand(*host_, line);
      if (!go && host_->gameQuit() && !host_->closed()) go = gameEnded_ = true;
    } catch (const ExpectFailed& e) {
      std::cerr << "expect failed " << e.query() << ": expected " << e.wanted() << ", got " << e.got() << '\n';
      status_ = kExpectFailedStatus;
    } catch (const ConsoleError& e) {
      std::cerr << "console error " << trimmed(line) << ": " << e.what() << '\n';
      status_ = 2;
    }
  }
  std::cout.flush();
  return go;
}

// One frame of play. Counted and scripted runs step a fixed 1/60 s, so the
// same command gives the same picture.
bool WindowRun::frame() {
  if (!client_->pollEvents()) return false;
  if (client::pageHidden()) {
    // A hidden page: the game waits, silent, and takes up its time where it left off.
    if (audio_) audio_->setPaused(true);
    clock_.restart();
    return true;
  }
  const double measured = clock_.lap();
  const bool fixed = counted_ || options_.script || host_->frames() == 0;
  const float dt = fixed ? 1.f / 60.f : clampFrameTime(measured);
  // A recording writes the frame as played, with its real time step; a paused one is no frame.
  if (client_->step(dt) && recorder_) recorder_->frame(dt, client_->screenSize());
  host_->countFrame();
  if (counted_ && host_->frames() >= frameLimit_) {
    if (options_.screenshot && !client_->saveScreenshot(*options_.screenshot)) status_ = 1;
    return false;
  }
  client_->present();
  client::pageFrameDrawn();
  if (session_->engine().quitRequested()) return false;
  // Fixed-step runs (counted, scripted) go as fast as they can; a played game
  // with no vertical sync to pace it holds to about 60 frames a second.
  if (!fixed && !client_->window().vsync()) clock_.holdToRate(60.0);
  return true;
}

int WindowRun::finish() {
  if (g_pageRun == this) {
    g_pageRun = nullptr;
    client::setPageConsole(nullptr);
  }
  eng::PrefStore::setWriteObserver(nullptr);
  // The recording ends with what the run came to, however it ended (quit, the
  // window closed, SIGTERM or SIGINT, which SDL turns into a close).
  if (recorder_ && host_) recorder_->finish(*host_);
  // Objects go first (their teardown may still write keys and stop sounds),
  // then the window, the host and the store, then the sound device.
  host_.reset();
  recorder_.reset();
  if (client_ && !counted_ && !options_.script) {
    client::WindowSettings kept;
    const eng::Vec2 size = client_->window().windowedSize();
    kept.width = static_cast<int>(size.x);
    kept.height = static_cast<int>(size.y);
    kept.fullscreen = client_->window().fullscreen();
    if (!kept.save(client::configFolder() / client::WindowSettings::kFileName))
      eng::log::warning("could not keep the window's size in " + client::configFolder().string());
  }
  client_.reset();
  if (audio_) audio_->detach();
  if (session_) session_->close();
  // A recording that could not be written whole is a failed run, not an empty success.
  std::string recordError;
  if (audio_ && options_.recordAudio && status_ == 0 && !audio_->finishRecording(recordError)) {
    std::cerr << "monster-arena: cannot write the sound recording " << *options_.recordAudio << ": " << recordError
              << "\n";
    status_ = 1;
  }
  audio_.reset();
  session_.reset();
  transcript_.reset();
  std::cout.flush();
  logFile_.reset();
  if (stderrSink_ >= 0) eng::log::removeSink(stderrSink_);
  stderrSink_ = -1;
  return status_;
}

}  // namespace

int runWindow(const Options& options, const std::function<void(int)>& ended) {
  auto run = std::make_shared<WindowRun>(options);
  if (!run->started()) {
    const int status = run->finish();
    if (ended) ended(status);
    return status;
  }
  // In a browser the frames come after this returns: the status arrives through ended.
  auto status = std::make_shared<std::optional<int>>();
  client::runFrames([run] { return run->iterate(); },
                    [run, ended, status] {
                      *status = run->finish();
                      client::pageRunEnded(**status);
                      if (ended) ended(**status);
                    });
  return status->value_or(-1);
}

std::vector<std::string> runPageCommand(const std::string& line) {
  if (!g_pageRun) return {transcriptLine("console error " + trimmed(line) + ": the game is not running")};
  return g_pageRun->command(line);
}

}  // namespace app
