#include "client/client.h"

#include <SDL.h>

#include <cstdio>
#include <fstream>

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
#include "engine/input/input.h"

namespace client {

glm::ivec4 Pixels::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return glm::ivec4(-1);
  size_t o = (static_cast<size_t>(y) * width + x) * 4;
  return glm::ivec4(rgba[o], rgba[o + 1], rgba[o + 2], rgba[o + 3]);
}

bool savePixels(const Pixels& p, const std::string& path) {
  if (p.width <= 0 || p.height <= 0) return false;
  bool ppm = path.size() >= 4 && path.compare(path.size() - 4, 4, ".ppm") == 0;
  if (ppm) {
    std::ofstream f(path, std::ios::binary);
    f << "P6\n" << p.width << ' ' << p.height << "\n255\n";
    for (size_t i = 0; i < p.rgba.size(); i += 4) f.write(reinterpret_cast<const char*>(&p.rgba[i]), 3);
    if (!f.flush()) {
      eng::log::error("screenshot: cannot write " + path);
      return false;
    }
    return true;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(p.rgba.data()), p.width, p.height, 32,
                                                      p.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  bool ok = SDL_SaveBMP(s, path.c_str()) == 0;
  if (!ok) eng::log::error("screenshot: cannot write " + path + ": " + SDL_GetError());
  SDL_FreeSurface(s);
  return ok;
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
  drawStep_ = std::make_unique<DrawStep>(*this);
  e_.addSystem(drawStep_.get());
  eng::Input::of(e_).setScreenSize(window_->drawableSize());
  eng::Input::of(e_).setWindowSize(window_->windowSize());
  // Particles are only moved where they are drawn.
  eng::fx::FxSystem::of(e_).setSimulating(true);
}

Client::~Client() {
  eng::fx::FxSystem::of(e_).setSimulating(false);
  e_.removeSystem(drawStep_.get());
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
    input_->handle(ev, scale, screen, *overlay_, now);
  }
  if (input_->takePauseToggle()) paused_ = !paused_;
  if (input_->takeScreenshotRequest()) screenshotPending_ = true;
  return open;
}

void Client::step(float dt) {
  eng::Input::of(e_).setScreenSize(window_->drawableSize());
  eng::Input::of(e_).setWindowSize(window_->windowSize());
  if (paused_) {
    render();
    return;
  }
  input_->beforeFrame();
  // Under a full-screen advert the host moves on alone; the still game is drawn beneath it.
  if (!eng::host::stepFrame(e_, dt)) render();
}

void Client::present() { window_->swap(); }

void Client::render() {
  eng::Vec2 size = window_->drawableSize();
  try {
    View v = worldView(e_, size.x / size.y);
    renderer_->beginFrame(static_cast<int>(size.x), static_cast<int>(size.y), v.clear);
    drawWorld(e_, *renderer_, v);
    drawCanvases(e_, *renderer_, *text_, size);
    double now = HostOverlay::hostNow(e_);
    overlay_->update(now);
    overlay_->draw(*renderer_, *text_, size, now);
    if (paused_) {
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
    text_->endFrame();
    ++framesDrawn_;
    if (screenshotPending_) {
      screenshotPending_ = false;
      std::string name = "monster-arena-" + std::to_string(++screenshotCount_) + ".bmp";
      if (savePixels(readPixels(), name)) eng::log::info("screenshot saved to " + name);
    }
    renderFailed_ = false;
  } catch (const std::exception& ex) {
    // One line per run of failures, not one per frame.
    if (!renderFailed_) eng::log::error(std::string("client draw: ") + ex.what());
    renderFailed_ = true;
  }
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
