#include "client/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "client/gl.h"
#include "client/patterns.h"
#include "client/shaders.h"
#include "client/shadow_caster.h"

namespace client {

namespace {

unsigned compile(GLenum kind, const std::string& source) {
  unsigned s = gl::CreateShader(kind);
  const char* src = source.c_str();
  gl::ShaderSource(s, 1, &src, nullptr);
  gl::CompileShader(s);
  int ok = 0;
  gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
    gl::DeleteShader(s);
    throw RenderError(std::string("shader does not compile: ") + log);
  }
  return s;
}

unsigned program(bool gles, std::string_view name, const shaders::Variant* variant = nullptr) {
  const shaders::ProgramSource& source = shaders::program(name);
  const shaders::Variant& v = variant ? *variant : source.variants.front();
  auto dialect = gles ? shaders::Dialect::Gles300 : shaders::Dialect::Gl330;
  unsigned vs = compile(GL_VERTEX_SHADER, shaders::assemble(dialect, shaders::Stage::Vertex, v.defines, source.vertex));
  unsigned fs = compile(GL_FRAGMENT_SHADER, shaders::assemble(dialect, shaders::Stage::Fragment, v.defines, source.fragment));
  unsigned p = gl::CreateProgram();
  gl::AttachShader(p, vs);
  gl::AttachShader(p, fs);
  unsigned loc = 0;
  for (const std::string& a : source.attributes) gl::BindAttribLocation(p, loc++, a.c_str());
  gl::LinkProgram(p);
  gl::DeleteShader(vs);
  gl::DeleteShader(fs);
  int ok = 0;
  gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl::GetProgramInfoLog(p, sizeof log, nullptr, log);
    gl::DeleteProgram(p);
    throw RenderError("shader program " + source.name + " does not link: " + log);
  }
  return p;
}

struct Vertex3D {
  float px, py, pz, nx, ny, nz, shade;
};

std::vector<Vertex3D> cubeMesh() {
  std::vector<Vertex3D> v;
  auto face = [&](glm::vec3 n, glm::vec3 a, glm::vec3 b) {
    // a, b: the face's two in-plane axes; corners at n/2 +- a/2 +- b/2.
    glm::vec3 c = n * 0.5f;
    glm::vec3 p[4] = {c - a * 0.5f - b * 0.5f, c + a * 0.5f - b * 0.5f, c + a * 0.5f + b * 0.5f, c - a * 0.5f + b * 0.5f};
    int idx[6] = {0, 1, 2, 0, 2, 3};
    for (int i : idx) v.push_back({p[i].x, p[i].y, p[i].z, n.x, n.y, n.z, 1.f});
  };
  face({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  face({-1, 0, 0}, {0, 0, 1}, {0, 1, 0});
  face({0, 1, 0}, {0, 0, 1}, {1, 0, 0});
  face({0, -1, 0}, {1, 0, 0}, {0, 0, 1});
  face({0, 0, 1}, {1, 0, 0}, {0, 1, 0});
  face({0, 0, -1}, {0, 1, 0}, {1, 0, 0});
  return v;
}

std::vector<Vertex3D> wheelMesh() {
  std::vector<Vertex3D> v;
  const int n = 16;
  const float h = 0.5f;
  for (int i = 0; i < n; ++i) {
    float a0 = 2.f * 3.14159265f * i / n, a1 = 2.f * 3.14159265f * (i + 1) / n;
    float y0 = std::cos(a0), z0 = std::sin(a0), y1 = std::cos(a1), z1 = std::sin(a1);
    float shade = (i % 2) ? 0.65f : 1.f;  // alternate sectors so a turning wheel shows it
    float ym = std::cos((a0 + a1) * 0.5f), zm = std::sin((a0 + a1) * 0.5f);
    // tread
    Vertex3D t[6] = {{-h, y0, z0, 0, ym, zm, 1.f}, {h, y0, z0, 0, ym, zm, 1.f}, {h, y1, z1, 0, ym, zm, 1.f},
                     {-h, y0, z0, 0, ym, zm, 1.f}, {h, y1, z1, 0, ym, zm, 1.f}, {-h, y1, z1, 0, ym, zm, 1.f}};
    for (auto& x : t) v.push_back(x);
    // the two sides
    for (float s : {-1.f, 1.f}) {
      v.push_back({s * h, 0, 0, s, 0, 0, shade});
      v.push_back({s * h, y0, z0, s, 0, 0, shade});
      v.push_back({s * h, y1, z1, s, 0, 0, shade});
    }
  }
  return v;
}

void upload3D(unsigned& vao, unsigned& vbo, const std::vector<Vertex3D>& mesh) {
  gl::GenVertexArrays(1, &vao);
  gl::GenBuffers(1, &vbo);
  gl::BindVertexArray(vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.size() * sizeof(Vertex3D)), mesh.data(), GL_STATIC_DRAW);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex3D), reinterpret_cast<void*>(0));
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex3D), reinterpret_cast<void*>(3 * sizeof(float)));
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex3D), reinterpret_cast<void*>(6 * sizeof(float)));
  gl::BindVertexArray(0);
}

// The instances' model matrices, one column per attribute (4..7) of the bound
// vertex array, from the shared instance buffer; each draw points them at its batch's run.
void instanceColumns(unsigned instanceVbo) {
  gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  for (int c = 0; c < 4; ++c) {
    gl::EnableVertexAttribArray(4 + c);
    gl::VertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4), reinterpret_cast<void*>(c * sizeof(glm::vec4)));
    gl::VertexAttribDivisor(4 + c, 1);
  }
}

// The order the lit pass takes the surfaces in (plain, bands, crowd, dirt):
// the small near things first, so the floor under them and the stands behind
// them lose those pixels to the depth test before they are shaded.
constexpr int kSurfaceOrder[shaders::kSurfaceKinds] = {0, 2, 3, 1};

// An orthographic box from the sun round `centre`, `radius` across.
glm::mat4 sunViewProj(const eng::Vec3& sunDir, const eng::Vec3& centre, float radius) {
  eng::Vec3 d = glm::normalize(sunDir);
  eng::Vec3 up = std::abs(d.y) > 0.95f ? eng::kForward : eng::kUp;
  glm::mat4 view = glm::lookAt(centre - d * (radius * 3.f), centre, up);
  return glm::ortho(-radius, radius, -radius, radius, radius * 0.5f, radius * 6.f) * view;
}

// The floor is the same on every start: made once a process (read from the
// cache folder when an earlier run left it there).
const PatternImage& floorDirt() {
  static const PatternImage image = cachedDirtPattern(patternCacheFolder());
  return image;
}

// The crowd at the two details the levels use, made once a process too.
const PatternImage& crowd(int seatPixels) {
  static std::map<int, PatternImage> made;
  auto it = made.find(seatPixels);
  if (it == made.end()) it = made.emplace(seatPixels, crowdPattern(seatPixels)).first;
  return it->second;
}

// A texture with its mip levels made here (patterns.h says why), down to 1 x 1.
unsigned uploadMipmapped(const PatternImage& img, GLenum minFilter, GLenum wrap) {
  static const GLenum kFormats[5] = {0, GL_RED, GL_RG, GL_RGB, GL_RGBA};
  static const GLenum kInternal[5] = {0, GL_R8, GL_RG8, GL_RGB8, GL_RGBA8};
  unsigned t = 0;
  gl::GenTextures(1, &t);
  gl::BindTexture(GL_TEXTURE_2D, t);
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  PatternImage smaller;
  const PatternImage* level = &img;
  for (int l = 0;; ++l) {
    gl::TexImage2D(GL_TEXTURE_2D, l, static_cast<GLint>(kInternal[img.channels]), level->width, level->height, 0,
                   kFormats[img.channels], GL_UNSIGNED_BYTE, level->pixels.data());
    if (level->width == 1 && level->height == 1) break;
    smaller = halved(*level);
    level = &smaller;
  }
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap));
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap));
  return t;
}

// Bilinear within the nearest level: the patterns are noisy enough that the
// steps between levels do not show, and a pixel reads half the texels.
unsigned uploadPattern(const PatternImage& img) { return uploadMipmapped(img, GL_LINEAR_MIPMAP_NEAREST, GL_REPEAT); }

// Draws that land nowhere: every corner comes out behind the eye, so the
// clipper drops each triangle while the driver still readies its code.
glm::mat4 clipEverything() {
  glm::mat4 m(0.f);
  m[3][3] = -1.f;
  return m;
}

}  // namespace

QualityLevel qualityLevel(eng::Quality q) {
  switch (q) {
    case eng::Quality::Low: return QualityLevel{0, 0, 8, 0.35f, 1.f, 80.f};
    case eng::Quality::High: return QualityLevel{1024, 1, 16, 1.f, 2.f, 40.f};
    case eng::Quality::Auto:
    case eng::Quality::Medium: break;
  }
  return QualityLevel{512, 1, 16, 0.7f, 1.5f, 40.f};
}
Renderer::Renderer(bool gles) : gles_(gles), level_(qualityLevel(eng::Quality::Auto)) {
  auto cube = cubeMesh();
  cubeCount_ = static_cast<int>(cube.size());
  upload3D(cubeVao_, cubeVbo_, cube);
  auto wheel = wheelMesh();
  wheelCount_ = static_cast<int>(wheel.size());
  upload3D(wheelVao_, wheelVbo_, wheel);

  meshPrograms_.resize(shaders::program("mesh").variants.size());
  gl::GenBuffers(1, &instanceVbo_);
  gl::GenVertexArrays(1, &emptyVao_);
  gl::GenVertexArrays(1, &blobVao_);
  gl::GenBuffers(1, &blobVbo_);
  gl::BindVertexArray(blobVao_);
  gl::BindBuffer(GL_ARRAY_BUFFER, blobVbo_);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(0));
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
  gl::BindVertexArray(0);

  // MA_SHADOWS=blob (or a device without depth textures) draws blob shadows instead of the sun's map.
  const char* mode = std::getenv("MA_SHADOWS");
  shadowsSupported_ = !(mode && std::string(mode) == "blob");
  // MA_OCCLUDERS=off shades the world under the UI's opaque parts too, =always
  // hides it on every frame (to measure what hiding it saves and costs).
  if (const char* occ = std::getenv("MA_OCCLUDERS")) {
    if (std::string(occ) == "off") occluders_ = Occluders::Off;
    if (std::string(occ) == "always") occluders_ = Occluders::Always;
  }

  gl::GenVertexArrays(1, &vao2D_);
  gl::GenBuffers(1, &vbo2D_);
  gl::BindVertexArray(vao2D_);
  gl::BindBuffer(GL_ARRAY_BUFFER, vbo2D_);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(0));
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(2 * sizeof(float)));
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(4 * sizeof(float)));
  gl::BindVertexArray(0);
}

Renderer::~Renderer() {
  if (!gl::loaded()) return;
  unsigned vaos[5] = {cubeVao_, wheelVao_, vao2D_, emptyVao_, blobVao_};
  unsigned vbos[5] = {cubeVbo_, wheelVbo_, vbo2D_, instanceVbo_, blobVbo_};
  gl::DeleteVertexArrays(5, vaos);
  gl::DeleteBuffers(5, vbos);
  for (int i = 0; i < int(meshes_.size()); ++i) destroyMesh(i);
  recipeMeshes_.clear();
  unsigned texs[5] = {patternTex_[1], patternTex_[2], patternTex_[3], shadowTex_, worldColour_};
  gl::DeleteTextures(5, texs);
  if (worldDepth_) gl::DeleteRenderbuffers(1, &worldDepth_);
  if (shadowFbo_) gl::DeleteFramebuffers(1, &shadowFbo_);
  if (worldFbo_) gl::DeleteFramebuffers(1, &worldFbo_);
  for (const MeshProgram& p : meshPrograms_) gl::DeleteProgram(p.id);
  if (progTinted_) {
    gl::DeleteProgram(progTinted_);
    gl::DeleteVertexArrays(1, &tintedVao_);
    gl::DeleteBuffers(1, &tintedVbo_);
  }
  if (progSprite_) {
    gl::DeleteProgram(progSprite_);
    gl::DeleteVertexArrays(1, &spriteVao_);
    gl::DeleteBuffers(1, &spriteVbo_);
    gl::DeleteTextures(1, &spriteTex_);
  }
  for (unsigned p : {prog3D_, prog2D_[0], prog2D_[1], progShadow_, progSky_, progBlob_}) gl::DeleteProgram(p);
  if (samplesQuery_) gl::DeleteQueries(1, &samplesQuery_);
}

unsigned Renderer::build(std::string_view name, const shaders::Variant* variant) {
  unsigned p = program(gles_, name, variant);
  ++programsBuilt_;
  return p;
}

bool Renderer::warmWorld() {
  // The pieces in the order the arena first needs them: its lit surfaces (and
  // the shadow pass, or the blobs), the sky, the flat boxes, the sprites.
  enum Piece { Plain, Bands, Crowd, Dirt, Sky, Blobs, Flat, Sprites, Done };
  if (warmStep_ >= Done) return true;
  const FrameStats kept = stats_;
  const int piece = warmStep_++;
  const glm::mat4 mirror = glm::scale(glm::mat4(1.f), eng::Vec3(1.f, 1.f, -1.f));  // as the game's views
  const glm::mat4 nowhere = clipEverything();
  if (piece <= Dirt) {
    // A triangle of no area (its corners in one point) is drawn but shades no
    // pixel: one copy in the sun's shadow box, one beyond it, as the arena has both.
    static const int kPattern[4] = {0, 2, 3, 1};  // None, Hazard, Crowd, Dirt
    static const eng::render::Material kMaterial{};
    int& mesh = warmMeshes_[size_t(piece)];
    if (mesh < 0) {
      const MeshVertex v{0, 0, 0, 0, 1, 0, 0, float(kPattern[piece])};
      mesh = createMesh({v, v, v});
    }
    WorldPass pass;
    pass.view = mirror;
    pass.projection = glm::perspective(1.f, 1.f, 0.3f, 1000.f);
    pass.shadowCentre = eng::Vec3(0.f, 0.f, 10.f);
    pass.shadowRadius = 6.f;
    pass.sky = false;
    auto at = [](float z) { return glm::translate(glm::mat4(1.f), eng::Vec3(0.f, 0.f, z)); };
    // Once with the haze everywhere, once with none.
    for (float fogStart : {0.f, 1e4f}) {
      pass.light.fogStart = fogStart;
      pass.light.fogEnd = fogStart + 1.f;
      drawWorld({MeshBatch{mesh, &kMaterial, {at(10.f)}, true}, MeshBatch{mesh, &kMaterial, {at(500.f)}, true}}, pass);
    }
  } else if (piece == Sky) {
    // Its triangle covers the screen whatever the matrices: an empty scissor box keeps every pixel.
    WorldPass pass;
    pass.view = mirror;
    pass.projection = glm::perspective(1.f, 1.f, 0.3f, 1000.f);
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(0, 0, 0, 0);
    drawSky(pass);
    setViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3], scissor_);
  } else if (piece == Blobs) {
    // Also where shadow maps are on: auto quality may step down to low in the arena.
    drawBlobShadows({eng::Vec4(0.f, 0.f, 0.f, 1.f)}, nowhere, Lighting{}.sunDirection);
  } else if (piece == Flat) {
    begin3D(mirror, nowhere, eng::Vec3(0.f), eng::Vec4(1.f));
    box(glm::mat4(1.f), eng::Vec4(1.f));
    setBlend3D(true);
    box(glm::mat4(1.f), eng::Vec4(1.f, 1.f, 1.f, 0.5f), 0.f, true);
    boxes({TintedBox{glm::mat4(1.f), eng::Vec4(1.f, 1.f, 1.f, 0.5f)}});
    end3D();
  } else if (piece == Sprites) {
    const SpriteVertex v{0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0};
    sprites({v, v, v}, nowhere);
    gl::Disable(GL_DEPTH_TEST);
  }
  stats_ = kept;
  return warmStep_ >= Done;
}

void Renderer::setQuality(eng::Quality q) {
  quality_ = q;
  level_ = qualityLevel(q);
  warmStep_ = 0;  // another level draws with other programs
  if (patternTex_[3] && crowdSeatPixels_ != level_.crowdSeatPixels) {
    gl::DeleteTextures(1, &patternTex_[3]);
    patternTex_[3] = 0;
  }
}

float Renderer::worldScale() const {
  return pixelRatio_ > level_.maxPixelRatio ? level_.maxPixelRatio / pixelRatio_ : 1.f;
}

int Renderer::createMesh(const std::vector<MeshVertex>& vertices) {
  // Triangles grouped by kind of surface, each run drawn by its own program;
  // corners shared within a run (the two triangles of a flat quad) are shaded once.
  Mesh m;
  std::vector<MeshVertex> unique;
  std::vector<uint32_t> indices;
  indices.reserve(vertices.size());
  std::unordered_map<std::string_view, uint32_t> seen;
  std::vector<MeshVertex> keyed = vertices;  // stable storage for the keys' bytes
  auto key = [&](size_t i) { return std::string_view(reinterpret_cast<const char*>(&keyed[i]), sizeof(MeshVertex)); };
  for (int p = 0; p < shaders::kSurfaceKinds; ++p) {
    m.first[size_t(p)] = static_cast<int>(indices.size());
    seen.clear();
    for (size_t t = 0; t + 2 < vertices.size(); t += 3) {
      if (shaders::surfaceOf(static_cast<int>(vertices[t].pattern + 0.5f)) != p) continue;
      for (size_t i = t; i < t + 3; ++i) {
        auto [it, fresh] = seen.emplace(key(i), static_cast<uint32_t>(unique.size()));
        if (fresh) unique.push_back(vertices[i]);
        indices.push_back(it->second);
      }
    }
    m.length[size_t(p)] = static_cast<int>(indices.size()) - m.first[size_t(p)];
  }
  m.count = static_cast<int>(indices.size());
  if (!unique.empty()) m.lo = m.hi = eng::Vec3(unique[0].px, unique[0].py, unique[0].pz);
  for (const MeshVertex& v : unique) {
    m.lo = glm::min(m.lo, eng::Vec3(v.px, v.py, v.pz));
    m.hi = glm::max(m.hi, eng::Vec3(v.px, v.py, v.pz));
  }
  double top = 0.0;  // the area of the faces turned up at the box's top
  for (size_t t = 0; t + 2 < vertices.size(); t += 3) {
    const MeshVertex *a = &vertices[t], *b = a + 1, *c = a + 2;
    if (a->py != m.hi.y || b->py != m.hi.y || c->py != m.hi.y) continue;
    const double cross = double(b->px - a->px) * double(c->pz - a->pz) - double(b->pz - a->pz) * double(c->px - a->px);
    if (a->ny > 0.99f) top += std::abs(cross) * 0.5;
  }
  const double box = double(m.hi.x - m.lo.x) * double(m.hi.z - m.lo.z);
  m.solidTop = box > 0.0 && top >= box * (1.0 - 1e-4);
  gl::GenVertexArrays(1, &m.vao);
  gl::GenBuffers(1, &m.vbo);
  gl::GenBuffers(1, &m.ebo);
  gl::BindVertexArray(m.vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, m.vbo);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(unique.size() * sizeof(MeshVertex)), unique.data(),
                 GL_STATIC_DRAW);
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
  const int stride = sizeof(MeshVertex);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  gl::EnableVertexAttribArray(3);
  gl::VertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(7 * sizeof(float)));
  instanceColumns(instanceVbo_);
  gl::BindVertexArray(0);
  for (size_t i = 0; i < meshes_.size(); ++i)
    if (meshes_[i].vao == 0) {
      meshes_[i] = m;
      return static_cast<int>(i);
    }
  meshes_.push_back(m);
  return static_cast<int>(meshes_.size() - 1);
}

int Renderer::meshFor(const std::shared_ptr<const eng::render::MeshRecipe>& recipe) {
  if (!recipe) return -1;
  auto it = recipeMeshes_.find(recipe.get());
  if (it != recipeMeshes_.end()) {
    if (!it->second.recipe.expired()) return it->second.mesh;
    destroyMesh(it->second.mesh);  // a new recipe at the address of a freed one
    recipeMeshes_.erase(it);
  }
  auto vertices = buildMesh(*recipe);
  if (vertices.empty()) return -1;
  int mesh = createMesh(vertices);
  auto coarse = buildMesh(*recipe, Detail::Far);
  if (coarse.size() < vertices.size()) {
    int c = createMesh(coarse);
    meshes_[size_t(mesh)].coarse = c;
  }
  const CasterMesh caster = buildCasterMesh(*recipe);
  setCaster(mesh, caster.positions, caster.indices);
  recipeMeshes_[recipe.get()] = CachedMesh{recipe, mesh};
  return mesh;
}

void Renderer::setCaster(int mesh, const std::vector<eng::Vec3>& positions, const std::vector<uint32_t>& indices) {
  if (mesh < 0 || mesh >= int(meshes_.size()) || !meshes_[size_t(mesh)].vao || indices.empty()) return;
  Mesh& m = meshes_[size_t(mesh)];
  if (!m.casterVao) {
    gl::GenVertexArrays(1, &m.casterVao);
    gl::GenBuffers(1, &m.casterVbo);
    gl::GenBuffers(1, &m.casterEbo);
  }
  gl::BindVertexArray(m.casterVao);
  gl::BindBuffer(GL_ARRAY_BUFFER, m.casterVbo);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions.size() * sizeof(eng::Vec3)), positions.data(),
                 GL_STATIC_DRAW);
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.casterEbo);
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(eng::Vec3), reinterpret_cast<void*>(0));
  instanceColumns(instanceVbo_);
  gl::BindVertexArray(0);
  m.casterCount = static_cast<int>(indices.size());
}

void Renderer::clearDepth() {
  gl::DepthMask(GL_TRUE);
  gl::Clear(GL_DEPTH_BUFFER_BIT);
}

void Renderer::destroyMesh(int mesh) {
  if (mesh < 0 || mesh >= int(meshes_.size()) || meshes_[mesh].vao == 0) return;
  gl::DeleteVertexArrays(1, &meshes_[mesh].vao);
  unsigned bufs[2] = {meshes_[mesh].vbo, meshes_[mesh].ebo};
  gl::DeleteBuffers(2, bufs);
  if (meshes_[mesh].casterVao) {
    gl::DeleteVertexArrays(1, &meshes_[mesh].casterVao);
    unsigned cbufs[2] = {meshes_[mesh].casterVbo, meshes_[mesh].casterEbo};
    gl::DeleteBuffers(2, cbufs);
  }
  const int coarse = meshes_[mesh].coarse;
  meshes_[mesh] = Mesh{};
  destroyMesh(coarse);
}

const Renderer::Mesh* Renderer::meshOf(const MeshBatch& b) const {
  if (b.models.empty() || b.mesh < 0 || b.mesh >= int(meshes_.size()) || !meshes_[size_t(b.mesh)].vao) return nullptr;
  return &meshes_[size_t(b.mesh)];
}

namespace {

// False only when all the clip-space points lie beyond one of the view's planes.
bool mayShow(const glm::vec4* c, int n) {
  for (int axis = 0; axis < 3; ++axis)
    for (float side : {-1.f, 1.f}) {
      bool allOut = true;
      for (int i = 0; i < n && allOut; ++i) allOut = side * c[i][axis] > c[i].w;
      if (allOut) return false;
    }
  return true;
}

// The most rows, 0 to `rows`, from the viewport's foot for which `holds` is
// true, when it holds for every band below one it holds for (0 always does).
template <class Holds>
int mostRows(int rows, Holds holds) {
  int lo = 0, hi = rows;
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    if (holds(mid)) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

eng::Vec3 corner(const eng::Vec3& lo, const eng::Vec3& hi, int i) {
  return {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
}

// Whether any of the box lo..hi under `clip` (a model-view-projection) can be inside the view.
bool mayShow(const glm::mat4& clip, const eng::Vec3& lo, const eng::Vec3& hi) {
  glm::vec4 c[8];
  for (int i = 0; i < 8; ++i) c[i] = clip * glm::vec4(corner(lo, hi, i), 1.f);
  return mayShow(c, 8);
}

// Whether the shadow of the box lo..hi under `model` can fall into the eye's
// view: the box swept along the sun down to `lowest`, the lowest point of
// anything in view (nothing lower can receive it).
bool shadowMayShow(const glm::mat4& viewProj, const glm::mat4& model, const eng::Vec3& lo, const eng::Vec3& hi,
                   const eng::Vec3& sun, float lowest) {
  if (sun.y > -0.1f) return true;  // a low sun's shadows reach too far to bound
  glm::vec4 c[16];
  for (int i = 0; i < 8; ++i) {
    eng::Vec3 w(model * glm::vec4(corner(lo, hi, i), 1.f));
    eng::Vec3 down = w + sun * (std::max(0.f, w.y - lowest) / -sun.y);
    c[i] = viewProj * glm::vec4(w, 1.f);
    c[i + 8] = viewProj * glm::vec4(down, 1.f);
  }
  return mayShow(c, 16);
}

// How much a model matrix stretches at most, along any of its axes.
float maxScale(const glm::mat4& model) {
  return std::max({glm::length(eng::Vec3(model[0])), glm::length(eng::Vec3(model[1])), glm::length(eng::Vec3(model[2]))});
}

// Whether something `across` pixels wide at a depth of 1, centred on `centre`
// under `clip`, shows fewer than `below` pixels across (a perspective view).
bool isSmall(const glm::mat4& clip, const eng::Vec3& centre, float across, float below) {
  float w = (clip * glm::vec4(centre, 1.f)).w;
  return w > 0.f && across < below * w;
}

}  // namespace

void Renderer::uploadInstances(const std::vector<MeshBatch>& batches, const glm::mat4& viewProj,
                               const glm::mat4* shadowVP, const eng::Vec3& sunDirection, float pixelsPerUnit) {
  // Copies out of the eye's view are not drawn lit, nor casters shadowed that
  // are out of the sun's box or whose shadow cannot reach the view: the driver
  // would transform every vertex of them only to clip them away. A batch none
  // of whose lit copies is in the box reads no shadow map.
  instances_.clear();
  runs_.assign(batches.size(), BatchRun{});
  float lowest = 0.f;
  bool anyInView = false;
  for (size_t i = 0; i < batches.size(); ++i) {
    const MeshBatch& b = batches[i];
    const Mesh* m = meshOf(b);
    if (!m) continue;
    BatchRun& r = runs_[i];
    r.lit = static_cast<int>(instances_.size());
    coarseModels_.clear();
    const float across = glm::length(m->hi - m->lo) * pixelsPerUnit;  // on screen at a depth of 1
    for (const glm::mat4& model : b.models) {
      if (!mayShow(viewProj * model, m->lo, m->hi)) continue;
      if (m->coarse >= 0 && isSmall(viewProj * model, (m->lo + m->hi) * 0.5f, across * maxScale(model), level_.coarseBelow))
        coarseModels_.push_back(model);
      else
        instances_.push_back(model);
      r.shadowed = r.shadowed || (shadowVP && mayShow(*shadowVP * model, m->lo, m->hi));
      for (int k = 0; k < 8; ++k) {
        float y = (model * glm::vec4(corner(m->lo, m->hi, k), 1.f)).y;
        lowest = anyInView ? std::min(lowest, y) : y;
        anyInView = true;
      }
    }
    r.litCount = static_cast<int>(instances_.size()) - r.lit;
    r.coarse = static_cast<int>(instances_.size());
    r.coarseCount = static_cast<int>(coarseModels_.size());
    instances_.insert(instances_.end(), coarseModels_.begin(), coarseModels_.end());
  }
  const eng::Vec3 sun = glm::normalize(sunDirection);
  for (size_t i = 0; i < batches.size() && shadowVP && anyInView; ++i) {
    const MeshBatch& b = batches[i];
    const Mesh* m = meshOf(b);
    if (!m || !b.castShadows) continue;
    BatchRun& r = runs_[i];
    r.shadow = static_cast<int>(instances_.size());
    for (const glm::mat4& model : b.models)
      if (mayShow(*shadowVP * model, m->lo, m->hi) && shadowMayShow(viewProj, model, m->lo, m->hi, sun, lowest))
        instances_.push_back(model);
    r.shadowCount = static_cast<int>(instances_.size()) - r.shadow;
  }
  gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(glm::mat4)), instances_.data(),
                 GL_STREAM_DRAW);
}

void Renderer::pointInstances(int first) {
  const size_t start = size_t(first) * sizeof(glm::mat4);
  gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  for (int c = 0; c < 4; ++c)
    gl::VertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                            reinterpret_cast<void*>(start + size_t(c) * sizeof(glm::vec4)));
}

void Renderer::ensureShadowMap() {
  const int size = level_.shadowMapSize;
  if (!shadowsSupported_ || size <= 0 || (shadowFbo_ && shadowSize_ == size)) return;
  if (shadowFbo_) {
    gl::DeleteFramebuffers(1, &shadowFbo_);
    gl::DeleteTextures(1, &shadowTex_);
    shadowFbo_ = shadowTex_ = 0;
  }
  shadowSize_ = size;
  gl::GenTextures(1, &shadowTex_);
  gl::BindTexture(GL_TEXTURE_2D, shadowTex_);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  // Linear filtering of a compared texture: each tap is a 2 x 2 filtered comparison.
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  gl::GenFramebuffers(1, &shadowFbo_);
  gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  GLenum none = GL_NONE;
  gl::DrawBuffers(1, &none);
  gl::ReadBuffer(GL_NONE);
  if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    gl::DeleteFramebuffers(1, &shadowFbo_);
    gl::DeleteTextures(1, &shadowTex_);
    shadowFbo_ = shadowTex_ = 0;
    shadowSize_ = 0;
    shadowsSupported_ = false;
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, inWorldTarget_ ? worldFbo_ : 0);
}

void Renderer::renderShadowMap(const std::vector<MeshBatch>& batches, const glm::mat4& lightViewProj) {
  if (!progShadow_) {
    progShadow_ = build("shadow");
    us_.viewProj = gl::GetUniformLocation(progShadow_, "uViewProj");
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  gl::Viewport(0, 0, shadowSize_, shadowSize_);
  gl::Disable(GL_SCISSOR_TEST);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
  gl::Clear(GL_DEPTH_BUFFER_BIT);
  // A rim of one texel stays at the far depth: past the map's edge the lookup
  // clamps onto it and finds light, so no pixel needs to test its bounds.
  gl::Enable(GL_SCISSOR_TEST);
  gl::Scissor(1, 1, shadowSize_ - 2, shadowSize_ - 2);
  gl::Enable(GL_POLYGON_OFFSET_FILL);
  gl::PolygonOffset(1.5f, 2.f);
  // The meshes are closed, so the faces turned to the sun are the nearest to it
  // on every ray: those turned away would only lose the depth test.
  gl::Enable(GL_CULL_FACE);
  gl::CullFace(GL_BACK);
  gl::FrontFace(glm::determinant(glm::mat3(lightViewProj)) < 0.f ? GL_CW : GL_CCW);
  gl::UseProgram(progShadow_);
  gl::UniformMatrix4fv(us_.viewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
  for (size_t i = 0; i < batches.size(); ++i) {
    const Mesh* m = meshOf(batches[i]);
    const BatchRun& r = runs_[i];
    if (!m || r.shadowCount == 0) continue;
    const bool simpler = m->casterVao != 0;
    const int count = simpler ? m->casterCount : m->count;
    gl::BindVertexArray(simpler ? m->casterVao : m->vao);
    pointInstances(r.shadow);
    gl::DrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr, r.shadowCount);
    countDraw(static_cast<long long>(count / 3) * r.shadowCount);
  }
  gl::Disable(GL_POLYGON_OFFSET_FILL);
  gl::Disable(GL_CULL_FACE);
  gl::BindVertexArray(0);
  gl::BindFramebuffer(GL_FRAMEBUFFER, inWorldTarget_ ? worldFbo_ : 0);
  setViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3], scissor_);
}

Renderer::MeshProgram& Renderer::meshProgram(int surface, int taps, bool fog) {
  size_t v = shaders::meshVariant(surface, taps, fog);
  MeshProgram& p = meshPrograms_[v];
  if (p.id) return p;
  p.id = build("mesh", &shaders::program("mesh").variants[v]);
  auto u = [&](const char* n) { return gl::GetUniformLocation(p.id, n); };
  p.viewProj = u("uViewProj");
  p.shadowVP = u("uShadowVP");
  p.palette = u("uPalette");
  p.keep = u("uKeep");
  p.sunDir = u("uSunDir");
  p.ambient = u("uAmbient");
  p.ground = u("uGround");
  p.eye = u("uEye");
  p.shadow = u("uShadow");
  p.pattern = u("uPattern");
  p.stripe = u("uStripe");
  p.burntColour = u("uBurntColour");
  p.sunColour = u("uSunColour");
  p.fogColour = u("uFogColour");
  p.fog = u("uFog");
  gl::UseProgram(p.id);
  gl::Uniform1i(p.shadow, 1);
  gl::Uniform1i(p.pattern, 2);
  return p;
}

unsigned Renderer::patternTexture(int surface) {
  if (surface <= 0 || surface >= shaders::kSurfaceKinds) return 0;
  unsigned& t = patternTex_[size_t(surface)];
  if (t) return t;
  switch (surface) {
    case 1: t = uploadPattern(floorDirt()); break;
    case 2: t = uploadPattern(bandPattern()); break;
    default:
      crowdSeatPixels_ = level_.crowdSeatPixels;
      t = uploadPattern(crowd(crowdSeatPixels_));
      break;
  }
  return t;
}

void Renderer::drawWorld(const std::vector<MeshBatch>& batches, const WorldPass& pass) {
  ensureShadowMap();
  const bool shadows = shadowMapsAvailable() && shadowFbo_;
  glm::mat4 shadowVP = sunViewProj(pass.light.sunDirection, pass.shadowCentre, pass.shadowRadius);
  glm::mat4 vp = pass.projection * pass.view;
  // Window pixels a unit spans at a depth of 1, up the view.
  const float pixelsPerUnit = pass.projection[1][1] * 0.5f * float(viewport_[3]);
  uploadInstances(batches, vp, shadows ? &shadowVP : nullptr, pass.light.sunDirection, pixelsPerUnit);
  findClearRows(batches, vp, pass);
  if (shadows) renderShadowMap(batches, shadowVP);
  // While the raster threads draw the map (the lit pass's first shadowed draw waits for it), the calling thread does what the caller left for here.
  runAfterShadowPass();
  if (countSamples_) {
    if (!samplesQuery_) gl::GenQueries(1, &samplesQuery_);
    gl::BeginQuery(GL_SAMPLES_PASSED, samplesQuery_);
  }
  drawLit(batches, vp, shadowVP, pass, shadows);
  if (!shadows && pass.blobs) drawBlobShadows(*pass.blobs, vp, pass.light.sunDirection);
  if (pass.sky) drawSky(pass, fillCuts_ ? floorRows(batches, vp, pass) : 0);
  if (countSamples_) {
    gl::EndQuery(GL_SAMPLES_PASSED);
    GLuint samples = 0;
    gl::GetQueryObjectuiv(samplesQuery_, GL_QUERY_RESULT, &samples);
    stats_.worldSamples = std::max(0LL, stats_.worldSamples) + samples;
  }
}

void Renderer::findClearRows(const std::vector<MeshBatch>& batches, const glm::mat4& viewProj, const WorldPass& pass) {
  // The haze is nothing nearer than fogStart (a pixel's colour is then its own
  // to the bit), so what lies wholly nearer is drawn without working it out.
  // A batch that reaches past it (the floor, under the far stands) is drawn in
  // two bands of rows: below, the rows that can only show it nearer than that.
  const int rows = viewport_[3];
  const float reach = pass.light.fogStart - 0.5f;  // a margin for rounding
  const glm::mat4 inv = glm::inverse(viewProj);
  const eng::Vec3 eye = pass.eye;
  // How far along the ray through (x, y) (clip space) the eye sees the plane at
  // height y0 under it; infinite where the ray does not fall to it.
  auto toPlane = [&](float x, float y, float y0) {
    glm::vec4 far = inv * glm::vec4(x, y, 1.f, 1.f);
    eng::Vec3 d = glm::normalize(eng::Vec3(far) / far.w - eye);
    if (!(eye.y > y0) || d.y > -1e-4f) return std::numeric_limits<float>::infinity();
    return (y0 - eye.y) / d.y;
  };
  for (size_t i = 0; i < batches.size(); ++i) {
    BatchRun& r = runs_[i];
    r.clearRows = fillCuts_ ? rows : 0;
    if (!fillCuts_) continue;
    const Mesh* m = meshOf(batches[i]);
    if (!m || r.litCount + r.coarseCount == 0) continue;
    float farthest = 0.f, lowest = std::numeric_limits<float>::infinity(), highest = -lowest;
    eng::Vec2 least(lowest), most(highest);  // the copies' extent across the ground
    float top = -1.f, bottom = 1.f;  // and their rows in clip space
    for (int k = r.lit; k < r.lit + r.litCount + r.coarseCount; ++k) {  // the coarse copies follow the others
      for (int c = 0; c < 8; ++c) {
        const glm::vec4 w = instances_[size_t(k)] * glm::vec4(corner(m->lo, m->hi, c), 1.f);
        farthest = std::max(farthest, glm::length(eng::Vec3(w) - eye));
        lowest = std::min(lowest, w.y);
        highest = std::max(highest, w.y);
        least = glm::min(least, eng::Vec2(w.x, w.z));
        most = glm::max(most, eng::Vec2(w.x, w.z));
        const glm::vec4 q = viewProj * w;
        if (q.w <= 1e-4f) {
          top = 1.f;
          bottom = -1.f;
        } else {
          top = std::max(top, q.y / q.w);
          bottom = std::min(bottom, q.y / q.w);
        }
      }
    }
    if (farthest <= reach) continue;
    r.clearRows = 0;
    // Only a flat batch (a floor) is worth a second draw: the bound below is
    // close for it alone, and it alone covers enough pixels to pay for the draw.
    const eng::Vec2 across = most - least;
    if (highest - lowest > 0.01f * std::max(across.x, across.y)) continue;
    // The copies' points all stand above `lowest`, so along a falling ray none
    // lies further than where it meets that height. The rows from the foot up
    // to n are clear when the four corners of that band see it near enough.
    auto clear = [&](int n) {
      const float y = -1.f + 2.f * float(n) / float(rows);
      for (float cx : {-1.f, 1.f})
        for (float cy : {-1.f, y})
          if (!(toPlane(cx, cy, lowest) <= reach)) return false;
      return true;
    };
    const int lo = mostRows(rows, clear);
    // No band where the copies show wholly on one side of the line.
    const float line = -1.f + 2.f * float(lo) / float(rows);
    r.clearRows = bottom >= line ? 0 : top <= line ? rows : lo;
  }
}

int Renderer::floorRows(const std::vector<MeshBatch>& batches, const glm::mat4& viewProj, const WorldPass& pass) const {
  // The sky is tested against the depth of every 4 x 4 block of the window;
  // where a floor covers whole rows it cannot show, so it is not drawn there.
  const int rows = viewport_[3], cols = viewport_[2];
  if (rows <= 0 || cols <= 0) return 0;
  const glm::mat4 inv = glm::inverse(viewProj);
  int best = 0;
  for (size_t i = 0; i < batches.size(); ++i) {
    const Mesh* m = meshOf(batches[i]);
    const BatchRun& r = runs_[i];
    if (!m || !m->solidTop || !batches[i].material) continue;
    for (int k = r.lit; k < r.lit + r.litCount; ++k) {  // drawn in full (a box has no coarser mesh)
      const glm::mat4& model = instances_[size_t(k)];
      // Only a top that stays level: its plane is one height, its rectangle a quad across the ground.
      if (std::abs(model[0].y) > 1e-5f || std::abs(model[2].y) > 1e-5f || model[1].y <= 0.f) continue;
      eng::Vec2 q[4];
      const float xs[4] = {m->lo.x, m->hi.x, m->hi.x, m->lo.x}, zs[4] = {m->lo.z, m->lo.z, m->hi.z, m->hi.z};
      float height = 0.f;
      for (int c = 0; c < 4; ++c) {
        const glm::vec4 w = model * glm::vec4(xs[c], m->hi.y, zs[c], 1.f);
        q[c] = eng::Vec2(w.x, w.z);
        height = w.y;
      }
      if (!(pass.eye.y > height)) continue;  // seen from below, its top is not drawn
      const float turn = (q[1].x - q[0].x) * (q[2].y - q[0].y) - (q[1].y - q[0].y) * (q[2].x - q[0].x);
      // Whether the pixel centre at (x, y) (clip space) sees the top, inside the depth range.
      auto sees = [&](float x, float y) {
        glm::vec4 n = inv * glm::vec4(x, y, -1.f, 1.f), f = inv * glm::vec4(x, y, 1.f, 1.f);
        const eng::Vec3 a = eng::Vec3(n) / n.w, b = eng::Vec3(f) / f.w;
        if (std::abs(b.y - a.y) < 1e-6f) return false;
        const float s = (height - a.y) / (b.y - a.y);
        if (!(s > 1e-3f && s < 1.f - 1e-3f)) return false;
        const eng::Vec3 p = a + (b - a) * s;
        for (int c = 0; c < 4; ++c) {
          const eng::Vec2 e = q[(c + 1) % 4] - q[c], d = eng::Vec2(p.x, p.z) - q[c];
          if ((e.x * d.y - e.y * d.x) * turn < 0.01f * std::abs(turn) * glm::length(e)) return false;  // a centimetre in
        }
        return true;
      };
      // The band of rows 0..n-1 lies under the top when its corner pixels do (both are convex).
      const float x = 1.f - 1.f / float(cols);
      auto covered = [&](int n) {
        const float y0 = -1.f + 1.f / float(rows), y1 = -1.f + float(2 * n - 1) / float(rows);
        return sees(-x, y0) && sees(x, y0) && sees(-x, y1) && sees(x, y1);
      };
      best = std::max(best, mostRows(rows, covered));
    }
  }
  return best;
}

bool Renderer::drawsLit(const MeshBatch& b, const BatchRun& r, int surface) const {
  const Mesh* m = meshOf(b);
  return m && b.material && r.litCount + r.coarseCount > 0 && m->length[size_t(surface)] > 0;
}

void Renderer::setMaterial(const MeshProgram& p, const eng::render::Material& material) {
  float pal[eng::render::kPaletteSize * 4];
  for (size_t k = 0; k < eng::render::kPaletteSize; ++k) {
    const auto& paint = material.palette[k];
    pal[k * 4] = paint.colour.x;
    pal[k * 4 + 1] = paint.colour.y;
    pal[k * 4 + 2] = paint.colour.z;
    pal[k * 4 + 3] = paint.glow;
  }
  const float burnt = material.burnt;
  const eng::Vec3 charred = eng::Vec3(0.06f, 0.05f, 0.045f) * burnt;
  gl::Uniform4fv(p.palette, eng::render::kPaletteSize, pal);
  gl::Uniform3f(p.stripe, material.stripe.x, material.stripe.y, material.stripe.z);
  gl::Uniform1f(p.keep, 1.f - burnt);
  gl::Uniform3f(p.burntColour, charred.x, charred.y, charred.z);
}

void Renderer::drawLit(const std::vector<MeshBatch>& batches, const glm::mat4& viewProj, const glm::mat4& shadowVP,
                       const WorldPass& pass, bool shadows) {
  const Lighting& light = pass.light;
  const int taps = shadows ? level_.shadowTaps : 0;
  ++pass_;
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
  // Meshes are closed and wound counter-clockwise outside (mesh_builder): the
  // faces turned away are left out. A view that mirrors (ours mirrors z) turns
  // the winding round.
  gl::Enable(GL_CULL_FACE);
  gl::CullFace(GL_BACK);
  gl::FrontFace(glm::determinant(glm::mat3(pass.view)) < 0.f ? GL_CW : GL_CCW);
  gl::ActiveTexture(GL_TEXTURE1);
  gl::BindTexture(GL_TEXTURE_2D, shadows ? shadowTex_ : 0);
  // Each kind of surface in up to four runs: the batches in the sun's shadow
  // box with the level's kernel, then those wholly outside it with none (the
  // map would find them lit anyway); each first without the haze, then with it
  // (a batch in two bands of rows is in both). The near things go first so what
  // they hide loses the depth test.
  const int rows = viewport_[3];
  for (int pattern : kSurfaceOrder)
    for (int run = 0; run < (taps > 0 ? 4 : 2); ++run) {
      const int kernel = run / 2 == 0 ? taps : 0;
      const bool hazed = run % 2 == 1;
      // Without a map the one run takes every batch.
      auto takes = [&](size_t i) {
        const BatchRun& r = runs_[i];
        return drawsLit(batches[i], r, pattern) && (taps == 0 || r.shadowed == (run / 2 == 0)) &&
               (hazed ? r.clearRows < rows : r.clearRows > 0);
      };
      bool any = false;
      for (size_t i = 0; i < batches.size() && !any; ++i) any = takes(i);
      if (!any) continue;
      MeshProgram& p = meshProgram(pattern, kernel, hazed);
      gl::UseProgram(p.id);
      if (p.pass != pass_) {
        p.pass = pass_;
        eng::Vec3 d = glm::normalize(light.sunDirection);
        gl::UniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        gl::UniformMatrix4fv(p.shadowVP, 1, GL_FALSE, glm::value_ptr(shadowVP));
        gl::Uniform3f(p.sunDir, d.x, d.y, d.z);
        gl::Uniform3f(p.sunColour, light.sunColour.x, light.sunColour.y, light.sunColour.z);
        gl::Uniform3f(p.ambient, light.ambient.x, light.ambient.y, light.ambient.z);
        gl::Uniform3f(p.ground, light.ground.x, light.ground.y, light.ground.z);
        gl::Uniform3f(p.eye, pass.eye.x, pass.eye.y, pass.eye.z);
        gl::Uniform3f(p.fogColour, light.skyHorizon.x, light.skyHorizon.y, light.skyHorizon.z);
        gl::Uniform2f(p.fog, light.fogStart, light.fogEnd);
      }
      gl::ActiveTexture(GL_TEXTURE2);
      gl::BindTexture(GL_TEXTURE_2D, patternTexture(pattern));
      gl::ActiveTexture(GL_TEXTURE0);
      const eng::render::Material* current = nullptr;
      for (size_t i = 0; i < batches.size(); ++i) {
        if (!takes(i)) continue;
        const MeshBatch& b = batches[i];
        const BatchRun& r = runs_[i];
        const Mesh* m = meshOf(b);
        if (b.material != current) {
          current = b.material;
          setMaterial(p, *b.material);
        }
        const bool band = r.clearRows > 0 && r.clearRows < rows;
        if (band) {
          gl::Enable(GL_SCISSOR_TEST);
          if (hazed) gl::Scissor(viewport_[0], viewport_[1] + r.clearRows, viewport_[2], rows - r.clearRows);
          else gl::Scissor(viewport_[0], viewport_[1], viewport_[2], r.clearRows);
        }
        drawRun(*m, pattern, r.lit, r.litCount);
        if (r.coarseCount > 0) drawRun(meshes_[size_t(m->coarse)], pattern, r.coarse, r.coarseCount);
        if (band) setViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3], scissor_);
      }
    }
  gl::BindVertexArray(0);
  gl::Disable(GL_CULL_FACE);
}

void Renderer::drawRun(const Mesh& m, int surface, int first, int count) {
  const int length = m.length[size_t(surface)];
  if (count <= 0 || length <= 0) return;
  gl::BindVertexArray(m.vao);
  pointInstances(first);
  gl::DrawElementsInstanced(GL_TRIANGLES, length, GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(size_t(m.first[size_t(surface)]) * sizeof(uint32_t)), count);
  countDraw(static_cast<long long>(length / 3) * count);
}

void Renderer::drawSky(const WorldPass& pass, int coveredRows) {
  if (coveredRows >= viewport_[3]) return;
  if (!progSky_) {
    progSky_ = build("sky");
    uk_ = {gl::GetUniformLocation(progSky_, "uInvViewProj"), gl::GetUniformLocation(progSky_, "uTop"),
           gl::GetUniformLocation(progSky_, "uHorizon"), gl::GetUniformLocation(progSky_, "uGround"),
           gl::GetUniformLocation(progSky_, "uSunDir")};
  }
  const Lighting& light = pass.light;
  // At the far plane, tested against what the world drew: only open pixels are shaded.
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::Disable(GL_BLEND);
  gl::DepthMask(GL_FALSE);
  gl::UseProgram(progSky_);
  glm::mat4 inv = glm::inverse(pass.projection * glm::mat4(glm::mat3(pass.view)));
  gl::UniformMatrix4fv(uk_.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
  gl::Uniform3f(uk_.top, light.skyTop.x, light.skyTop.y, light.skyTop.z);
  gl::Uniform3f(uk_.horizon, light.skyHorizon.x, light.skyHorizon.y, light.skyHorizon.z);
  gl::Uniform3f(uk_.ground, light.ground.x, light.ground.y, light.ground.z);
  // The view mirrors z, so the sky's rays are in the mirrored frame too.
  gl::Uniform3f(uk_.sunDir, light.sunDirection.x, light.sunDirection.y, light.sunDirection.z);
  gl::BindVertexArray(emptyVao_);
  if (coveredRows > 0) {
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(viewport_[0], viewport_[1] + coveredRows, viewport_[2], viewport_[3] - coveredRows);
  }
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  if (coveredRows > 0) setViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3], scissor_);
  countDraw(1);
  gl::BindVertexArray(0);
  gl::DepthMask(GL_TRUE);
}

void Renderer::drawBlobShadows(const std::vector<eng::Vec4>& blobs, const glm::mat4& viewProj,
                               const eng::Vec3& sunDirection) {
  if (blobs.empty()) return;
  if (!progBlob_) {
    progBlob_ = build("blob");
    ub_.viewProj = gl::GetUniformLocation(progBlob_, "uViewProj");
  }
  // Each blob leans the way the sun throws shadows, about as far as a truck's
  // middle stands high, so it shows beside the body and not only under it.
  eng::Vec3 sun = glm::normalize(sunDirection);
  eng::Vec2 lean = eng::Vec2(sun.x, sun.z) / std::max(0.3f, -sun.y);
  if (glm::length(lean) > 2.f) lean = glm::normalize(lean) * 2.f;
  blobVertices_.clear();
  for (const auto& b : blobs) {
    float r = b.w, x = b.x + lean.x * r * 0.3f, y = b.y + 0.03f, z = b.z + lean.y * r * 0.3f;
    float q[6][5] = {{x - r, y, z - r, -1, -1}, {x + r, y, z - r, 1, -1}, {x + r, y, z + r, 1, 1},
                     {x - r, y, z - r, -1, -1}, {x + r, y, z + r, 1, 1},  {x - r, y, z + r, -1, 1}};
    for (auto& p : q) blobVertices_.insert(blobVertices_.end(), p, p + 5);
  }
  gl::Enable(GL_BLEND);
  gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl::DepthMask(GL_FALSE);
  gl::UseProgram(progBlob_);
  gl::UniformMatrix4fv(ub_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  gl::BindVertexArray(blobVao_);
  gl::BindBuffer(GL_ARRAY_BUFFER, blobVbo_);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(blobVertices_.size() * sizeof(float)), blobVertices_.data(),
                 GL_STREAM_DRAW);
  gl::DrawArrays(GL_TRIANGLES, 0, static_cast<int>(blobVertices_.size() / 5));
  countDraw(static_cast<long long>(blobs.size()) * 2);
  gl::BindVertexArray(0);
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
}

void Renderer::setViewport(int x, int y, int w, int h, bool scissor) {
  viewport_[0] = x;
  viewport_[1] = y;
  viewport_[2] = w;
  viewport_[3] = h;
  scissor_ = scissor;
  gl::Viewport(x, y, w, h);
  if (scissor) {
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(x, y, w, h);
  } else {
    gl::Disable(GL_SCISSOR_TEST);
  }
}

void Renderer::setViewportRect(float x, float y, float w, float h) {
  finishWorldTarget();
  int ix = static_cast<int>(std::floor(x)), iw = std::max(1, static_cast<int>(std::ceil(w)));
  int ih = std::max(1, static_cast<int>(std::ceil(h)));
  int iy = height_ - static_cast<int>(std::floor(y)) - ih;
  setViewport(ix, iy, iw, ih, true);
}

void Renderer::resetViewport() {
  if (inWorldTarget_) setViewport(0, 0, worldW_, worldH_, false);
  else setViewport(0, 0, width_, height_, false);
}

void Renderer::ensureWorldTarget(int w, int h) {
  if (worldFbo_ && worldW_ == w && worldH_ == h) return;
  if (!worldFbo_) {
    gl::GenFramebuffers(1, &worldFbo_);
    gl::GenTextures(1, &worldColour_);
    gl::GenRenderbuffers(1, &worldDepth_);
  }
  worldW_ = w;
  worldH_ = h;
  gl::BindTexture(GL_TEXTURE_2D, worldColour_);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::BindRenderbuffer(GL_RENDERBUFFER, worldDepth_);
  gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  gl::BindFramebuffer(GL_FRAMEBUFFER, worldFbo_);
  gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, worldColour_, 0);
  gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, worldDepth_);
  GLenum colour = GL_COLOR_ATTACHMENT0;
  gl::DrawBuffers(1, &colour);
  if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    // No smaller world on this device: it is drawn at the window's own size.
    gl::DeleteFramebuffers(1, &worldFbo_);
    worldFbo_ = 0;
    worldW_ = worldH_ = 0;
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::finishWorldTarget() {
  if (!inWorldTarget_) return;
  inWorldTarget_ = false;
  gl::Disable(GL_SCISSOR_TEST);
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, worldFbo_);
  gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  gl::BlitFramebuffer(0, 0, worldW_, worldH_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  setViewport(0, 0, width_, height_, false);
}

void Renderer::beginFrame(int width, int height, const eng::Vec4& clear) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  stats_ = FrameStats{};
  for (auto it = recipeMeshes_.begin(); it != recipeMeshes_.end();) {
    if (it->second.recipe.expired()) {
      destroyMesh(it->second.mesh);
      it = recipeMeshes_.erase(it);
    } else {
      ++it;
    }
  }
  float scale = worldScale();
  inWorldTarget_ = false;
  if (scale < 1.f) {
    ensureWorldTarget(std::max(1, int(std::lround(float(width_) * scale))),
                      std::max(1, int(std::lround(float(height_) * scale))));
    inWorldTarget_ = worldFbo_ != 0;
  }
  worldSmaller_ = inWorldTarget_;
  // A frame that threw part way leaves nothing behind: no half-made recording, no work
  // holding the last frame's references.
  recording_ = false;
  segments_.clear();
  runCount_ = segmentStart_ = 0;
  afterShadowPass_ = nullptr;
  gl::BindFramebuffer(GL_FRAMEBUFFER, inWorldTarget_ ? worldFbo_ : 0);
  resetViewport();
  gl::DepthMask(GL_TRUE);
  gl::ClearColor(clear.x, clear.y, clear.z, 1.f);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::endFrame() { finishWorldTarget(); }

void Renderer::begin3D(const glm::mat4& view, const glm::mat4& projection, const eng::Vec3& eye, const eng::Vec4& fog) {
  if (!prog3D_) {
    prog3D_ = build("flat");
    auto u = [&](const char* n) { return gl::GetUniformLocation(prog3D_, n); };
    u3_ = {u("uModel"), u("uViewProj"), u("uNormal"), u("uColour"), u("uLight"),
           u("uChecker"), u("uUnlit"), u("uEye"), u("uFog")};
  }
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  // The view mirrors z (our world is left-handed), so winding is not a guide: no culling.
  gl::Disable(GL_CULL_FACE);
  gl::Disable(GL_BLEND);
  gl::UseProgram(prog3D_);
  glm::mat4 vp = projection * view;
  viewProj3D_ = vp;
  eye3D_ = eye;
  fog3D_ = fog;
  gl::UniformMatrix4fv(u3_.viewProj, 1, GL_FALSE, glm::value_ptr(vp));
  glm::vec3 light = glm::normalize(glm::vec3(-0.35f, -1.f, 0.55f));
  gl::Uniform3f(u3_.light, light.x, light.y, light.z);
  gl::Uniform3f(u3_.eye, eye.x, eye.y, eye.z);
  gl::Uniform4f(u3_.fog, fog.x, fog.y, fog.z, 1.f);
}

void Renderer::drawMesh(unsigned vao, int count, const glm::mat4& model, const eng::Vec4& colour, float checker,
                        bool unlit) {
  glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
  gl::UniformMatrix4fv(u3_.model, 1, GL_FALSE, glm::value_ptr(model));
  gl::UniformMatrix3fv(u3_.normal, 1, GL_FALSE, glm::value_ptr(normal));
  gl::Uniform4f(u3_.colour, colour.x, colour.y, colour.z, colour.w);
  gl::Uniform1f(u3_.checker, checker);
  gl::Uniform1f(u3_.unlit, unlit ? 1.f : 0.f);
  gl::BindVertexArray(vao);
  gl::DrawArrays(GL_TRIANGLES, 0, count);
  countDraw(count / 3);
}

void Renderer::box(const glm::mat4& model, const eng::Vec4& colour, float checker, bool unlit) {
  drawMesh(cubeVao_, cubeCount_, model, colour, checker, unlit);
}

void Renderer::wheel(const glm::mat4& model, const eng::Vec4& colour) {
  drawMesh(wheelVao_, wheelCount_, model, colour, 0.f, false);
}

void Renderer::boxes(const std::vector<TintedBox>& list) {
  if (list.empty()) return;
  static const std::vector<Vertex3D> cube = cubeMesh();
  if (!progTinted_) {
    progTinted_ = build("flat", &shaders::program("flat").variants[1]);
    auto u = [&](const char* n) { return gl::GetUniformLocation(progTinted_, n); };
    ut_ = {u("uViewProj"), u("uEye"), u("uFog")};
    gl::UseProgram(progTinted_);
    const glm::mat4 identity(1.f);
    gl::UniformMatrix4fv(u("uModel"), 1, GL_FALSE, glm::value_ptr(identity));
    gl::Uniform1f(u("uChecker"), 0.f);
    gl::GenVertexArrays(1, &tintedVao_);
    gl::GenBuffers(1, &tintedVbo_);
    gl::BindVertexArray(tintedVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, tintedVbo_);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), reinterpret_cast<void*>(0));
    gl::EnableVertexAttribArray(3);
    gl::VertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    gl::BindVertexArray(0);
  }
  // Placed here, so one stream holds them all.
  tintedVertices_.clear();
  for (const TintedBox& b : list)
    for (const Vertex3D& v : cube) {
      glm::vec4 p = b.model * glm::vec4(v.px, v.py, v.pz, 1.f);
      tintedVertices_.insert(tintedVertices_.end(), {p.x, p.y, p.z, b.colour.x, b.colour.y, b.colour.z, b.colour.w});
    }
  gl::UseProgram(progTinted_);
  gl::UniformMatrix4fv(ut_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj3D_));
  gl::Uniform3f(ut_.eye, eye3D_.x, eye3D_.y, eye3D_.z);
  gl::Uniform4f(ut_.fog, fog3D_.x, fog3D_.y, fog3D_.z, 1.f);
  gl::BindVertexArray(tintedVao_);
  gl::BindBuffer(GL_ARRAY_BUFFER, tintedVbo_);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(tintedVertices_.size() * sizeof(float)),
                 tintedVertices_.data(), GL_STREAM_DRAW);
  gl::DrawArrays(GL_TRIANGLES, 0, static_cast<int>(tintedVertices_.size() / 7));
  countDraw(static_cast<long long>(list.size() * cube.size() / 3));
  // box() and wheel() go on with the flat program.
  gl::UseProgram(prog3D_);
}

void Renderer::setBlend3D(bool on) {
  if (on) {
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::DepthMask(GL_FALSE);
  } else {
    gl::Disable(GL_BLEND);
    gl::DepthMask(GL_TRUE);
  }
}

void Renderer::end3D() {
  setBlend3D(false);
  gl::BindVertexArray(0);
  gl::Disable(GL_DEPTH_TEST);
}

void Renderer::begin2D() {
  // While recording, the runs go on from the last piece (end2D closed it).
  if (recording_) return;
  runCount_ = 0;
  segmentStart_ = 0;
  begin2DState();
}

void Renderer::begin2DState() {
  finishWorldTarget();
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_BLEND);
  gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl::ActiveTexture(GL_TEXTURE0);
  current2D_ = -1;
}

namespace {

// Every corner at full alpha (a mix of two opaque colours may land a rounding short of 1).
bool opaque(float alpha) { return alpha >= 0.99999f; }
constexpr float kSmallestOccluder = 6.f;  // square pixels
// Hiding pays from about this share of the window; below it the UI is looked at again this often.
constexpr double kOccludersPayFrom = 0.05;
constexpr int kOccluderRetry = 30;  // frames

eng::Vec2 lowest(std::initializer_list<eng::Vec2> ps) {
  eng::Vec2 m = *ps.begin();
  for (const eng::Vec2& p : ps) m = glm::min(m, p);
  return m;
}
eng::Vec2 highest(std::initializer_list<eng::Vec2> ps) {
  eng::Vec2 m = *ps.begin();
  for (const eng::Vec2& p : ps) m = glm::max(m, p);
  return m;
}

}  // namespace

std::vector<Renderer::Vertex2D>& Renderer::runFor(unsigned texture, eng::Vec2 lo, eng::Vec2 hi) {
  for (size_t i = runCount_; i-- > segmentStart_;) {
    Run2D& r = runs2D_[i];
    if (r.texture == texture) {
      r.lo = glm::min(r.lo, lo);
      r.hi = glm::max(r.hi, hi);
      return r.vertices;
    }
    // A pixel's margin: boxes that only touch may still share a pixel on their edge.
    const bool overlaps = lo.x < r.hi.x + 1.f && r.lo.x < hi.x + 1.f && lo.y < r.hi.y + 1.f && r.lo.y < hi.y + 1.f;
    if (!reorder2D_ || overlaps) break;
  }
  if (runCount_ == runs2D_.size()) runs2D_.emplace_back();
  Run2D& r = runs2D_[runCount_++];
  r.texture = texture;
  r.vertices.clear();
  r.lo = lo;
  r.hi = hi;
  return r.vertices;
}

void Renderer::quad(const Quad& q, const eng::Vec4& colour) {
  if (colour.w <= 0.f) return;
  auto& run = runFor(0, lowest({q[0], q[1], q[2], q[3]}), highest({q[0], q[1], q[2], q[3]}));
  for (int i : {0, 1, 2, 0, 2, 3}) run.push_back(Vertex2D{q[i].x, q[i].y, 0.f, 0.f, colour.x, colour.y, colour.z, colour.w});
}

void Renderer::rect(float x, float y, float w, float h, const eng::Vec4& colour) {
  quad(Quad{eng::Vec2(x, y + h), eng::Vec2(x, y), eng::Vec2(x + w, y), eng::Vec2(x + w, y + h)}, colour);
}

void Renderer::triangle(eng::Vec2 a, eng::Vec2 b, eng::Vec2 c, const eng::Vec4& colour) {
  triangle(a, b, c, colour, colour, colour);
}

void Renderer::triangle(eng::Vec2 a, eng::Vec2 b, eng::Vec2 c, const eng::Vec4& ca, const eng::Vec4& cb,
                        const eng::Vec4& cc) {
  if (ca.w <= 0.f && cb.w <= 0.f && cc.w <= 0.f) return;
  auto& run = runFor(0, lowest({a, b, c}), highest({a, b, c}));
  run.push_back(Vertex2D{a.x, a.y, 0.f, 0.f, ca.x, ca.y, ca.z, ca.w});
  run.push_back(Vertex2D{b.x, b.y, 0.f, 0.f, cb.x, cb.y, cb.z, cb.w});
  run.push_back(Vertex2D{c.x, c.y, 0.f, 0.f, cc.x, cc.y, cc.z, cc.w});
}

void Renderer::texturedQuad(unsigned texture, const Quad& q, const Quad& uv, const eng::Vec4& colour) {
  if (colour.w <= 0.f || texture == 0) return;
  auto& run = runFor(texture, lowest({q[0], q[1], q[2], q[3]}), highest({q[0], q[1], q[2], q[3]}));
  for (int i : {0, 1, 2, 0, 2, 3})
    run.push_back(Vertex2D{q[i].x, q[i].y, uv[i].x, uv[i].y, colour.x, colour.y, colour.z, colour.w});
}

void Renderer::flush2D(size_t from, size_t to) {
  batch_.clear();
  for (size_t i = from; i < to; ++i) batch_.insert(batch_.end(), runs2D_[i].vertices.begin(), runs2D_[i].vertices.end());
  if (!batch_.empty()) {
    gl::BindVertexArray(vao2D_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo2D_);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(Vertex2D)), batch_.data(),
                   GL_STREAM_DRAW);
  }
  int first = 0;
  for (size_t i = from; i < to; ++i) {
    const Run2D& run = runs2D_[i];
    const int count = static_cast<int>(run.vertices.size());
    if (count == 0) continue;
    // Two programs, so an untextured triangle reads no texture.
    const int k = run.texture ? 1 : 0;
    if (current2D_ != k) {
      current2D_ = k;
      gl::UseProgram(program2D(k));
      gl::Uniform2f(u2_[k].screen, static_cast<float>(width_), static_cast<float>(height_));
      gl::Uniform1i(u2_[k].tex, 0);
    }
    if (run.texture) gl::BindTexture(GL_TEXTURE_2D, run.texture);
    gl::DrawArrays(GL_TRIANGLES, first, count);
    first += count;
    countDraw(count / 3);
    for (size_t t = 0; t + 2 < run.vertices.size(); t += 3) {
      const Vertex2D &a = run.vertices[t], &b = run.vertices[t + 1], &c = run.vertices[t + 2];
      stats_.uiPixels += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
    }
  }
}

unsigned Renderer::program2D(int k) {
  if (!prog2D_[size_t(k)]) {
    const auto& ui = shaders::program("ui");
    prog2D_[size_t(k)] = build("ui", &ui.variants[size_t(k)]);
    u2_[k].screen = gl::GetUniformLocation(prog2D_[size_t(k)], "uScreen");
    u2_[k].tex = gl::GetUniformLocation(prog2D_[size_t(k)], "uTex");
  }
  return prog2D_[size_t(k)];
}

void Renderer::beginUIRecording() {
  recording_ = true;
  runCount_ = 0;
  segmentStart_ = 0;
  segments_.clear();
}

void Renderer::closeSegment() {
  if (runCount_ > segmentStart_) segments_.push_back(Segment{segmentStart_, runCount_, {}});
  segmentStart_ = runCount_;
}

void Renderer::deferUI(std::function<void()> draw) {
  closeSegment();
  segments_.push_back(Segment{runCount_, runCount_, std::move(draw)});
}

void Renderer::endUIRecording() {
  closeSegment();
  recording_ = false;
  ++sinceGathered_;
  const bool pays = occluders_ == Occluders::Always ||
                    (occluders_ == Occluders::WhenTheyPay &&
                     (occludedShare_ >= kOccludersPayFrom || sinceGathered_ >= kOccluderRetry));
  // A world drawn smaller is stretched with a linear filter: each hidden world
  // pixel would bleed into the window pixels round it, past the UI's edges.
  if (!pays || worldSmaller_) return;
  sinceGathered_ = 0;
  occluderVertices_.clear();
  double area = 0.0;
  for (size_t i = 0; i < runCount_; ++i) {
    const Run2D& run = runs2D_[i];
    if (run.texture) continue;
    for (size_t t = 0; t + 2 < run.vertices.size(); t += 3) {
      const Vertex2D &a = run.vertices[t], &b = run.vertices[t + 1], &c = run.vertices[t + 2];
      if (!opaque(a.a) || !opaque(b.a) || !opaque(c.a)) continue;
      const float size = std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
      // Slivers hide too little to pay for their own setup.
      if (size < kSmallestOccluder) continue;
      area += size;
      occluderVertices_.insert(occluderVertices_.end(), {a, b, c});
    }
  }
  occludedShare_ = area / (double(width_) * double(height_));
  if (occluderVertices_.empty()) return;
  // The UI's own triangles through its own program cover exactly the pixels it will paint; its depth is the near plane.
  gl::UseProgram(program2D(0));
  gl::Uniform2f(u2_[0].screen, static_cast<float>(width_), static_cast<float>(height_));
  current2D_ = -1;
  gl::BindVertexArray(vao2D_);
  gl::BindBuffer(GL_ARRAY_BUFFER, vbo2D_);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(occluderVertices_.size() * sizeof(Vertex2D)),
                 occluderVertices_.data(), GL_STREAM_DRAW);
  gl::ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_ALWAYS);
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
  gl::Disable(GL_CULL_FACE);
  gl::DrawArrays(GL_TRIANGLES, 0, static_cast<int>(occluderVertices_.size()));
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl::DepthFunc(GL_LEQUAL);
  gl::BindVertexArray(0);
  ++stats_.drawCalls;
  stats_.occluderTriangles += static_cast<long long>(occluderVertices_.size() / 3);
}

void Renderer::playUI() {
  for (Segment& seg : segments_) {
    if (seg.draw) {
      seg.draw();
      continue;
    }
    begin2DState();
    flush2D(seg.first, seg.last);
    gl::BindVertexArray(0);
    gl::Disable(GL_BLEND);
  }
  segments_.clear();
  runCount_ = 0;
  segmentStart_ = 0;
}

void Renderer::runAfterShadowPass() {
  if (!afterShadowPass_) return;
  auto f = std::move(afterShadowPass_);
  afterShadowPass_ = nullptr;
  f();
}

void Renderer::end2D() {
  if (recording_) {
    closeSegment();
    return;
  }
  flush2D(0, runCount_);
  runCount_ = 0;
  gl::BindVertexArray(0);
  gl::Disable(GL_BLEND);
}

void Renderer::sprites(const std::vector<SpriteVertex>& vertices, const glm::mat4& viewProj) {
  if (vertices.empty()) return;
  if (!progSprite_) {
    progSprite_ = build("sprite");
    uspViewProj_ = gl::GetUniformLocation(progSprite_, "uViewProj");
    gl::UseProgram(progSprite_);
    gl::Uniform1i(gl::GetUniformLocation(progSprite_, "uFalloff"), 0);
    gl::GenVertexArrays(1, &spriteVao_);
    gl::GenBuffers(1, &spriteVbo_);
    gl::BindVertexArray(spriteVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    const int sizes[4] = {3, 2, 4, 2};
    size_t at = 0;
    for (unsigned i = 0; i < 4; ++i) {
      gl::EnableVertexAttribArray(i);
      gl::VertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                              reinterpret_cast<void*>(at * sizeof(float)));
      at += static_cast<size_t>(sizes[i]);
    }
    gl::BindVertexArray(0);
    spriteTex_ = uploadMipmapped(spriteImage(), GL_LINEAR_MIPMAP_LINEAR, GL_CLAMP_TO_EDGE);
  }
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::Enable(GL_BLEND);
  gl::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl::DepthMask(GL_FALSE);
  gl::UseProgram(progSprite_);
  gl::UniformMatrix4fv(uspViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, spriteTex_);
  gl::BindVertexArray(spriteVao_);
  gl::BindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(SpriteVertex)), vertices.data(),
                 GL_STREAM_DRAW);
  gl::DrawArrays(GL_TRIANGLES, 0, static_cast<int>(vertices.size()));
  countDraw(static_cast<long long>(vertices.size() / 3));
  gl::BindVertexArray(0);
  gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
  // The flat program is the one the rest of the world pass draws with.
  gl::UseProgram(prog3D_);
}

}  // namespace client
