#pragma once
// Drawing on OpenGL 3.3 core / OpenGL ES 3.0: lit boxes and wheels for the
// world, and a batch of flat or textured triangles in window pixels for the UI.
// It knows nothing of scenes; the world and UI views feed it.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "client/mesh_builder.h"
#include "client/sprites.h"
#include "engine/core/math.h"
#include "engine/render/quality.h"
#include "engine/render/render.h"

namespace client {

namespace shaders {
struct Variant;
}

class RenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using Quad = std::array<eng::Vec2, 4>;  // corners in order round the edge

// What one frame cost: every draw call the renderer made (shadow, sky, world,
// UI), the triangles they drew, and how many pixels the UI shaded.
struct FrameStats {
  int drawCalls = 0;
  long long triangles = 0;
  double uiPixels = 0.0;  // the area the UI's triangles cover, a pixel counted once per triangle over it
  long long occluderTriangles = 0;  // the UI's opaque triangles whose depth hid the world under them (not in `triangles`)
  long long worldSamples = -1;      // the world's pixels shaded (lit meshes, blobs, sky), when counted
};

// An unlit unit cube (-0.5..0.5) under `model` in a colour of its own.
struct TintedBox {
  glm::mat4 model{1.f};
  eng::Vec4 colour{1.f};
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
};

// One view of the world: where from, in what light, and what the sun's shadow
// box covers (a sphere of `shadowRadius` round `shadowCentre`).
struct WorldPass {
  glm::mat4 view{1.f};
  glm::mat4 projection{1.f};
  eng::Vec3 eye{0.f};
  Lighting light;
  eng::Vec3 shadowCentre{0.f};
  float shadowRadius = 50.f;
  bool sky = true;                            // the sky behind what the world leaves open
  const std::vector<eng::Vec4>* blobs = nullptr;  // x, z, radius on the ground where shadow maps are off
};

// What a graphics quality level sets (docs/art.md has the table).
struct QualityLevel {
  int shadowMapSize = 1024;  // 0: no shadow map, blob shadows under small things instead
  int shadowTaps = 1;        // depth comparisons a pixel reads: 0 or 1 (hardware-filtered, 2 x 2)
  int crowdSeatPixels = 16;  // texels across one spectator
  float particleShare = 1.f; // of the particles the effects ask for
  float maxPixelRatio = 2.f; // the world is drawn at no more pixels a window point than this
  float coarseBelow = 32.f;  // copies fewer pixels across than this draw with their round parts cut coarser
};
QualityLevel qualityLevel(eng::Quality q);  // Auto counts as Medium until it has measured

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
  // Puts a world drawn smaller than the window onto it (begin2D does too).
  void endFrame();

  // ---- world
  void begin3D(const glm::mat4& view, const glm::mat4& projection, const eng::Vec3& eye, const eng::Vec4& fog);
  // A unit cube (-0.5..0.5) under `model`. `checker` darkens alternate 4 m cells
  // by that share, which gives the floor a sense of speed; unlit ignores the light.
  void box(const glm::mat4& model, const eng::Vec4& colour, float checker = 0.f, bool unlit = false);
  // A wheel of radius 1 and width 1 on the x axis under `model`, with shaded spokes.
  void wheel(const glm::mat4& model, const eng::Vec4& colour);
  // Unlit boxes each in its own colour, in one draw and in the order given
  // (the health bars over the trucks); fogged as box() fogs.
  void boxes(const std::vector<TintedBox>& boxes);
  // Translucent things after the opaque ones: blended, tested against depth, not written to it.
  void setBlend3D(bool on);
  // The effects' soft sprites (client/sprites.h) in one blended draw, tested
  // against the world's depth and not written to it.
  void sprites(const std::vector<SpriteVertex>& vertices, const glm::mat4& viewProj);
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
  // Off: every change of texture starts a draw, in call order (tests compare the two).
  void setReorder2D(bool on) { reorder2D_ = on; }
  // Off: every lit batch works out the haze, however near, and the sky is
  // tested over the whole view, under the floor too (tests compare the two).
  void setFillCuts(bool on) { fillCuts_ = on; }

  // ---- the UI recorded before the world and drawn after it. Between begin and
  // end the 2D calls (and deferUI's pieces, the models inside the UI) are kept,
  // not drawn; playUI draws them in order. endUIRecording writes the depth of
  // the triangles the UI will paint fully opaque (untextured, every corner's
  // alpha 1) at the near plane with colour writes off, so the world's
  // fragments under them fail the depth test and are never shaded. Nothing is
  // hidden while the world is drawn smaller than the window.
  void beginUIRecording();
  void endUIRecording();
  bool recordingUI() const { return recording_; }
  void deferUI(std::function<void()> draw);
  void playUI();
  // Work for the calling thread while the sun's map is drawn: run by the next
  // drawWorld after its shadow pass, or by runAfterShadowPass if none came.
  void setAfterShadowPass(std::function<void()> f) { afterShadowPass_ = std::move(f); }
  void runAfterShadowPass();
  // The depth draw costs the calling thread about 0.1 ms, so by default it is
  // made only while the last look hid a fair share of the window (a dialog,
  // a menu's backdrop); otherwise the UI is looked at again every so often.
  // Off: the world is shaded under the UI too.
  enum class Occluders { Off, WhenTheyPay, Always };
  void setOccluders(Occluders o) { occluders_ = o; }
  Occluders occluders() const { return occluders_; }
  // Of the window, what the last gathering hid.
  double occludedShare() const { return occludedShare_; }
  // Counts the world's shaded pixels into stats().worldSamples with an occlusion
  // query (desktop GL only; it waits for the GPU at each world pass: for tests).
  void setCountWorldSamples(bool on) { countSamples_ = on && !gles_; }

  // ---- meshes: built once from a recipe, drawn in batches
  int createMesh(const std::vector<MeshVertex>& vertices);
  // Gives a mesh the shape its shadow is drawn with (positions and triangles' indices).
  void setCaster(int mesh, const std::vector<eng::Vec3>& positions, const std::vector<uint32_t>& indices);
  // The mesh of a recipe, built the first time it is asked for and freed once
  // no scene object holds the recipe any more.
  int meshFor(const std::shared_ptr<const eng::render::MeshRecipe>& recipe);
  size_t cachedMeshes() const { return recipeMeshes_.size(); }
  void clearDepth();
  void destroyMesh(int mesh);
  // The world's meshes from one view: the sun's shadow map first, then the lit
  // meshes by pattern, blob shadows where there is no shadow map, and the sky
  // last, at the far plane, where nothing else was drawn.
  void drawWorld(const std::vector<MeshBatch>& batches, const WorldPass& pass);
  // Whether this device renders sun shadows into a depth map (else blob shadows).
  bool shadowMapsAvailable() const { return level_.shadowMapSize > 0 && shadowsSupported_; }
  int shadowMapSize() const { return shadowMapsAvailable() ? shadowSize_ : 0; }

  // The graphics quality: shadow map size and taps, crowd detail, the world's
  // pixel ratio and the particles' share. Auto draws at Medium until the client
  // has measured and picked.
  void setQuality(eng::Quality q);
  eng::Quality quality() const { return quality_; }
  const QualityLevel& level() const { return level_; }
  // Window pixels per point (2 or 3 on phones): above the level's limit the
  // world is drawn smaller and stretched, the UI stays sharp.
  void setPixelRatio(float ratio) { pixelRatio_ = ratio; }
  float worldScale() const;
  // The size the last frame's world was drawn at, when smaller than the window (else 0 x 0).
  glm::ivec2 worldTargetSize() const { return worldSmaller_ ? glm::ivec2(worldW_, worldH_) : glm::ivec2(0); }
  // Restricts drawing to a window rectangle in pixels from the top-left (a 3D view inside the UI); empty: all.
  void setViewportRect(float x, float y, float w, float h);
  void resetViewport();

  const FrameStats& stats() const { return stats_; }

  // Makes ready, one piece a call, what the arena's world draws with at the
  // current quality (its programs and the driver's code for them, the pattern
  // and sprite textures), so the first frame that shows the world does not wait
  // for them. Draws nothing that shows and counts nothing in stats(). Call
  // after a frame, before present(); true once everything is ready.
  bool warmWorld();
  // Programs built so far (each one's compile and link).
  int programsBuilt() const { return programsBuilt_; }

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  struct Vertex2D {
    float x, y, u, v, r, g, b, a;
  };
  struct Mesh {
    unsigned vao = 0, vbo = 0, ebo = 0;
    int count = 0;  // indices
    // Its triangles sorted by kind of surface (shaders::surfaceOf): where each
    // kind's run of indices starts, and how long it is.
    std::array<int, 4> first{}, length{};
    eng::Vec3 lo{0.f}, hi{0.f};  // the box round its vertices
    int coarse = -1;  // the same recipe with its round parts cut coarser (-1: nothing to save)
    bool solidTop = false;  // faces turned up at the top of its box cover all of that rectangle (a floor)
    // The simpler shape the shadow pass draws for it (client/shadow_caster.h); 0: the mesh itself.
    unsigned casterVao = 0, casterVbo = 0, casterEbo = 0;
    int casterCount = 0;  // indices
  };
  // What of one batch each pass draws: its copies in view, end to end in the
  // instance buffer, and whether any of those is inside the sun's shadow box.
  struct BatchRun {
    int lit = 0, litCount = 0;
    int coarse = 0, coarseCount = 0;  // the copies small on screen, drawn with the coarser mesh
    int shadow = 0, shadowCount = 0;
    bool shadowed = false;
    // Rows of the viewport, from its foot, in which every copy drawn lies
    // nearer than the haze begins (drawn without it); the rows above take it.
    int clearRows = 0;
  };
  struct CachedMesh {
    std::weak_ptr<const eng::render::MeshRecipe> recipe;
    int mesh = -1;
  };
  // A program of the lit pass and where its uniforms are; built when first drawn with.
  struct MeshProgram {
    unsigned id = 0;
    unsigned pass = 0;  // the world pass its per-pass uniforms were last set for
    int viewProj, shadowVP, palette, keep, sunDir, ambient, ground, eye, shadow, pattern, stripe,
        burntColour, sunColour, fogColour, fog;
  };

  void flush2D(size_t from, size_t to);
  void begin2DState();
  void drawMesh(unsigned vao, int count, const glm::mat4& model, const eng::Vec4& colour, float checker, bool unlit);
  void countDraw(long long triangles) {
    ++stats_.drawCalls;
    stats_.triangles += triangles;
  }
  const Mesh* meshOf(const MeshBatch& b) const;
  void uploadInstances(const std::vector<MeshBatch>& batches, const glm::mat4& viewProj, const glm::mat4* shadowVP,
                       const eng::Vec3& sunDirection, float pixelsPerUnit);
  void pointInstances(int start);
  void renderShadowMap(const std::vector<MeshBatch>& batches, const glm::mat4& lightViewProj);
  void drawLit(const std::vector<MeshBatch>& batches, const glm::mat4& viewProj, const glm::mat4& shadowVP,
               const WorldPass& pass, bool shadows);
  // One run of copies of one mesh's triangles of one kind of surface.
  void drawRun(const Mesh& m, int surface, int first, int count);
  void drawSky(const WorldPass& pass, int coveredRows = 0);
  void drawBlobShadows(const std::vector<eng::Vec4>& blobs, const glm::mat4& viewProj, const eng::Vec3& sunDirection);
  MeshProgram& meshProgram(int surface, int taps, bool fog);
  // Each batch's clearRows, from where its lit copies are and the haze begins.
  void findClearRows(const std::vector<MeshBatch>& batches, const glm::mat4& viewProj, const WorldPass& pass);
  // Rows of the viewport, from its foot, that a solid floor drawn this pass covers whole.
  int floorRows(const std::vector<MeshBatch>& batches, const glm::mat4& viewProj, const WorldPass& pass) const;
  bool drawsLit(const MeshBatch& b, const BatchRun& r, int surface) const;
  void setMaterial(const MeshProgram& p, const eng::render::Material& material);
  unsigned patternTexture(int surface);
  void ensureShadowMap();
  void ensureWorldTarget(int w, int h);
  void setViewport(int x, int y, int w, int h, bool scissor);
  void finishWorldTarget();
  unsigned build(std::string_view name, const shaders::Variant* variant = nullptr);

  bool gles_ = false;
  std::vector<Mesh> meshes_;
  std::map<const eng::render::MeshRecipe*, CachedMesh> recipeMeshes_;
  std::vector<MeshProgram> meshPrograms_;  // by shaders::meshVariant
  unsigned progShadow_ = 0, progSky_ = 0, progBlob_ = 0;
  unsigned instanceVbo_ = 0, emptyVao_ = 0, blobVao_ = 0, blobVbo_ = 0;
  std::vector<glm::mat4> instances_;  // the models each pass draws, batch by batch
  std::vector<glm::mat4> coarseModels_;
  std::vector<BatchRun> runs_;        // by batch
  std::vector<float> blobVertices_;
  unsigned pass_ = 0;
  // The sun's depth map, made when first needed at the level's size.
  unsigned shadowFbo_ = 0, shadowTex_ = 0;
  int shadowSize_ = 0;
  bool shadowsSupported_ = true;
  // Pattern textures by kind of surface (none, dirt, bands, crowd), made when first drawn.
  std::array<unsigned, 4> patternTex_{};
  int crowdSeatPixels_ = 0;
  eng::Quality quality_ = eng::Quality::Auto;
  QualityLevel level_;
  float pixelRatio_ = 1.f;
  // The world drawn smaller than the window (high pixel ratios), stretched onto it before the UI.
  unsigned worldFbo_ = 0, worldColour_ = 0, worldDepth_ = 0;
  int worldW_ = 0, worldH_ = 0;
  bool inWorldTarget_ = false;
  bool worldSmaller_ = false;  // this frame's world went through the smaller target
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
  unsigned prog3D_ = 0;
  // The tinted boxes: program, stream buffer and what begin3D set, made when first drawn.
  unsigned progTinted_ = 0, tintedVao_ = 0, tintedVbo_ = 0;
  std::vector<float> tintedVertices_;
  glm::mat4 viewProj3D_{1.f};
  eng::Vec3 eye3D_{0.f};
  eng::Vec4 fog3D_{1.f};
  struct {
    int viewProj, eye, fog;
  } ut_{};
  std::array<unsigned, 2> prog2D_{};  // flat, textured
  unsigned cubeVao_ = 0, cubeVbo_ = 0, wheelVao_ = 0, wheelVbo_ = 0, vao2D_ = 0, vbo2D_ = 0;
  int cubeCount_ = 0, wheelCount_ = 0;
  struct {
    int model, viewProj, normal, colour, light, checker, unlit, eye, fog;
  } u3_{};
  struct {
    int screen, tex;
  } u2_[2]{};
  int current2D_ = -1;
  // The UI's triangles in runs of one texture each, drawn in order at end2D. A
  // triangle joins the last run of its texture when nothing drawn after that
  // run overlaps it (so a label's text does not split the flat pads round it
  // into draws of their own), else starts a run at the end.
  struct Run2D {
    unsigned texture = 0;
    std::vector<Vertex2D> vertices;
    eng::Vec2 lo{0.f}, hi{0.f};  // the box round them
  };
  std::vector<Run2D> runs2D_;
  size_t runCount_ = 0;
  bool reorder2D_ = true;
  bool fillCuts_ = true;
  std::vector<Vertex2D> batch_;  // the runs end to end, as uploaded
  std::vector<Vertex2D>& runFor(unsigned texture, eng::Vec2 lo, eng::Vec2 hi);
  int width_ = 1, height_ = 1;
  int viewport_[4] = {0, 0, 1, 1};
  bool scissor_ = false;
  // The effects' sprites: program, stream buffer and falloff texture, made when first drawn.
  unsigned progSprite_ = 0, spriteVao_ = 0, spriteVbo_ = 0, spriteTex_ = 0;
  int uspViewProj_ = -1;
  int programsBuilt_ = 0;
  // The UI's opaque triangles gathered for this frame's world (window pixels).
  std::vector<Vertex2D> occluderVertices_;
  // The recorded UI: runs [first, last) drawn in one go, or a piece drawn by a call.
  struct Segment {
    size_t first = 0, last = 0;
    std::function<void()> draw;
  };
  std::vector<Segment> segments_;
  size_t segmentStart_ = 0;  // runs before it are closed: nothing joins them
  bool recording_ = false;
  std::function<void()> afterShadowPass_;
  void closeSegment();
  Occluders occluders_ = Occluders::WhenTheyPay;
  double occludedShare_ = 1.0;  // of the window, at the last gathering (1 before any: the first frame gathers)
  int sinceGathered_ = 0;       // frames
  bool countSamples_ = false;
  unsigned samplesQuery_ = 0;
  unsigned program2D(int k);
  int warmStep_ = 0;                  // the next piece warmWorld makes ready
  std::array<int, 4> warmMeshes_{-1, -1, -1, -1};  // one triangle of each kind of surface
};

}  // namespace client
