#pragma once
// Drawing on OpenGL 3.3 core / OpenGL ES 3.0: lit boxes and wheels for the
// world, and a batch of flat or textured triangles in window pixels for the UI.
// It knows nothing of scenes; the world and UI views feed it.
#include <array>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "client/mesh_builder.h"
#include "engine/core/math.h"
#include "engine/render/render.h"

namespace client {

class RenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using Quad = std::array<eng::Vec2, 4>;  // corners in order round the edge

// What one frame cost: every draw call the renderer made (shadow, sky, world,
// UI), and the triangles they drew.
struct FrameStats {
  int drawCalls = 0;
  long long triangles = 0;
};

// Copies of one mesh in one material, drawn with one instanced call.
struct MeshBatch {
  int mesh = -1;
  const eng::render::Material* material = nullptr;
  std::vector<glm::mat4> models;
  bool castShadows = true;
};

// The light and air of the scene being drawn.
struct Lighting {
  eng::Vec3 sunDirection{-0.35f, -0.8f, 0.5f};  // the way the light travels
  eng::Vec3 sunColour{1.f, 0.95f, 0.85f};
  eng::Vec3 ambient{0.42f, 0.45f, 0.52f};
  eng::Vec3 skyTop{0.22f, 0.42f, 0.78f};
  eng::Vec3 skyHorizon{0.78f, 0.84f, 0.9f};
  eng::Vec3 ground{0.36f, 0.3f, 0.24f};
  float fogStart = 140.f;
  float fogEnd = 650.f;
  bool shadows = false;          // sample the shadow map rendered this frame
  glm::mat4 shadowViewProj{1.f};
};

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
  // A triangle shaded between its corners' colours (gradients of the UI skin).
  void triangle(eng::Vec2 a, eng::Vec2 b, eng::Vec2 c, const eng::Vec4& ca, const eng::Vec4& cb, const eng::Vec4& cc);
  // A texture's alpha tinted with `colour`; uv per corner.
  void texturedQuad(unsigned texture, const Quad& corners, const Quad& uv, const eng::Vec4& colour);
  void end2D();

  // ---- meshes: built once from a recipe, drawn in batches
  int createMesh(const std::vector<MeshVertex>& vertices);
  // The mesh of a recipe, built the first time it is asked for and freed once
  // no scene object holds the recipe any more.
  int meshFor(const std::shared_ptr<const eng::render::MeshRecipe>& recipe);
  size_t cachedMeshes() const { return recipeMeshes_.size(); }
  void clearDepth();
  void destroyMesh(int mesh);
  // Whether this device renders sun shadows into a depth map (else blob shadows).
  bool shadowMapsAvailable() const { return shadowFbo_ != 0; }
  int shadowMapSize() const { return shadowSize_; }
  // Depth from the sun into the shadow map, for the batches that cast shadows.
  void renderShadowMap(const std::vector<MeshBatch>& batches, const glm::mat4& lightViewProj);
  // The sky gradient and sun behind everything (call first in the 3D pass).
  void drawSky(const glm::mat4& view, const glm::mat4& projection, const Lighting& light);
  void drawMeshes(const std::vector<MeshBatch>& batches, const glm::mat4& viewProj, const eng::Vec3& eye,
                  const Lighting& light);
  // Soft dark discs on the ground (the shadow of small devices): x, z, radius; at ground height y.
  void drawBlobShadows(const std::vector<eng::Vec4>& blobs, const glm::mat4& viewProj);
  // Restricts drawing to a window rectangle in pixels from the top-left (a 3D view inside the UI); empty: all.
  void setViewportRect(float x, float y, float w, float h);
  void resetViewport();

  const FrameStats& stats() const { return stats_; }

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  struct Vertex2D {
    float x, y, u, v, r, g, b, a;
  };
  void flush2D();
  void push(eng::Vec2 p, eng::Vec2 uv, const eng::Vec4& c);
  void drawMesh(unsigned vao, int count, const glm::mat4& model, const eng::Vec4& colour, float checker, bool unlit);

  struct Mesh {
    unsigned vao = 0, vbo = 0;
    int count = 0;
  };
  void countDraw(long long triangles) {
    ++stats_.drawCalls;
    stats_.triangles += triangles;
  }
  void uploadInstances(const std::vector<glm::mat4>& models);

  std::vector<Mesh> meshes_;
  struct CachedMesh {
    std::weak_ptr<const eng::render::MeshRecipe> recipe;
    int mesh = -1;
  };
  std::map<const eng::render::MeshRecipe*, CachedMesh> recipeMeshes_;
  unsigned progMesh_ = 0, progShadow_ = 0, progSky_ = 0, progBlob_ = 0;
  unsigned instanceVbo_ = 0, emptyVao_ = 0, blobVao_ = 0, blobVbo_ = 0;
  unsigned shadowFbo_ = 0, shadowTex_ = 0, dirtTex_ = 0;
  int shadowSize_ = 0;
  struct {
    int viewProj, palette, stripe, burnt, sunDir, sunColour, ambient, eye, fogColour, fog, shadowVP, shadow, shadowOn,
        dirt, groundColour;
  } um_{};
  struct {
    int viewProj;
  } us_{};
  struct {
    int invViewProj, top, horizon, ground, sunDir;
  } uk_{};
  struct {
    int viewProj;
  } ub_{};
  FrameStats stats_;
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
