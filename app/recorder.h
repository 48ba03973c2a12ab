#pragma once
// Writes a run down as a console script that --script replays to the same
// state on the same build: a head naming the options to replay with, every
// saved key as it was at the start (setpref), the start scene (load), then
// every input event as the console's own command (key, pad, pointer, tilt),
// every answer the player gave on the simulated host's screen (host),
// every command that changed the game directly as it was typed, and every frame
// with its time step (frame DT). finish() ends it with expect lines for the
// player's truck (position and heading, health), the kills and every saved key.
// Each line is flushed as it is written, so a run that is killed or crashes
// still replays up to its last frame. docs/console.md, "Recording a run".
#include <fstream>
#include <string>

#include "engine/core/math.h"

namespace eng {
class Engine;
class PrefStore;
struct InputEvent;
namespace host {
class DesktopHost;
}
}  // namespace eng

namespace app {

class CommandHost;
struct Options;

class Recorder {
 public:
  // Opens `file` (ok() says whether it could) and writes the head; call before
  // the start scene is built.
  Recorder(const std::string& file, eng::Engine& e, eng::PrefStore& prefs, const Options& options, bool window);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  bool ok() const { return ok_; }
  // A frame the game stepped, of `dt` seconds, on a screen of `screen` pixels.
  void frame(float dt, eng::Vec2 screen);
  // A command that changed the game directly, as it was typed.
  void command(const std::string& line);
  // The expect lines, answered by `host`'s queries; once. Nothing is written after.
  void finish(CommandHost& host);

  // The options a replay needs to run as this run did (the ones that shape it).
  static std::string replayOptions(const Options& options, bool window);

 private:
  void event(const eng::InputEvent& ev);
  void stopHearingHost();
  void screen(eng::Vec2 size);
  void write(const std::string& line);

  eng::Engine& engine_;
  std::ofstream out_;
  bool ok_ = false;
  bool finished_ = false;
  int listener_ = 0;
  eng::host::DesktopHost* host_ = nullptr;
  int hostListener_ = 0;
  eng::Vec2 screen_{-1.f, -1.f};
};

// Whether a command is written down as it was typed (it changes the game
// directly: call, send, setpref, place, ...). Input commands are written as the
// events they made, frames as frames, queries not at all.
bool recordedAsTyped(std::string_view command);

}  // namespace app
