#include "app/recorder.h"

#include <string_view>

#include "app/commands.h"
#include "app/options.h"
#include "engine/core/engine.h"
#include "engine/core/publish.h"
#include "engine/host/desktop_host.h"
#include "engine/input/input.h"
#include "engine/prefs/pref_store.h"
#include "gameplay/GamePlayController.h"
#include "hostbridge/run_setup.h"

namespace app {

namespace {
std::string number(float v) { return eng::formatNumber(v); }

std::string pathOf(const eng::GameObject* o) {
  std::string p = o->name();
  for (const eng::GameObject* up = o->parent(); up; up = up->parent()) p = up->name() + "/" + p;
  return p;
}
}  // namespace

bool recordedAsTyped(std::string_view c) {
  for (std::string_view typed : {"load", "call", "send", "axis", "setpref", "delpref", "place", "velocity", "screen"})
    if (c == typed) return true;
  return false;
}

std::string Recorder::replayOptions(const Options& o, bool window) {
  std::string s = " --scene " + std::to_string(o.scene);
  // The window's simulated host answers adverts by itself unless told otherwise.
  if (o.host.autoAds || (window && !o.adsGiven)) s += " --ads auto";
  if (o.host.needsInit) s += " --ads-need-init";
  // The window's host asks "Quit?" first; the answer is in the recording.
  if (o.host.askBeforeQuit) s += " --ask-before-quit";
  if (o.host.interstitialInterval != hostbridge::RunSetup{}.interstitialInterval)
    s += " --ad-interval " + eng::formatNumber(o.host.interstitialInterval);
  if (o.host.channel) s += " --channel \"" + *o.host.channel + "\"";
  if (o.host.noHost) s += " --no-host";
  if (o.host.demo) s += " --demo";
  if (o.autoplay) s += " --autoplay --skill " + number(o.skill) + " --seed " + std::to_string(o.seed);
  return s;
}

Recorder::Recorder(const std::string& file, eng::Engine& e, eng::PrefStore& prefs, const Options& options, bool window)
    : engine_(e), out_(file, std::ios::out | std::ios::trunc) {
  ok_ = static_cast<bool>(out_);
  if (!ok_) return;
  write("# Monster Arena run, recorded" + std::string(window ? " in the window" : " headless") + ". Replay it with");
  write("#   monster-arena --headless --data-dir EMPTY_DIR --script FILE" + replayOptions(options, window));
  write("# (or without --headless, in the window). The saved keys it started with:");
  for (auto& [k, v] : prefs.entries()) {
    // A key no command line can carry (blanks, line breaks) is left out; the store escapes them.
    if (k.empty() || k.find_first_of(" \t\r\n#\"") != std::string::npos) continue;
    write("setpref " + k + " " + std::to_string(v));
  }
  // The replay starts in the same scene (--scene): a second load would not be the same run.
  write("expect scene = " + std::to_string(options.scene));
  listener_ = eng::Input::of(e).addEventListener([this](const eng::InputEvent& ev) { event(ev); });
  // The player's taps on the host's own screens (an advert's close, "Quit?").
  if ((host_ = hostbridge::desktopHost()))
    hostListener_ = host_->addAnswerListener([this](eng::host::PlayerAnswer a, eng::host::AdKind kind, int32_t param) {
      std::string line = std::string("host ") + eng::host::playerAnswerName(a);
      if (a != eng::host::PlayerAnswer::QuitYes && a != eng::host::PlayerAnswer::QuitNo)
        line += std::string(" ") + eng::host::adKindName(kind) + " " + std::to_string(param);
      write(line);
    });
}

Recorder::~Recorder() {
  if (listener_) eng::Input::of(engine_).removeEventListener(listener_);
  stopHearingHost();
}

void Recorder::stopHearingHost() {
  // Only while the run's host is still the one heard (it goes with the run).
  if (hostListener_ && host_ && hostbridge::desktopHost() == host_) host_->removeAnswerListener(hostListener_);
  hostListener_ = 0;
  host_ = nullptr;
}

void Recorder::write(const std::string& line) {
  if (!ok_ || finished_) return;
  out_ << line << '\n';
  out_.flush();
  if (!out_) ok_ = false;
}

void Recorder::event(const eng::InputEvent& ev) {
  using K = eng::InputEvent::Kind;
  // A pointer lands on what the screen's shape puts under it: the shape first.
  if (ev.kind == K::PointerDown || ev.kind == K::PointerMove || ev.kind == K::PointerUp)
    screen(eng::Input::of(engine_).screenSize());
  auto at = [&](const char* how) {
    return std::string("pointer ") + how + " " + std::to_string(ev.id) + " " + number(ev.position.x) + " " +
           number(ev.position.y);
  };
  switch (ev.kind) {
    case K::KeyDown:
      return write("key down " + ev.name);
    case K::KeyUp:
      return write("key up " + ev.name);
    case K::Back:
      return write("key back");
    case K::PadDown:
      return write("pad down " + ev.name);
    case K::PadUp:
      return write("pad up " + ev.name);
    case K::PadAxis:
      return write("pad axis " + ev.name + " " + number(ev.value));
    case K::PointerDown:
      return write(at("down"));
    case K::PointerMove:
      return write(at("move"));
    case K::PointerUp:
      return write(at("up"));
    case K::Tilt:
      return write("tilt " + number(ev.value));
  }
}

void Recorder::screen(eng::Vec2 size) {
  // The screen's shape places the controls: a replay needs the window's.
  if (size == screen_) return;
  screen_ = size;
  write("screen " + number(size.x) + " " + number(size.y));
}

void Recorder::frame(float dt, eng::Vec2 size) {
  screen(size);
  write("frame " + number(dt));
}

void Recorder::command(const std::string& line) { write(line); }

void Recorder::finish(CommandHost& host) {
  if (finished_ || !ok_) return;
  eng::Input::of(engine_).removeEventListener(listener_);
  listener_ = 0;
  stopHearingHost();
  // The scene it ended in, then the player's truck while a mission is on.
  std::vector<std::string> queries{"scene"};
  if (auto* gc = engine_.findObjectOfType<gameplay::GamePlayController>()) {
    if (eng::GameObject* truck = gc->playerCarObj.get()) {
      const std::string path = pathOf(truck);
      queries.push_back("where " + path);
      queries.push_back("field " + path + " Health");
    }
    queries.push_back("field GamePlayController EnemyKilled");
  }
  for (auto& [k, v] : host.prefs().entries())
    if (!k.empty() && k.find_first_of(" \t\r\n#\"") == std::string::npos) queries.push_back("pref " + k);
  write("# What the run came to:");
  for (const std::string& q : queries) {
    try {
      write("expect " + q + " = " + queryAnswer(host, q));
    } catch (const ConsoleError&) {
      // A query the end state cannot answer is left out rather than written wrong.
    }
  }
  finished_ = true;
}

}  // namespace app
