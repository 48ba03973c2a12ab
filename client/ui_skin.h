#pragma once
// The look of the UI, by kind and state, never by name: every Button's image
// is a rounded, raised face that sinks while pressed and greys out while it
// cannot be used (a locked mission: greyed, with its lock icon on top);
// images with the "panel" sprite are rounded windows; the icon sprites
// ("coin", "lock", "gear", "play", "tick", "spinner") are drawn as icons.
// docs/art.md shows them.
#include <array>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace client {

class Renderer;

// An element's parallelogram on screen: u across (0 left, 1 right), v up (0 bottom, 1 top).
struct Frame {
  std::array<eng::Vec2, 4> c;  // lower-left, upper-left, upper-right, lower-right
  eng::Vec2 at(float u, float v) const { return c[0] + (c[3] - c[0]) * u + (c[1] - c[0]) * v; }
  std::array<eng::Vec2, 4> sub(float u0, float v0, float u1, float v1) const {
    return {at(u0, v0), at(u0, v1), at(u1, v1), at(u1, v0)};
  }
  float width() const { return glm::length(c[3] - c[0]); }
  float height() const { return glm::length(c[1] - c[0]); }
  // The same frame moved by pixels (y down).
  Frame shifted(eng::Vec2 d) const { return Frame{{c[0] + d, c[1] + d, c[2] + d, c[3] + d}}; }
  // Shrunk by pixels on each side.
  Frame inset(float left, float bottom, float right, float top) const;
};

enum class ButtonState { Normal, Pressed, Disabled };

// A rounded rectangle, `radius` pixels at the corners, shaded from `bottom` to `top`.
void roundedRect(Renderer& r, const Frame& f, float radius, const eng::Vec4& bottom, const eng::Vec4& top);

// One layer of a raised face (its shadow, its lip, the face itself).
struct Layer {
  Frame f;
  float radius = 0.f;
  eng::Vec4 bottom{0.f}, top{0.f};
};
// The layers drawn in order as roundedRect would draw them one over another,
// except that on upright frames the rectangle all of them cover is shaded once,
// in the colour they blend to there: a see-through face costs one layer's
// pixels there instead of one per layer.
void drawLayers(Renderer& r, const std::vector<Layer>& layers);
void drawButtonFace(Renderer& r, const Frame& f, const eng::Vec4& colour, ButtonState state);
void drawPanel(Renderer& r, const Frame& f, const eng::Vec4& colour);
// A full-screen backdrop: a deep gradient with the arena's hazard stripes along its foot.
void drawBackdrop(Renderer& r, const Frame& f, const eng::Vec4& colour);
// The on-screen steering wheel: round rim, three spokes, hub, a mark at the top.
void drawWheel(Renderer& r, const Frame& f, const eng::Vec4& colour, ButtonState state);
// The radar: a round face with a range ring and a cross, and an outline (the
// arena's walls) drawn only where it lies inside the face's circle (pixels).
void drawRadarFace(Renderer& r, const Frame& f, const eng::Vec4& colour);
void drawClippedOutline(Renderer& r, const Frame& f, const eng::Vec4& colour, eng::Vec2 centre, float radius);
bool isIcon(const std::string& sprite);
void drawIcon(Renderer& r, const Frame& f, const std::string& sprite, const eng::Vec4& colour, double time);
// How far a pressed face sinks, in pixels of a frame that tall.
float pressDepth(float height);

}  // namespace client
