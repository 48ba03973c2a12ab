#include "client/renderer.h"

#include <cmath>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "client/gl.h"

namespace client {

namespace {

// Bodies written in the shared subset of GLSL 3.30 and GLSL ES 3.00.
const char* kVertex3D = R"(
in vec3 aPos;
in vec3 aNormal;
in float aShade;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormal;
out vec3 vNormal;
out vec3 vWorld;
out float vShade;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = uNormal * aNormal;
  vShade = aShade;
  gl_Position = uViewProj * w;
}
)";

const char* kFragment3D = R"(
in vec3 vNormal;
in vec3 vWorld;
in float vShade;
uniform vec4 uColour;
uniform vec3 uLight;
uniform float uChecker;
uniform float uUnlit;
uniform vec3 uEye;
uniform vec4 uFog;
out vec4 fragColour;
void main() {
  vec3 n = normalize(vNormal);
  float d = max(dot(n, -uLight), 0.0);
  float sky = 0.5 + 0.5 * n.y;
  float light = mix(0.30 + 0.12 * sky + 0.62 * d, 1.0, uUnlit);
  vec3 c = uColour.rgb * light * vShade;
  if (uChecker > 0.0) {
    vec3 q = floor(vWorld / 4.0 + 0.001);
    float k = mod(q.x + q.y + q.z, 2.0);
    c *= 1.0 - uChecker * k;
  }
  float dist = length(vWorld - uEye);
  float f = clamp((dist - 120.0) / 420.0, 0.0, 0.85);
  fragColour = vec4(mix(c, uFog.rgb, f), uColour.a);
}
)";

const char* kVertex2D = R"(
in vec2 aPos;
in vec2 aUV;
in vec4 aColour;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColour;
void main() {
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
  vUV = aUV;
  vColour = aColour;
}
)";

const char* kFragment2D = R"(
in vec2 vUV;
in vec4 vColour;
uniform sampler2D uTex;
uniform float uUseTex;
out vec4 fragColour;
void main() {
  vec4 c = vColour;
  if (uUseTex > 0.5) c.w *= texture(uTex, vUV).a;
  fragColour = c;
}
)";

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

unsigned program(bool gles, const char* vs, const char* fs, std::initializer_list<const char*> attributes) {
  std::string head = gles ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
  unsigned v = compile(GL_VERTEX_SHADER, head + vs);
  unsigned f = compile(GL_FRAGMENT_SHADER, head + fs);
  unsigned p = gl::CreateProgram();
  gl::AttachShader(p, v);
  gl::AttachShader(p, f);
  unsigned loc = 0;
  for (const char* a : attributes) gl::BindAttribLocation(p, loc++, a);
  gl::LinkProgram(p);
  gl::DeleteShader(v);
  gl::DeleteShader(f);
  int ok = 0;
  gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl::GetProgramInfoLog(p, sizeof log, nullptr, log);
    gl::DeleteProgram(p);
    throw RenderError(std::string("shader program does not link: ") + log);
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
  prog3D_ = program(gles, kVertex3D, kFragment3D, {"aPos", "aNormal", "aShade"});
  prog2D_ = program(gles, kVertex2D, kFragment2D, {"aPos", "aUV", "aColour"});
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
}

void Renderer::beginFrame(int width, int height, const eng::Vec4& clear) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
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
