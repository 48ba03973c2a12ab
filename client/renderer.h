#pragma once
// Drawing on OpenGL 3.3 core / OpenGL ES 3.0: lit boxes and wheels for the
// world, and a batch of flat or textured triangles in window pixels for the UI.
// It knows nothing of scenes; the world and UI views feed it.
#include <array>
#include <stdexcept>
#include <vector>

#include "engine/core/math.h"

namespace client {

class RenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using Quad = std::array<eng::Vec2, 4>;  // corners in order round the edge

class Renderer {
 public:
  // Needs a current context with the GL entry points loaded; throws RenderError
  // when a shader does not build.
  explicit Renderer(bool gles);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Clears the whole drawable and sets the viewport.
  void beginFrame(int width, int height, const eng::Vec4& clear);

  // ---- world
  void begin3D(const glm::mat4& view, const glm::mat4& projection, const eng::Vec3& eye, const eng::Vec4& fog);
  // A unit cube (-0.5..0.5) under `model`. `checker` darkens alternate 4 m cells
  // by that share, which gives the floor a sense of speed; unlit ignores the light.
  void box(const glm::mat4& model, const eng::Vec4& colour, float checker = 0.f, bool unlit = false);
  // A wheel of radius 1 and width 1 on the x axis under `model`, with shaded spokes.
  void wheel(const glm::mat4& model, const eng::Vec4& colour);
  // Translucent things after the opaque ones: blended, tested against depth, not written to it.
  void setBlend3D(bool on);
  void end3D();

  // ---- 2D, in pixels with the origin top-left, y down; drawn in call order
  void begin2D();
  void quad(const Quad& corners, const eng::Vec4& colour);
  void rect(float x, float y, float w, float h, const eng::Vec4& colour);
  void triangle(eng::Vec2 a, eng::Vec2 b, eng::Vec2 c, const eng::Vec4& colour);
  // A texture's alpha tinted with `colour`; uv per corner.
  void texturedQuad(unsigned texture, const Quad& corners, const Quad& uv, const eng::Vec4& colour);
  void end2D();

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  struct Vertex2D {
    float x, y, u, v, r, g, b, a;
  };
  void flush2D();
  void push(eng::Vec2 p, eng::Vec2 uv, const eng::Vec4& c);
  void drawMesh(unsigned vao, int count, const glm::mat4& model, const eng::Vec4& colour, float checker, bool unlit);

  unsigned prog3D_ = 0, prog2D_ = 0;
  unsigned cubeVao_ = 0, cubeVbo_ = 0, wheelVao_ = 0, wheelVbo_ = 0, vao2D_ = 0, vbo2D_ = 0;
  int cubeCount_ = 0, wheelCount_ = 0;
  struct {
    int model, viewProj, normal, colour, light, checker, unlit, eye, fog;
  } u3_{};
  struct {
    int screen, tex, useTex;
  } u2_{};
  std::vector<Vertex2D> batch_;
  unsigned batchTexture_ = 0;
  int width_ = 1, height_ = 1;
};

}  // namespace client
