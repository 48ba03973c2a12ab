#include "client/client.h"

#include <SDL.h>
#ifdef MA_HAVE_PNG
#include <png.h>
#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "client/audio.h"
#include "client/auto_quality.h"
#include "client/desktop_dirs.h"
#include "client/frame_loop.h"
#include "client/gl.h"
#include "client/host_overlay.h"
#include "client/input_map.h"
#include "client/renderer.h"
#include "client/text.h"
#include "client/ui_view.h"
#include "client/world_view.h"
#include "engine/core/log.h"
#include "engine/fx/particles.h"
#include "engine/host/inbox.h"
#include "engine/prefs/pref_store.h"
#include "engine/input/input.h"
#include "engine/ui/focus.h"
#include "engine/ui/pointer.h"
#include "client/haptics_pad.h"

namespace client {

glm::ivec4 Pixels::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return glm::ivec4(-1);
  size_t o = (static_cast<size_t>(y) * width + x) * 4;
  return glm::ivec4(rgba[o], rgba[o + 1], rgba[o + 2], rgba[o + 3]);
}

namespace {

// A scene whose world draws this many triangles or more is played in (the arena, not a menu):
// the menu's own world is its sky alone, the arena's at least ~2.5 k even at low, its far
// copies cut coarser and its quarters out of view left out.
constexpr long long kWorldTriangles = 1000;
constexpr uint64_t kFramesBeforeWarming = 2;

bool endsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Opens `path` for a picture without ever waiting and only as a plain file: a
// FIFO in its place would hold the window until something read it.
FILE* openPictureFile(const std::string& path, std::string& error) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "not a regular file";
    ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (::ftruncate(fd, 0) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    error = std::strerror(errno);
    ::close(fd);
  }
  return f;
}

bool writePpm(const Pixels& p, FILE* f) {
  if (std::fprintf(f, "P6\n%d %d\n255\n", p.width, p.height) < 0) return false;
  std::vector<uint8_t> rgb(static_cast<size_t>(p.width) * 3);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x)
      std::memcpy(&rgb[size_t(x) * 3], &p.rgba[(size_t(y) * p.width + x) * 4], 3);
    if (std::fwrite(rgb.data(), 1, rgb.size(), f) != rgb.size()) return false;
  }
  return true;
}

#ifdef MA_HAVE_PNG
bool writePng(const Pixels& p, FILE* f, std::string& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "cannot encode the picture";
    return false;
  }
  png_init_io(png, f);
  // Opaque: what the window shows, without the alpha the frame buffer may hold.
  png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < p.height; ++y)
    png_write_row(png, const_cast<png_bytep>(&p.rgba[size_t(y) * p.width * 4]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}
#endif

bool writeBmp(const Pixels& p, FILE* f, std::string& error) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(p.rgba.data()), p.width, p.height, 32,
                                                      p.width * 4, SDL_PIXELFORMAT_RGBA32);
  SDL_RWops* rw = s ? SDL_RWFromFP(f, SDL_FALSE) : nullptr;
  bool ok = rw && SDL_SaveBMP_RW(s, rw, 1) == 0;
  if (!ok) error = SDL_GetError();
  if (s) SDL_FreeSurface(s);
  return ok;
}

}  // namespace

bool savePixels(const Pixels& p, const std::string& path) {
  if (p.width <= 0 || p.height <= 0) return false;
  std::string error;
  FILE* f = openPictureFile(path, error);
  bool ok = f != nullptr;
  if (ok) {
    if (endsWith(path, ".ppm")) {
      ok = writePpm(p, f);
    } else if (endsWith(path, ".bmp")) {
      ok = writeBmp(p, f, error);
    } else {
#ifdef MA_HAVE_PNG
      ok = writePng(p, f, error);
#else
      ok = writeBmp(p, f, error);
#endif
    }
    if (!ok && error.empty()) error = std::strerror(errno);
    const bool flushed = std::fflush(f) == 0;
    if (ok && !flushed) error = std::strerror(errno);
    const bool closed = std::fclose(f) == 0;
    if (ok && flushed && !closed) error = std::strerror(errno);
    ok = ok && flushed && closed;
  }
  if (!ok) eng::log::error("screenshot: cannot write " + path + ": " + error);
  return ok;
}

// The units outside drivers aim in: the window's own; in a browser the page
// aims in the canvas's device pixels.
eng::Vec2 Client::outsideUnits() const {
  return framesDrivenByPlatform() ? window_->drawableSize() : window_->windowSize();
}

class Client::DrawStep : public eng::System {
 public:
  explicit DrawStep(Client& c) : c_(c) {}
  void draw() override { c_.render(); }

 private:
  Client& c_;
};

Client::Client(eng::Engine& e, const WindowConfig& config) : e_(e) {
  window_ = std::make_unique<Window>(config);
  renderer_ = std::make_unique<Renderer>(window_->gles());
  text_ = std::make_unique<TextRenderer>();
  overlay_ = std::make_unique<HostOverlay>();
  input_ = std::make_unique<InputMapper>(e);
  installPadHaptics();
  drawStep_ = std::make_unique<DrawStep>(*this);
  autoQuality_ = std::make_unique<AutoQuality>();
  e_.addSystem(drawStep_.get());
  eng::Input::of(e_).setScreenSize(window_->drawableSize());
  eng::Input::of(e_).setWindowSize(outsideUnits());
  // Particles are only moved where they are drawn.
  eng::fx::FxSystem::of(e_).setSimulating(true);
}

Client::~Client() {
  eng::fx::FxSystem::of(e_).setSimulating(false);
  e_.removeSystem(drawStep_.get());
  removeHaptics();
  input_.reset();
  overlay_.reset();
  text_.reset();
  renderer_.reset();
  window_.reset();
}

const FrameStats& Client::renderStats() const { return renderer_->stats(); }

eng::Vec2 Client::screenSize() const { return window_->drawableSize(); }

bool Client::pollEvents() {
  SDL_Event ev;
  bool open = true;
  eng::Vec2 screen = window_->drawableSize();
  eng::Vec2 scale = screen / window_->windowSize();
  double now = HostOverlay::hostNow(e_);
  while (SDL_PollEvent(&ev)) {
    if (ev.type == SDL_QUIT) open = false;
    if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
    // The focus of this window only (a process may open others).
    const bool ours = ev.type == SDL_WINDOWEVENT && ev.window.windowID == SDL_GetWindowID(window_->sdl());
    if (ours && ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
      hadFocus_ = true;
      focusPaused_ = false;
    }
    if (ours && ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST && pauseOnFocusLoss_ && hadFocus_) focusPaused_ = true;
    if (ev.type == SDL_KEYDOWN && !ev.key.repeat &&
        (ev.key.keysym.sym == SDLK_F11 ||
         (ev.key.keysym.sym == SDLK_RETURN && (ev.key.keysym.mod & KMOD_ALT) != 0))) {
      toggleFullscreen();
      continue;  // not also an Enter for the game
    }
    input_->handle(ev, scale, screen, *overlay_, now);
  }
  eng::ui::routeArrivedPointers(e_);
  if (input_->takePauseToggle()) paused_ = !paused_;
  if (input_->takeScreenshotRequest()) screenshotPending_ = true;
  return open;
}

void Client::toggleFullscreen() {
  window_->setFullscreen(!window_->fullscreen());
  eng::log::info(std::string("window: ") + (window_->fullscreen() ? "full screen" : "in a window"));
}

bool Client::step(float dt) {
  eng::Input::of(e_).setScreenSize(window_->drawableSize());
  eng::Input::of(e_).setWindowSize(outsideUnits());
  // As on a phone, the game's sound stops with it under a full-screen advert, and while the focus is away.
  if (sound_) sound_->setPaused(focusPaused_ || eng::host::gameCovered());
  if (paused_ || focusPaused_) {
    render();
    return false;
  }
  input_->beforeFrame();
  // Under a full-screen advert the host moves on alone; the still game is drawn beneath it.
  if (!eng::host::stepFrame(e_, dt)) render();
  return true;
}

void Client::present() { window_->swap(); }

eng::Quality Client::savedQuality() const {
  int saved = e_.hasPrefs() ? e_.prefs().getInt(eng::kQualityKey, 0) : 0;
  return static_cast<eng::Quality>(std::clamp(saved, 0, 3));
}

eng::Quality Client::quality() const {
  auto q = savedQuality();
  return q == eng::Quality::Auto ? autoQuality_->level() : q;
}

void Client::applyQuality() {
  eng::Quality q = quality();
  if (q != renderer_->quality()) renderer_->setQuality(q);
  eng::fx::FxSystem::of(e_).setShare(renderer_->level().particleShare);
}

void Client::render() {
  eng::Vec2 size = window_->drawableSize();
  applyQuality();
  try {
    View v = worldView(e_, size.x / size.y);
    renderer_->setPixelRatio(window_->pixelRatio());
    renderer_->beginFrame(static_cast<int>(size.x), static_cast<int>(size.y), v.clear);
    // What is drawn over the world: the canvases, the focus frame, the host's
    // overlay and the pause veil.
    auto overWorld = [&] {
      if (parts_.ui) drawCanvases(e_, *renderer_, *text_, size);
      double now = HostOverlay::hostNow(e_);
      drawFocus(size);
      overlay_->update(now);
      overlay_->draw(*renderer_, *text_, size, now);
      if (paused_ || focusPaused_) {
        renderer_->begin2D();
        renderer_->rect(0, 0, size.x, size.y, eng::Vec4(0.f, 0.f, 0.f, 0.35f));
        if (const TextTexture* t = text_->get("Paused (P to resume)", static_cast<int>(32 * size.y / 720.f))) {
          float x = std::round((size.x - t->width) * 0.5f), y = std::round((size.y - t->height) * 0.5f);
          float w = static_cast<float>(t->width), h = static_cast<float>(t->height);
          renderer_->texturedQuad(t->texture, Quad{eng::Vec2(x, y + h), eng::Vec2(x, y), eng::Vec2(x + w, y), eng::Vec2(x + w, y + h)},
                                  Quad{eng::Vec2(0, 1), eng::Vec2(0, 0), eng::Vec2(1, 0), eng::Vec2(1, 1)}, eng::Vec4(1.f));
        }
        renderer_->end2D();
      }
    };
    // It is laid out and recorded while the raster threads draw the sun's map,
    // its opaque parts hide the world under them, and it is drawn over the
    // world after it.
    const bool recorded = parts_.world;
    if (recorded) {
      renderer_->setAfterShadowPass([&] {
        renderer_->beginUIRecording();
        overWorld();
        renderer_->endUIRecording();
      });
    }
    if (parts_.world) drawWorld(e_, *renderer_, v);
    // The scene's own world, without the models the UI shows (the menus' trucks).
    const bool showsWorld = renderer_->stats().triangles >= kWorldTriangles;
    renderer_->runAfterShadowPass();  // a frame whose world drew no pass
    if (recorded) renderer_->playUI();
    else overWorld();
    renderer_->endFrame();
    text_->endFrame();
    ++framesDrawn_;
    // A light frame (the menus) leaves time: the arena's programs are readied
    // a piece a frame, after the first frames, so the arena's first frame need not wait.
    if (framesDrawn_ > kFramesBeforeWarming && !showsWorld) renderer_->warmWorld();
    // Auto quality times the frames that show the world (the arena, not the menu).
    double at = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    // Only while the saved level is auto: a fixed one has nothing to pick.
    if (lastFrameAt_ >= 0.0 && savedQuality() == eng::Quality::Auto && !autoQuality_->decided()) {
      autoQuality_->frame(at - lastFrameAt_, showsWorld);
      if (autoQuality_->decided()) {
        static const char* const kNames[] = {"auto", "low", "medium", "high"};
        char ms[32];
        std::snprintf(ms, sizeof ms, "%.1f", autoQuality_->lastMedianMs());
        eng::log::info(std::string("graphics quality: auto picked ") + kNames[int(autoQuality_->level())] +
                       " (median frame " + ms + " ms)");
      }
    }
    lastFrameAt_ = at;
    if (screenshotPending_) {
      screenshotPending_ = false;
      // Into the player's pictures folder, named by the time it was taken.
      const std::filesystem::path folder = screenshotFolder_.empty() ? picturesFolder() : std::filesystem::path(screenshotFolder_);
      std::error_code ec;
      std::filesystem::create_directories(folder, ec);
      const std::string name = screenshotName(folder).string();
      ++screenshotCount_;
      if (savePixels(readPixels(), name)) eng::log::info("screenshot saved to " + name);
    }
    renderFailed_ = false;
  } catch (const std::exception& ex) {
    // One line per run of failures, not one per frame.
    if (!renderFailed_) eng::log::error(std::string("client draw: ") + ex.what());
    renderFailed_ = true;
  }
}

// A bright frame around the focused control, while keys or a pad drive the menus.
void Client::drawFocus(eng::Vec2 size) {
  auto& focus = eng::ui::FocusNavigator::of(e_);
  if (!focus.shown()) return;
  const eng::ui::Selectable* s = focus.focused();
  if (!s) return;
  const eng::Vec4 b = focus.boxOf(s);
  const float t = std::max(2.f, std::round(4.f * size.y / 720.f));
  const eng::Vec4 colour(1.f, 0.85f, 0.2f, 1.f);
  renderer_->begin2D();
  renderer_->rect(b.x - t, b.y - t, b.z - b.x + 2 * t, t, colour);
  renderer_->rect(b.x - t, b.w, b.z - b.x + 2 * t, t, colour);
  renderer_->rect(b.x - t, b.y, t, b.w - b.y, colour);
  renderer_->rect(b.z, b.y, t, b.w - b.y, colour);
  renderer_->end2D();
}

Pixels Client::readPixels() const {
  Pixels p;
  eng::Vec2 size = window_->drawableSize();
  p.width = static_cast<int>(size.x);
  p.height = static_cast<int>(size.y);
  std::vector<uint8_t> raw(static_cast<size_t>(p.width) * p.height * 4);
  gl::ReadBuffer(GL_BACK);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  // GL's rows run bottom-up.
  p.rgba.resize(raw.size());
  size_t row = static_cast<size_t>(p.width) * 4;
  for (int y = 0; y < p.height; ++y)
    std::copy(raw.begin() + static_cast<long>(row * (p.height - 1 - y)), raw.begin() + static_cast<long>(row * (p.height - y)),
              p.rgba.begin() + static_cast<long>(row * y));
  return p;
}

bool Client::saveScreenshot(const std::string& path) const { return savePixels(readPixels(), path); }

}  // namespace client
