#include "client/ui_view.h"

#include <algorithm>
#include <cmath>

#include "client/renderer.h"
#include "client/text.h"
#include "client/ui_skin.h"
#include "client/world_view.h"
#include "engine/render/render.h"
#include "engine/input/input.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui.h"

namespace client {

using eng::Vec2;
using eng::Vec3;
using eng::Vec4;
namespace ui = eng::ui;

namespace {

void drawRadial(Renderer& r, const Frame& f, float fill, const Vec4& colour) {
  // Clockwise from the top, as a clock hand sweeps.
  const float step = 7.5f;
  float end = 360.f * fill;
  Vec2 centre = f.at(0.5f, 0.5f);
  auto edge = [&](float deg) {
    float a = glm::radians(deg);
    Vec2 d(std::sin(a), std::cos(a));
    float t = 0.5f / std::max(std::abs(d.x), std::abs(d.y));
    return f.at(0.5f + d.x * t, 0.5f + d.y * t);
  };
  for (float a = 0.f; a < end; a += step) {
    float b = std::min(a + step, end);
    r.triangle(centre, edge(a), edge(b), colour);
  }
}

// What the frame's pointer is pressing now, for the pressed look.
struct PointerState {
  std::vector<const eng::GameObject*> pressed;  // objects whose control a finger holds
  double time = 0.0;
  // The radar face drawn last, in pixels: what lies on it is clipped to it.
  mutable Vec2 clipCentre{0.f};
  mutable float clipRadius = -1.f;
  bool holds(const eng::GameObject* o) const { return std::find(pressed.begin(), pressed.end(), o) != pressed.end(); }
};

// The skin's default face for buttons left white by their scene.
// Titles and button labels; body text keeps the client's default face.
const char* const kDisplayFace = "BebasNeue-Bold";
// The display face is narrow and all capitals: drawn larger to read as large as the text face.
constexpr float kDisplayScale = 1.3f;

const Vec4 kButtonColour{0.96f, 0.56f, 0.1f, 1.f};

// The face of a control: a Button (tapped) or a press area (held: pedals, steering pads).
bool isControl(const eng::GameObject* o) { return o->getComponent<ui::Button>() || o->getComponent<ui::PointerEvents>(); }

ButtonState controlState(const eng::GameObject* o, const PointerState& ps) {
  auto* b = o->getComponent<ui::Button>();
  auto* area = o->getComponent<ui::PointerEvents>();
  if (b && !b->canInteract()) return ButtonState::Disabled;
  if (ps.holds(o) || (area && area->pressed())) return ButtonState::Pressed;
  return ButtonState::Normal;
}

// The control whose face the element sits on (its label, its icon), or null.
const eng::GameObject* controlAbove(const eng::GameObject* o) {
  for (const eng::GameObject* p = o->parent(); p; p = p->parent())
    if (isControl(p)) return p;
  return nullptr;
}

void drawImage(Renderer& r, const ui::Image& img, const Frame& f, const PointerState& ps) {
  Vec4 colour(Vec3(img.color()), img.effectiveAlpha());
  if (colour.w <= 0.f) return;
  float fill = img.type == ui::ImageType::Filled ? img.fillAmount() : 1.f;
  if (fill <= 0.f) return;
  const eng::GameObject* o = img.gameObject();
  if (img.sprite == "radar_face") {
    drawRadarFace(r, f, colour);
    ps.clipCentre = f.at(0.5f, 0.5f);
    ps.clipRadius = std::min(f.width(), f.height()) * 0.47f;
    return;
  }
  if (img.sprite == "radar_outline") {
    drawClippedOutline(r, f, colour, ps.clipCentre, ps.clipRadius);
    return;
  }
  if (img.sprite == "hud_wheel") {
    drawWheel(r, f, colour, isControl(o) ? controlState(o, ps) : ButtonState::Normal);
    return;
  }
  if (isControl(o) && img.type == ui::ImageType::Simple) {
    if (Vec3(img.color()) == Vec3(1.f)) colour = Vec4(Vec3(kButtonColour), colour.w);
    drawButtonFace(r, f, colour, controlState(o, ps));
    return;
  }
  if (isIcon(img.sprite)) {
    Frame g = f;
    // An icon on a pressed button sinks with its face.
    if (auto* c = controlAbove(o); c && controlState(c, ps) == ButtonState::Pressed)
      g = f.shifted({0.f, pressDepth(f.height())});
    drawIcon(r, g, img.sprite, colour, ps.time);
    return;
  }
  if (img.sprite == "panel") {
    drawPanel(r, f, colour);
    return;
  }
  if (img.sprite == "backdrop") {
    drawBackdrop(r, f, colour);
    return;
  }
  if (fill >= 1.f) {
    r.quad(f.sub(0, 0, 1, 1), colour);
  } else if (img.fillMethod == ui::FillMethod::Horizontal) {
    r.quad(f.sub(0, 0, fill, 1), colour);
  } else if (img.fillMethod == ui::FillMethod::Vertical) {
    r.quad(f.sub(0, 0, 1, fill), colour);
  } else {
    drawRadial(r, f, fill, colour);
  }
  // Named sprites have no art on the desktop: a darker rim keeps their edges
  // readable against a background of the same colour.
  if (!img.sprite.empty() && fill >= 1.f && f.width() > 8.f && f.height() > 8.f) {
    Vec4 rim(Vec3(colour) * 0.62f, colour.w);
    float du = 2.f / f.width(), dv = 2.f / f.height();
    r.quad(f.sub(0, 0, 1, dv), rim);
    r.quad(f.sub(0, 1 - dv, 1, 1), rim);
    r.quad(f.sub(0, dv, du, 1 - dv), rim);
    r.quad(f.sub(1 - du, dv, 1, 1 - dv), rim);
  }
}

// The glyphs' ring: the text's own picture in the outline's colour, laid
// round it at `radius` pixels (and halfway in, for wide rings), under the text.
void drawOutline(Renderer& r, unsigned texture, const Quad& q, const Quad& uv, float radius, const Vec4& colour) {
  if (colour.w <= 0.f || radius < 0.5f) return;
  const int steps = radius > 3.f ? 16 : 8;
  for (float ring : {radius, radius * 0.5f}) {
    if (ring < 2.f && ring != radius) break;
    for (int i = 0; i < steps; ++i) {
      float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(steps);
      Vec2 d(std::cos(a) * ring, std::sin(a) * ring);
      r.texturedQuad(texture, Quad{q[0] + d, q[1] + d, q[2] + d, q[3] + d}, uv, colour);
    }
  }
}

void drawText(Renderer& r, TextRenderer& tr, const ui::Text& t, const ui::RectElement& rect, Frame f,
              float canvasScale, const PointerState& ps) {
  Vec4 colour(Vec3(t.color()), t.effectiveAlpha());
  if (colour.w <= 0.f || t.text.empty()) return;
  std::string face = t.font;
  if (const eng::GameObject* c = controlAbove(t.gameObject())) {
    // Button labels: the display face, sunk with a pressed face, dimmed on a disabled one.
    if (face.empty()) {
      face = kDisplayFace;
      canvasScale *= kDisplayScale;
    }
    ButtonState st = controlState(c, ps);
    if (st == ButtonState::Pressed) f = f.shifted({0.f, pressDepth(f.height())});
    if (st == ButtonState::Disabled) colour.w *= 0.45f;
  }
  eng::Vec3 lossy = t.gameObject()->lossyScale();
  float pxPerUnit = canvasScale * std::abs(lossy.y);
  int pixelSize = static_cast<int>(std::lround(t.fontSize * pxPerUnit));
  if (pixelSize < 2) return;
  float rw = f.width(), rh = f.height();
  int col = static_cast<int>(t.alignment) % 3;  // 0 left, 1 centre, 2 right
  int row = static_cast<int>(t.alignment) / 3;  // 0 top, 1 middle, 2 bottom
  HAlign h = col == 0 ? HAlign::Left : col == 1 ? HAlign::Centre : HAlign::Right;
  const int wrap = rw >= 1.f && !t.shrinkToFit ? static_cast<int>(std::ceil(rw)) : 0;
  const TextTexture* tex = tr.get(t.text, pixelSize, wrap, h, face);
  if (!tex) return;
  if (t.shrinkToFit && rw >= 1.f && static_cast<float>(tex->width) > rw) {
    // One line, drawn smaller until it fits the box's width.
    pixelSize = std::max(2, static_cast<int>(std::floor(static_cast<float>(pixelSize) * rw / static_cast<float>(tex->width))));
    tex = tr.get(t.text, pixelSize, 0, h, face);
    if (!tex) return;
  }
  float w = static_cast<float>(tex->width), ht = static_cast<float>(tex->height);

  // The element's axes on screen (y down), from its rotation, so even a
  // zero-sized element places its text.
  float a = glm::radians(rect.absoluteRotation());
  Vec2 ex(std::cos(a), -std::sin(a));
  Vec2 ey(-std::sin(a), -std::cos(a));
  float x0 = col == 0 ? 0.f : col == 1 ? (rw - w) * 0.5f : rw - w;
  float y0 = row == 0 ? rh - ht : row == 1 ? (rh - ht) * 0.5f : 0.f;
  Vec2 ll = f.c[0] + ex * x0 + ey * y0;
  if (std::fmod(rect.absoluteRotation(), 360.f) == 0.f) ll = glm::round(ll);  // crisp glyphs when upright
  Quad q{ll, ll + ey * ht, ll + ey * ht + ex * w, ll + ex * w};
  Quad uv{Vec2(0, 1), Vec2(0, 0), Vec2(1, 0), Vec2(1, 1)};
  if (t.outlineWidth > 0.f) drawOutline(r, tex->texture, q, uv, t.outlineWidth * pxPerUnit,
                                        Vec4(Vec3(t.outlineColour), t.outlineColour.w * colour.w));
  r.texturedQuad(tex->texture, q, uv, colour);
}

void drawTree(Renderer& r, TextRenderer& tr, const ui::Canvas& canvas, eng::GameObject* o, Vec2 screen, bool root,
              const PointerState& ps) {
  if (!o->activeInHierarchy()) return;
  if (!root && o->getComponent<ui::Canvas>()) return;  // a nested canvas draws on its own turn
  if (auto* rect = o->getComponent<ui::RectElement>()) {
    Frame f{screenCorners(canvas, *rect, screen)};
    if (o->getComponent<eng::render::ModelView>()) {
      // A 3D model inside the UI: what was batched so far goes first, the model over it.
      r.end2D();
      Vec2 lo = glm::min(glm::min(f.c[0], f.c[1]), glm::min(f.c[2], f.c[3]));
      Vec2 hi = glm::max(glm::max(f.c[0], f.c[1]), glm::max(f.c[2], f.c[3]));
      eng::GameObject* view = o;
      auto draw = [view, &r, lo, hi] { drawModelView(view->engine(), r, *view, lo.x, lo.y, hi.x - lo.x, hi.y - lo.y); };
      // A recorded UI draws it in its turn, after the world.
      if (r.recordingUI()) r.deferUI(draw);
      else draw();
      r.begin2D();
    }
    for (auto& c : o->components()) {
      if (auto* img = dynamic_cast<ui::Image*>(c.get())) {
        drawImage(r, *img, f, ps);
      } else if (auto* txt = dynamic_cast<ui::Text*>(c.get())) {
        drawText(r, tr, *txt, *rect, f, canvas.scaleFactor(screen), ps);
      }
    }
  }
  for (auto* ch : o->children()) drawTree(r, tr, canvas, ch, screen, false, ps);
}

}  // namespace

std::array<Vec2, 4> screenCorners(const ui::Canvas& canvas, const ui::RectElement& rect, Vec2 screen) {
  auto w = rect.worldCorners();
  std::array<Vec2, 4> out;
  for (int i = 0; i < 4; ++i) out[i] = canvas.canvasToScreen(w[i], screen);
  return out;
}

void drawCanvases(eng::Engine& e, Renderer& r, TextRenderer& text, Vec2 screen) {
  auto canvases = ui::canvasesInOrder(e);
  PointerState ps;
  ps.time = e.time().unscaledTime;
  eng::Input& in = eng::Input::of(e);
  ui::PointerRouter& router = ui::PointerRouter::of(e);
  for (int id : in.heldPointers())
    if (eng::GameObject* held = router.heldBy(id)) ps.pressed.push_back(held);
  r.begin2D();
  for (auto* c : canvases) drawTree(r, text, *c, c->gameObject(), screen, true, ps);
  r.end2D();
}

}  // namespace client
