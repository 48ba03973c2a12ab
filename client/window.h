#pragma once
// The SDL window with its OpenGL context: OpenGL 3.3 core where the platform
// has it, OpenGL ES 3.0 otherwise.
#include <stdexcept>
#include <string>

#include "engine/core/math.h"

struct SDL_Window;

namespace client {

class WindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WindowConfig {
  int width = 1280;
  int height = 720;
  std::string title = "Monster Arena";
  bool vsync = true;
  bool gles = false;  // ask for OpenGL ES 3.0 first (what phones and browsers give)
  bool fullscreen = false;  // full screen on the desktop's own mode (no mode change)
  // Drawable pixels a window point, as a dense screen has (phones: 2 to 3);
  // 0 takes the platform's, or MA_PIXEL_RATIO's when that is set. Only what the
  // renderer is told changes (so a desktop or Xvfb draws as a phone would);
  // pointer coordinates keep the platform's mapping.
  float pixelRatio = 0.f;
};

class Window {
 public:
  // Throws WindowError when there is no display, no window or no usable context.
  explicit Window(const WindowConfig& config = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* sdl() const { return window_; }
  // The GL drawable in pixels, and the window in SDL's coordinates (mouse
  // events); they differ on high-density screens.
  eng::Vec2 drawableSize() const;
  eng::Vec2 windowSize() const;
  // Drawable pixels a window point: the config's (or MA_PIXEL_RATIO's) where given, else measured.
  float pixelRatio() const;
  bool gles() const { return gles_; }
  bool vsync() const { return vsync_; }
  // "OpenGL 4.5 (Core Profile) Mesa 22.3.6, llvmpipe (...)"
  const std::string& glDescription() const { return description_; }

  void swap();

  // Full screen on the desktop's mode, or back to the window it was.
  void setFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  // The size the window has, or had before it went full screen: what to remember.
  eng::Vec2 windowedSize() const;

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool gles_ = false;
  bool vsync_ = false;
  bool fullscreen_ = false;
  float pixelRatio_ = 0.f;
  eng::Vec2 windowed_{0.f};
  std::string description_;
};

// Whether a window can be opened here at all (a display to talk to).
bool displayAvailable();

}  // namespace client
