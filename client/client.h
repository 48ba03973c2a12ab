#pragma once
// The desktop client around one engine: a window, the renderer drawing the
// engine's scene at every frame's draw step, and the input mapping.
//
//   client::Client c(engine);
//   while (c.pollEvents()) { c.step(dt); c.present(); }
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/window.h"
#include "engine/core/engine.h"
#include "engine/render/quality.h"


namespace client {

class Renderer;
struct FrameStats;
class TextRenderer;
class HostOverlay;
class InputMapper;
class AutoQuality;
class SdlAudio;

// A frame read back from the GL drawable, top row first, RGBA.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  // Channels 0..255 at (x, y) pixels from the top-left.
  glm::ivec4 at(int x, int y) const;
};

// Writes a PNG, or a BMP when the name ends in ".bmp", or a binary PPM for ".ppm";
// false with an error line when it fails. Only a plain file is written: a FIFO or
// a device in its place is refused without waiting.
bool savePixels(const Pixels& p, const std::string& path);

class Client {
 public:
  // Opens the window (throws WindowError) and joins the engine as its draw step.
  explicit Client(eng::Engine& e, const WindowConfig& config = {});
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Hands the window's events to the game; false once the window was closed.
  // The pointer presses among them reach the UI at once, before the next
  // frame, as the console's do, so a recorded run replays the same.
  bool pollEvents();
  // One frame: the polled devices (the tilt), then the frame of dt seconds
  // (Engine::step, whose draw step renders; under a full-screen advert only the
  // host moves on). While paused nothing moves and the last scene is drawn
  // again under a "Paused" label. True when the frame was played, not paused.
  bool step(float dt);
  void present();

  // The frame drawn by the last step (read before present()).
  Pixels readPixels() const;
  bool saveScreenshot(const std::string& path) const;

  bool paused() const { return paused_; }
  void setPaused(bool on) { paused_ = on; }

  // As a phone does when the app leaves the foreground: the game holds and its
  // sound stops when the window loses the focus it had, and goes on when it
  // comes back. Off unless asked for (scripted and counted runs, tests); a window
  // that never had the focus runs on.
  void setPauseOnFocusLoss(bool on) { pauseOnFocusLoss_ = on; }
  bool focusPaused() const { return focusPaused_; }
  // The sound device the client holds with the game: under a full-screen advert
  // and while the focus is away.
  void setSound(SdlAudio* sound) { sound_ = sound; }
  // F11 and Alt+Enter switch full screen.
  void toggleFullscreen();
  // Where F12 saves its PNG (a dated name); the player's pictures folder by default.
  void setScreenshotFolder(std::string folder) { screenshotFolder_ = std::move(folder); }
  eng::Vec2 screenSize() const;
  Window& window() { return *window_; }
  HostOverlay& overlay() { return *overlay_; }
  InputMapper& input() { return *input_; }
  TextRenderer& text() { return *text_; }
  eng::Engine& engine() { return e_; }
  // What the last frame drawn cost: draw calls and triangles.
  const FrameStats& renderStats() const;
  // Frames drawn so far.
  uint64_t framesDrawn() const { return framesDrawn_; }

  // Draws the engine's current state now (the engine calls it at its draw step).
  void render();

  // The graphics quality being drawn at (Auto resolved to the level it picked
  // or is trying), from the saved key eng::kQualityKey.
  eng::Quality quality() const;
  // The level the player saved (Auto included), clamped to the known levels.
  eng::Quality savedQuality() const;
  Renderer& renderer() { return *renderer_; }

  // What render() draws: all of it unless a measurement leaves a part out
  // (the render bench times the world, the UI and an empty frame apart).
  struct DrawParts {
    bool world = true;
    bool ui = true;
  };
  void setDrawParts(DrawParts parts) { parts_ = parts; }

 private:
  void drawFocus(eng::Vec2 size);
  eng::Vec2 outsideUnits() const;
  class DrawStep;
  eng::Engine& e_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<TextRenderer> text_;
  std::unique_ptr<HostOverlay> overlay_;
  std::unique_ptr<InputMapper> input_;
  std::unique_ptr<DrawStep> drawStep_;
  std::unique_ptr<AutoQuality> autoQuality_;
  void applyQuality();
  double lastFrameAt_ = -1.0;
  bool paused_ = false;
  bool pauseOnFocusLoss_ = false;
  bool hadFocus_ = false;
  bool focusPaused_ = false;
  SdlAudio* sound_ = nullptr;
  std::string screenshotFolder_;
  bool renderFailed_ = false;
  bool screenshotPending_ = false;
  int screenshotCount_ = 0;
  uint64_t framesDrawn_ = 0;
  DrawParts parts_;
};

}  // namespace client
