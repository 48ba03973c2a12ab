#include "client/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "client/gl.h"
#include "client/shaders.h"

namespace client {

namespace {

// Packed dirt as a multiplier round 0.5: grain, pebbles and the tracks of many
// earlier shows, tiled over the floor.
std::vector<uint8_t> dirtTexture(int n) {
  std::vector<float> v(size_t(n) * n, 0.5f);
  auto hash = [](int x, int y) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xffff) / 65535.f;
  };
  auto noise = [&](float x, float y, int period) {
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - float(x0), fy = y - float(y0);
    auto at = [&](int a, int b) { return hash(((a % period) + period) % period, ((b % period) + period) % period); };
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    return glm::mix(glm::mix(at(x0, y0), at(x0 + 1, y0), sx), glm::mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), sx), sy);
  };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float g = 0.f, amp = 0.5f;
      for (int o = 0, p = 4; o < 4; ++o, p *= 2, amp *= 0.5f)
        g += amp * noise(float(x) * p / n, float(y) * p / n, p);
      float pebble = hash(x, y) > 0.985f ? 0.12f : 0.f;
      v[size_t(y) * n + x] = 0.42f + 0.16f * g + pebble;
    }
  // Tyre tracks: pairs of treaded bands along sweeping curves.
  const float kPi = 3.14159265f;
  for (int t = 0; t < 7; ++t) {
    float phase = hash(t, 7) * 2.f * kPi, amp = 0.08f + 0.12f * hash(t, 3), base = hash(t, 11);
    float freq = float(1 + t % 3);
    bool alongX = t % 2 == 0;
    for (int i = 0; i < n * 4; ++i) {
      float u = float(i) / float(n * 4);
      float w = base + amp * std::sin(2.f * kPi * freq * u + phase);
      float du = 1.f / float(n * 4);
      float slope = (amp * std::sin(2.f * kPi * freq * (u + du) + phase) - amp * std::sin(2.f * kPi * freq * u + phase)) / du;
      float nx = -slope, ny = 1.f, len = std::sqrt(nx * nx + ny * ny);
      nx /= len;
      ny /= len;
      for (float side : {-1.f, 1.f})
        for (int k = -3; k <= 3; ++k) {
          float off = side * 0.02f + float(k) * 0.0035f;
          float px = u + nx * off, py = w + ny * off;
          if (!alongX) std::swap(px, py);
          int ix = ((int(px * n) % n) + n) % n, iy = ((int(py * n) % n) + n) % n;
          // Chevron lugs: the band is darker in stripes across it.
          float lug = std::fmod(u * n * 1.5f + std::abs(float(k)) * 0.25f, 1.f) < 0.55f ? 0.74f : 0.86f;
          float& c = v[size_t(iy) * n + ix];
          c = std::min(c, 0.5f * lug);
        }
    }
  }
  std::vector<uint8_t> rgb(size_t(n) * n * 3);
  for (size_t i = 0; i < v.size(); ++i) {
    float c = std::clamp(v[i], 0.f, 1.f);
    rgb[i * 3] = uint8_t(std::min(255.f, c * 255.f * 1.02f));
    rgb[i * 3 + 1] = uint8_t(c * 255.f);
    rgb[i * 3 + 2] = uint8_t(c * 255.f * 0.96f);
  }
  return rgb;
}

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

}  // namespace

Renderer::Renderer(bool gles) {
  prog3D_ = program(gles, "flat");
  prog2D_ = program(gles, "ui");
  u3_.model = gl::GetUniformLocation(prog3D_, "uModel");
  u3_.viewProj = gl::GetUniformLocation(prog3D_, "uViewProj");
  u3_.normal = gl::GetUniformLocation(prog3D_, "uNormal");
  u3_.colour = gl::GetUniformLocation(prog3D_, "uColour");
  u3_.light = gl::GetUniformLocation(prog3D_, "uLight");
  u3_.checker = gl::GetUniformLocation(prog3D_, "uChecker");
  u3_.unlit = gl::GetUniformLocation(prog3D_, "uUnlit");
  u3_.eye = gl::GetUniformLocation(prog3D_, "uEye");
  u3_.fog = gl::GetUniformLocation(prog3D_, "uFog");
  u2_.screen = gl::GetUniformLocation(prog2D_, "uScreen");
  u2_.tex = gl::GetUniformLocation(prog2D_, "uTex");
  u2_.useTex = gl::GetUniformLocation(prog2D_, "uUseTex");

  auto cube = cubeMesh();
  cubeCount_ = static_cast<int>(cube.size());
  upload3D(cubeVao_, cubeVbo_, cube);
  auto wheel = wheelMesh();
  wheelCount_ = static_cast<int>(wheel.size());
  upload3D(wheelVao_, wheelVbo_, wheel);

  progMesh_ = program(gles, "mesh");
  progShadow_ = program(gles, "shadow");
  progSky_ = program(gles, "sky");
  progBlob_ = program(gles, "blob");
  auto um = [&](const char* n) { return gl::GetUniformLocation(progMesh_, n); };
  um_ = {um("uViewProj"), um("uPalette"),  um("uStripe"), um("uBurnt"),  um("uSunDir"),  um("uSunColour"),
         um("uAmbient"),  um("uEye"),      um("uFogColour"), um("uFog"), um("uShadowVP"), um("uShadow"),
         um("uShadowOn"), um("uDirt"),     um("uGround")};
  us_.viewProj = gl::GetUniformLocation(progShadow_, "uViewProj");
  uk_ = {gl::GetUniformLocation(progSky_, "uInvViewProj"), gl::GetUniformLocation(progSky_, "uTop"),
         gl::GetUniformLocation(progSky_, "uHorizon"), gl::GetUniformLocation(progSky_, "uGround"),
         gl::GetUniformLocation(progSky_, "uSunDir")};
  ub_.viewProj = gl::GetUniformLocation(progBlob_, "uViewProj");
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

  // The dirt of the arena floor.
  {
    const int n = 256;
    auto rgb = dirtTexture(n);
    gl::GenTextures(1, &dirtTex_);
    gl::BindTexture(GL_TEXTURE_2D, dirtTex_);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGB, n, n, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    gl::GenerateMipmap(GL_TEXTURE_2D);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }

  // The sun's depth map; MA_SHADOWS=blob (or a device without depth textures) draws blob shadows instead.
  const char* mode = std::getenv("MA_SHADOWS");
  if (!(mode && std::string(mode) == "blob")) {
    shadowSize_ = 1024;
    gl::GenTextures(1, &shadowTex_);
    gl::BindTexture(GL_TEXTURE_2D, shadowTex_);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
                   GL_UNSIGNED_INT, nullptr);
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
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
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
  unsigned vaos[3] = {cubeVao_, wheelVao_, vao2D_};
  unsigned vbos[3] = {cubeVbo_, wheelVbo_, vbo2D_};
  gl::DeleteVertexArrays(3, vaos);
  gl::DeleteBuffers(3, vbos);
  gl::DeleteProgram(prog3D_);
  gl::DeleteProgram(prog2D_);
  for (int i = 0; i < int(meshes_.size()); ++i) destroyMesh(i);
  recipeMeshes_.clear();
  unsigned more[3] = {emptyVao_, blobVao_, 0};
  gl::DeleteVertexArrays(2, more);
  unsigned bufs[2] = {instanceVbo_, blobVbo_};
  gl::DeleteBuffers(2, bufs);
  unsigned texs[2] = {dirtTex_, shadowTex_};
  gl::DeleteTextures(2, texs);
  if (shadowFbo_) gl::DeleteFramebuffers(1, &shadowFbo_);
  for (unsigned p : {progMesh_, progShadow_, progSky_, progBlob_}) gl::DeleteProgram(p);
}

int Renderer::createMesh(const std::vector<MeshVertex>& vertices) {
  Mesh m;
  m.count = static_cast<int>(vertices.size());
  gl::GenVertexArrays(1, &m.vao);
  gl::GenBuffers(1, &m.vbo);
  gl::BindVertexArray(m.vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, m.vbo);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(),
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
  // The instances' model matrices, one column per attribute, from the shared instance buffer.
  gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  for (int c = 0; c < 4; ++c) {
    gl::EnableVertexAttribArray(4 + c);
    gl::VertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4), reinterpret_cast<void*>(c * sizeof(glm::vec4)));
    gl::VertexAttribDivisor(4 + c, 1);
  }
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
  recipeMeshes_[recipe.get()] = CachedMesh{recipe, mesh};
  return mesh;
}

void Renderer::clearDepth() {
  gl::DepthMask(GL_TRUE);
  gl::Clear(GL_DEPTH_BUFFER_BIT);
}

void Renderer::destroyMesh(int mesh) {
  if (mesh < 0 || mesh >= int(meshes_.size()) || meshes_[mesh].vao == 0) return;
  gl::DeleteVertexArrays(1, &meshes_[mesh].vao);
  gl::DeleteBuffers(1, &meshes_[mesh].vbo);
  meshes_[mesh] = Mesh{};
}

void Renderer::uploadInstances(const std::vector<glm::mat4>& models) {
  gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(models.size() * sizeof(glm::mat4)), models.data(),
                 GL_STREAM_DRAW);
}

void Renderer::renderShadowMap(const std::vector<MeshBatch>& batches, const glm::mat4& lightViewProj) {
  if (!shadowFbo_) return;
  gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  gl::Viewport(0, 0, shadowSize_, shadowSize_);
  gl::Disable(GL_SCISSOR_TEST);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
  gl::Clear(GL_DEPTH_BUFFER_BIT);
  gl::Enable(GL_POLYGON_OFFSET_FILL);
  gl::PolygonOffset(1.5f, 2.f);
  gl::UseProgram(progShadow_);
  gl::UniformMatrix4fv(us_.viewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
  for (const MeshBatch& b : batches) {
    if (!b.castShadows || b.models.empty() || b.mesh < 0 || b.mesh >= int(meshes_.size())) continue;
    const Mesh& m = meshes_[b.mesh];
    if (!m.vao) continue;
    uploadInstances(b.models);
    gl::BindVertexArray(m.vao);
    gl::DrawArraysInstanced(GL_TRIANGLES, 0, m.count, static_cast<int>(b.models.size()));
    countDraw(static_cast<long long>(m.count / 3) * static_cast<long long>(b.models.size()));
  }
  gl::Disable(GL_POLYGON_OFFSET_FILL);
  gl::BindVertexArray(0);
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  resetViewport();
}

void Renderer::drawSky(const glm::mat4& view, const glm::mat4& projection, const Lighting& light) {
  gl::Disable(GL_BLEND);
  gl::DepthMask(GL_FALSE);
  gl::UseProgram(progSky_);
  glm::mat4 inv = glm::inverse(projection * glm::mat4(glm::mat3(view)));
  gl::UniformMatrix4fv(uk_.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
  gl::Uniform3f(uk_.top, light.skyTop.x, light.skyTop.y, light.skyTop.z);
  gl::Uniform3f(uk_.horizon, light.skyHorizon.x, light.skyHorizon.y, light.skyHorizon.z);
  gl::Uniform3f(uk_.ground, light.ground.x, light.ground.y, light.ground.z);
  // The view mirrors z, so the sky's rays are in the mirrored frame too.
  gl::Uniform3f(uk_.sunDir, light.sunDirection.x, light.sunDirection.y, light.sunDirection.z);
  gl::BindVertexArray(emptyVao_);
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  countDraw(1);
  gl::BindVertexArray(0);
  gl::DepthMask(GL_TRUE);
}

void Renderer::drawMeshes(const std::vector<MeshBatch>& batches, const glm::mat4& viewProj, const eng::Vec3& eye,
                          const Lighting& light) {
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
  gl::Disable(GL_CULL_FACE);
  gl::UseProgram(progMesh_);
  gl::UniformMatrix4fv(um_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  gl::UniformMatrix4fv(um_.shadowVP, 1, GL_FALSE, glm::value_ptr(light.shadowViewProj));
  eng::Vec3 d = glm::normalize(light.sunDirection);
  gl::Uniform3f(um_.sunDir, d.x, d.y, d.z);
  gl::Uniform3f(um_.sunColour, light.sunColour.x, light.sunColour.y, light.sunColour.z);
  gl::Uniform3f(um_.ambient, light.ambient.x, light.ambient.y, light.ambient.z);
  gl::Uniform3f(um_.groundColour, light.ground.x, light.ground.y, light.ground.z);
  gl::Uniform3f(um_.eye, eye.x, eye.y, eye.z);
  gl::Uniform3f(um_.fogColour, light.skyHorizon.x, light.skyHorizon.y, light.skyHorizon.z);
  gl::Uniform2f(um_.fog, light.fogStart, light.fogEnd);
  bool shadows = light.shadows && shadowFbo_;
  gl::Uniform1f(um_.shadowOn, shadows ? 1.f : 0.f);
  gl::ActiveTexture(GL_TEXTURE1);
  gl::BindTexture(GL_TEXTURE_2D, shadowTex_);
  gl::Uniform1i(um_.shadow, 1);
  gl::ActiveTexture(GL_TEXTURE2);
  gl::BindTexture(GL_TEXTURE_2D, dirtTex_);
  gl::Uniform1i(um_.dirt, 2);
  gl::ActiveTexture(GL_TEXTURE0);
  const eng::render::Material* current = nullptr;
  for (const MeshBatch& b : batches) {
    if (b.models.empty() || b.mesh < 0 || b.mesh >= int(meshes_.size()) || !b.material) continue;
    const Mesh& m = meshes_[b.mesh];
    if (!m.vao) continue;
    if (b.material != current) {
      current = b.material;
      float pal[eng::render::kPaletteSize * 4];
      for (size_t i = 0; i < eng::render::kPaletteSize; ++i) {
        const auto& p = b.material->palette[i];
        pal[i * 4] = p.colour.x;
        pal[i * 4 + 1] = p.colour.y;
        pal[i * 4 + 2] = p.colour.z;
        pal[i * 4 + 3] = p.glow;
      }
      gl::Uniform4fv(um_.palette, eng::render::kPaletteSize, pal);
      gl::Uniform3f(um_.stripe, b.material->stripe.x, b.material->stripe.y, b.material->stripe.z);
      gl::Uniform1f(um_.burnt, b.material->burnt);
    }
    uploadInstances(b.models);
    gl::BindVertexArray(m.vao);
    gl::DrawArraysInstanced(GL_TRIANGLES, 0, m.count, static_cast<int>(b.models.size()));
    countDraw(static_cast<long long>(m.count / 3) * static_cast<long long>(b.models.size()));
  }
  gl::BindVertexArray(0);
}

void Renderer::drawBlobShadows(const std::vector<eng::Vec4>& blobs, const glm::mat4& viewProj) {
  if (blobs.empty()) return;
  std::vector<float> v;
  for (const auto& b : blobs) {
    float x = b.x, y = b.y + 0.03f, z = b.z, r = b.w;
    float q[6][5] = {{x - r, y, z - r, -1, -1}, {x + r, y, z - r, 1, -1}, {x + r, y, z + r, 1, 1},
                     {x - r, y, z - r, -1, -1}, {x + r, y, z + r, 1, 1},  {x - r, y, z + r, -1, 1}};
    for (auto& p : q) v.insert(v.end(), p, p + 5);
  }
  gl::Enable(GL_BLEND);
  gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl::DepthMask(GL_FALSE);
  gl::UseProgram(progBlob_);
  gl::UniformMatrix4fv(ub_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  gl::BindVertexArray(blobVao_);
  gl::BindBuffer(GL_ARRAY_BUFFER, blobVbo_);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
  gl::DrawArrays(GL_TRIANGLES, 0, static_cast<int>(v.size() / 5));
  countDraw(static_cast<long long>(blobs.size()) * 2);
  gl::BindVertexArray(0);
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
}

void Renderer::setViewportRect(float x, float y, float w, float h) {
  int ix = static_cast<int>(std::floor(x)), iw = std::max(1, static_cast<int>(std::ceil(w)));
  int ih = std::max(1, static_cast<int>(std::ceil(h)));
  int iy = height_ - static_cast<int>(std::floor(y)) - ih;
  gl::Viewport(ix, iy, iw, ih);
  gl::Enable(GL_SCISSOR_TEST);
  gl::Scissor(ix, iy, iw, ih);
}

void Renderer::resetViewport() {
  gl::Disable(GL_SCISSOR_TEST);
  gl::Viewport(0, 0, width_, height_);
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
  gl::Viewport(0, 0, width_, height_);
  gl::DepthMask(GL_TRUE);
  gl::ClearColor(clear.x, clear.y, clear.z, 1.f);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::begin3D(const glm::mat4& view, const glm::mat4& projection, const eng::Vec3& eye, const eng::Vec4& fog) {
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  // The view mirrors z (our world is left-handed), so winding is not a guide: no culling.
  gl::Disable(GL_CULL_FACE);
  gl::Disable(GL_BLEND);
  gl::UseProgram(prog3D_);
  glm::mat4 vp = projection * view;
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
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_BLEND);
  gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl::UseProgram(prog2D_);
  gl::Uniform2f(u2_.screen, static_cast<float>(width_), static_cast<float>(height_));
  gl::Uniform1i(u2_.tex, 0);
  gl::ActiveTexture(GL_TEXTURE0);
  batch_.clear();
  batchTexture_ = 0;
}

void Renderer::push(eng::Vec2 p, eng::Vec2 uv, const eng::Vec4& c) {
  batch_.push_back(Vertex2D{p.x, p.y, uv.x, uv.y, c.x, c.y, c.z, c.w});
}

void Renderer::quad(const Quad& q, const eng::Vec4& colour) {
  if (colour.w <= 0.f) return;
  if (batchTexture_ != 0) flush2D();
  eng::Vec2 z(0.f);
  for (int i : {0, 1, 2, 0, 2, 3}) push(q[i], z, colour);
}

void Renderer::rect(float x, float y, float w, float h, const eng::Vec4& colour) {
  quad(Quad{eng::Vec2(x, y + h), eng::Vec2(x, y), eng::Vec2(x + w, y), eng::Vec2(x + w, y + h)}, colour);
}

void Renderer::triangle(eng::Vec2 a, eng::Vec2 b, eng::Vec2 c, const eng::Vec4& colour) {
  if (colour.w <= 0.f) return;
  if (batchTexture_ != 0) flush2D();
  eng::Vec2 z(0.f);
  push(a, z, colour);
  push(b, z, colour);
  push(c, z, colour);
}

void Renderer::triangle(eng::Vec2 a, eng::Vec2 b, eng::Vec2 c, const eng::Vec4& ca, const eng::Vec4& cb,
                        const eng::Vec4& cc) {
  if (ca.w <= 0.f && cb.w <= 0.f && cc.w <= 0.f) return;
  if (batchTexture_ != 0) flush2D();
  eng::Vec2 z(0.f);
  push(a, z, ca);
  push(b, z, cb);
  push(c, z, cc);
}

void Renderer::texturedQuad(unsigned texture, const Quad& q, const Quad& uv, const eng::Vec4& colour) {
  if (colour.w <= 0.f || texture == 0) return;
  if (batchTexture_ != texture) flush2D();
  batchTexture_ = texture;
  for (int i : {0, 1, 2, 0, 2, 3}) push(q[i], uv[i], colour);
}

void Renderer::flush2D() {
  if (!batch_.empty()) {
    gl::Uniform1f(u2_.useTex, batchTexture_ ? 1.f : 0.f);
    if (batchTexture_) gl::BindTexture(GL_TEXTURE_2D, batchTexture_);
    gl::BindVertexArray(vao2D_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo2D_);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(Vertex2D)), batch_.data(),
                   GL_STREAM_DRAW);
    gl::DrawArrays(GL_TRIANGLES, 0, static_cast<int>(batch_.size()));
    countDraw(static_cast<long long>(batch_.size() / 3));
  }
  batch_.clear();
  batchTexture_ = 0;
}

void Renderer::end2D() {
  flush2D();
  gl::BindVertexArray(0);
  gl::Disable(GL_BLEND);
}

}  // namespace client
