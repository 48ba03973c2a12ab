/*
 * Opens the SDL window, gets an OpenGL or OpenGL ES context for it and loads the GL functions,
 * then answers questions about size, pixel ratio and full screen. The constructor works in a fixed
 * order: SDL subsystems, driver check, window with context, GL functions, and last the swap
 * interval and description, which need a current context. A constructor that throws never reaches
 * the destructor, so each failure path releases what was taken before it. The window size from
 * before full screen is kept aside so that it can be restored.
 */
#include "client/window.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>

#include "client/gl.h"
#include "art/icon/icon_art.h"

namespace client {

// Either variable is enough, and one set to an empty string counts as unset.
bool displayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

namespace {
bool driverAsked(const char* driver) {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked && SDL_strcasecmp(asked, driver) == 0;
}

// Once video and the GL library are up they stay up for the process: the GL
// driver (Mesa with its LLVM) is not made to be unloaded and loaded again,
// which a process that opens a second window (the tests) would otherwise do.
void keepVideoLoaded() {
  // SDL counts the inits of a subsystem, so this extra one, never given back, keeps video up when
  // a window's destructor quits its own. After a failure the flag stays false and the next window
  // tries again.
  static bool kept = false;
  if (kept) return;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0) kept = true;
}

// The game's own icon on the window, for desktops that do not take it from the
// installed menu entry (and for a game run from its build tree).
void setWindowIcon(SDL_Window* window) {
  // The surface borrows these pixels instead of copying them, so the image must outlive it. The
  // row pitch is four bytes a pixel: 256 for a row of 64. SDL keeps its own copy of the icon, so
  // the surface can be freed at once.
  icon::Image im = icon::drawIcon(64);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(im.rgba.data(), im.width, im.height, 32, im.width * 4,
                                                      SDL_PIXELFORMAT_RGBA32);
  if (!s) return;
  SDL_SetWindowIcon(window, s);
  SDL_FreeSurface(s);
}
}  // namespace

Window::Window(const WindowConfig& config) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0)
    throw WindowError(std::string("no video: ") + SDL_GetError());
  // With no display SDL falls back to drivers that show nothing: the game would
  // run on unseen. Only someone who names such a driver gets it.
  if (const char* driver = SDL_GetCurrentVideoDriver(); driver && !driverAsked(driver) &&
                                                          (SDL_strcmp(driver, "offscreen") == 0 ||
                                                           SDL_strcmp(driver, "dummy") == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    throw WindowError("no display (neither DISPLAY nor WAYLAND_DISPLAY leads to one)");
  }
  keepVideoLoaded();

  // SDL reads the GL attributes when it creates the window, so they are set first, and a failed
  // try destroys its window so that the next starts afresh with the other profile.
  auto tryContext = [&](bool es) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                               config.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                                  (config.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (!window_) return false;
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      return false;
    }
    gles_ = es;
    return true;
  };
  // The configured flavour goes first and the other is the fallback, so gles_ tells which one was
  // really obtained.
  if (!tryContext(config.gles) && !tryContext(!config.gles)) {
    // Copied before the shutdown below, which could change SDL's error text.
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    throw WindowError("no OpenGL 3.3 or OpenGL ES 3.0 context: " + why);
  }
  SDL_GL_MakeCurrent(window_, context_);
  setWindowIcon(window_);
  std::string missing;
  if (!gl::load(missing)) {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    throw WindowError("the OpenGL driver lacks " + missing);
  }
  // True only if the driver accepted the interval, not merely because the config asked for it.
  vsync_ = config.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!config.vsync) SDL_GL_SetSwapInterval(0);
  auto str = [](GLenum e) {
    const GLubyte* s = gl::GetString(e);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  description_ = (gles_ ? "OpenGL ES " : "OpenGL ") + str(GL_VERSION) + ", " + str(GL_RENDERER);
  fullscreen_ = config.fullscreen;
  // A window that starts in full screen has no earlier size, so the config's serves when it first
  // leaves it.
  windowed_ = eng::Vec2(float(config.width), float(config.height));
  pixelRatio_ = config.pixelRatio;
  // The variable counts only when the config gives no positive ratio. Text without a leading
  // number, or a value outside 0.25 to 8, leaves the ratio to be measured: "2.5" is taken, "9" is
  // not.
  if (const char* r = std::getenv("MA_PIXEL_RATIO"); r && pixelRatio_ <= 0.f) {
    char* end = nullptr;
    float v = std::strtof(r, &end);
    if (end != r && std::isfinite(v) && v >= 0.25f && v <= 8.f) pixelRatio_ = v;
  }
}

void Window::setFullscreen(bool on) {
  if (on == fullscreen_) return;
  // Read before the switch, since afterwards the window would report its full-screen size. If SDL
  // refuses the switch, fullscreen_ keeps its old value.
  if (on) windowed_ = windowSize();
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
  fullscreen_ = on;
  if (!on) SDL_SetWindowSize(window_, int(windowed_.x), int(windowed_.y));
}

eng::Vec2 Window::windowedSize() const { return fullscreen_ ? windowed_ : windowSize(); }

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

eng::Vec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return eng::Vec2(static_cast<float>(std::max(1, w)), static_cast<float>(std::max(1, h)));
}

float Window::pixelRatio() const {
  if (pixelRatio_ > 0.f) return pixelRatio_;
  // A drawable 2560 wide in a window 1280 wide gives 2. windowSize() never returns less than 1, so
  // the division is defined.
  return drawableSize().x / windowSize().x;
}

eng::Vec2 Window::windowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return eng::Vec2(static_cast<float>(std::max(1, w)), static_cast<float>(std::max(1, h)));
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

}  // namespace client
