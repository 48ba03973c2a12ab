#include "app/console.h"

#include <signal.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>

#include "app/recorder.h"
#include "app/session.h"
#include "app/transcript.h"
#include "engine/core/engine.h"
#include "engine/host/inbox.h"
#include "engine/input/input.h"
#include "engine/prefs/pref_store.h"

namespace app {

namespace {
// The stop signal that arrived (SIGTERM, SIGINT), 0 while none has.
volatile std::sig_atomic_t g_stopSignal = 0;
extern "C" void onStopSignal(int sig) { g_stopSignal = sig; }

// While the binary's console runs, SIGTERM and SIGINT end the run the way its
// end does: the loop stops between frames and commands, then the normal finish
// (the recording's expect lines, the saved keys written). No SA_RESTART, so a
// read of standard input waiting for a line gives up at once.
class StopSignals {
 public:
  StopSignals() {
    g_stopSignal = 0;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTERM, &sa, &term_);
    ::sigaction(SIGINT, &sa, &interrupt_);
  }
  ~StopSignals() {
    ::sigaction(SIGTERM, &term_, nullptr);
    ::sigaction(SIGINT, &interrupt_, nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  struct sigaction term_, interrupt_;
};

// The exit status of a run a signal stopped, as a shell reports one it killed: 128 + the signal.
int stoppedStatus() { return g_stopSignal ? 128 + g_stopSignal : 0; }
}  // namespace

Console::Console(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

Console::~Console() { shutdown(); }

void Console::emit(const std::string& line) { pending_.push_back(transcriptLine(line)); }

void Console::flushPending() {
  for (auto& l : pending_) out_ << l << '\n';
  pending_.clear();
  out_.flush();
}

void Console::start(const Options& options) {
  auto emitFn = [this](const std::string& line) { emit(line); };
  watch_ = std::make_unique<TranscriptWatch>(emitFn);
  try {
    session_ = std::make_unique<Session>(options, emitFn, extraScenes_);
    watchSceneLoads(session_->engine(), emitFn);
    if (options.record) {
      recorder_ = std::make_unique<Recorder>(*options.record, session_->engine(), session_->prefs(), options, false);
      if (!recorder_->ok()) throw StartError("cannot write the recording " + *options.record);
    }
    session_->loadStartScene();
  } catch (const StartError& e) {
    throw ConsoleError(e.what());
  }
  flushPending();
}

void Console::shutdown() {
  if (!watch_) return;
  if (recorder_ && session_) recorder_->finish(*this);
  recorder_.reset();
  if (session_) session_->close();
  session_.reset();
  watch_.reset();
  flushPending();
}

void Console::setExtraScenes(std::function<void(eng::Engine&)> registrar) { extraScenes_ = std::move(registrar); }

eng::Engine& Console::engine() { return session_->engine(); }
eng::PrefStore& Console::prefs() { return session_->prefs(); }

bool Console::ended() {
  if (engine().quitRequested() && !ended_) {
    ended_ = true;
    emit("app quit");
  }
  return ended_ || g_stopSignal != 0;
}

bool Console::frame(float dt) {
  eng::host::stepFrame(engine(), dt);
  if (recorder_) recorder_->frame(dt, eng::Input::of(engine()).screenSize());
  return !ended();
}

void Console::screenshot(const std::string&) { throw ConsoleError("screenshot needs the window (run without --headless)"); }

bool Console::execute(const std::string& line) { return executeCommand(*this, line); }

int Console::run(std::istream& script, const std::string& scriptName) {
  ScriptReader reader(script);
  std::string line, error;
  bool gameEnded = false;
  while (true) {
    if (g_stopSignal) return stopped();
    auto r = reader.next(line, error);
    if (g_stopSignal) return stopped();
    if (r == ScriptReader::Result::End) return 0;
    if (r == ScriptReader::Result::Error) {
      flushPending();
      err_ << "console error --script " << scriptName << ": " << error << '\n';
      err_.flush();
      return 2;
    }
    // Once the game has ended itself, what it came to can still be checked: only expect lines run.
    if (gameEnded && !isExpectLine(line)) continue;
    bool go = true;
    try {
      go = execute(line);
    } catch (const ExpectFailed& e) {
      flushPending();
      err_ << "expect failed " << e.query() << ": expected " << e.wanted() << ", got " << e.got() << '\n';
      err_.flush();
      return kExpectFailedStatus;
    } catch (const ConsoleError& e) {
      flushPending();
      err_ << "console error " << trimmed(line) << ": " << e.what() << '\n';
      err_.flush();
      return 2;
    }
    flushPending();
    if (g_stopSignal) return stopped();
    if (!go && !ended_) return 0;  // quit
    gameEnded = gameEnded || !go;
  }
}

int Console::stopped() {
  flushPending();
  err_ << "console stopped by " << (g_stopSignal == SIGINT ? "SIGINT" : "SIGTERM") << '\n';
  err_.flush();
  return stoppedStatus();
}

int runConsole(const Options& options) {
  StopSignals signals;
  Console console(std::cout, std::cerr);
  try {
    console.start(options);
  } catch (const ConsoleError& e) {
    std::cerr << "console error start: " << e.what() << '\n';
    return 2;
  }
  int status = 0;
  if (options.script) {
    std::ifstream in;
    std::string error;
    if (!openScript(*options.script, in, error)) {
      std::cerr << "console error --script " << *options.script << ": " << error << '\n';
      return 2;
    }
    status = console.run(in, *options.script);
  } else {
    status = console.run(std::cin);
  }
  console.shutdown();
  return status;
}

}  // namespace app
