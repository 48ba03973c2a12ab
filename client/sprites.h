#pragma once
// Soft camera-facing sprites for the effects (smoke, dust, sparks, thruster
// flames): each one a quad turned to the eye, shaded by a small generated
// falloff texture, lit by the scene's sun and ambient or glowing on its own.
// They are gathered for a frame, sorted far to near and drawn with one call
// (Renderer::sprites). No GL here: tests look at the quads and the image.
#include <vector>

#include "client/patterns.h"
#include "engine/core/math.h"

namespace client {

// One corner of a sprite's quad, as the "sprite" program reads it.
struct SpriteVertex {
  float x, y, z;     // world
  float u, v;        // -1..1 across the sprite's falloff (turned by its spin)
  float r, g, b, a;  // lit colour, straight alpha
  float cloud;       // 0: the clean round falloff, 1: the lumpy cloud
  float glow;        // 0: over what is behind, 1: adds its light (fire)
};

struct Sprite {
  eng::Vec3 centre{0.f};
  float radius = 0.1f;          // metres across its narrow way, half
  eng::Vec3 axis{0.f};          // unit: stretched along it (sparks, flames); zero: round
  float halfLength = 0.f;       // metres added along the axis each way
  eng::Vec4 colour{1.f};        // straight alpha
  float spin = 0.f;             // radians, turns the falloff (clouds)
  float cloud = 0.f;
  float glow = 0.f;
  bool lit = false;             // shaded by the sun and ambient (smoke, dust)
};

// The scene's light as the sprites take it.
struct SpriteLight {
  eng::Vec3 sunDirection{0.f, -1.f, 0.f};  // the way the light travels
  eng::Vec3 sunColour{1.f};
  eng::Vec3 ambient{0.4f};
};

class SpriteBatch {
 public:
  void clear() { sprites_.clear(); }
  void add(const Sprite& s) { sprites_.push_back(s); }
  size_t size() const { return sprites_.size(); }
  // Six corners a sprite (two triangles), far to near from `eye`; the quads lie
  // square to the view's forward (`right` and `up` its unit axes in the world).
  void build(const eng::Vec3& eye, const eng::Vec3& right, const eng::Vec3& up, const SpriteLight& light,
             std::vector<SpriteVertex>& out) const;

 private:
  std::vector<Sprite> sprites_;
};

// The falloff texture, two channels: red the clean round falloff (1 at the
// middle, 0 from the rim out), green a lumpy cloud inside the same rim.
PatternImage spriteImage(int size = 64);

}  // namespace client
