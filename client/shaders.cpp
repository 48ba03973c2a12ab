#include "client/shaders.h"

#include <stdexcept>

namespace client::shaders {

namespace {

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

// What every instanced mesh vertex carries, for the lit pass and the shadow pass alike.
const char* kMeshInputs = R"(
in vec3 aPos;
in vec3 aNormal;
in float aPaint;
in float aPattern;
in vec4 aM0;
in vec4 aM1;
in vec4 aM2;
in vec4 aM3;
)";

const char* kVertexMesh = R"(
uniform mat4 uViewProj;
uniform mat4 uShadowVP;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vShadow;
flat out int vPaint;
flat out int vPattern;
void main() {
  mat4 m = mat4(aM0, aM1, aM2, aM3);
  vec4 w = m * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = mat3(m) * aNormal;
  vPaint = int(aPaint + 0.5);
  vPattern = int(aPattern + 0.5);
  vShadow = uShadowVP * w;
  gl_Position = uViewProj * w;
}
)";

// Patterns: 1 dirt, 2 hazard stripes, 3 crowd, 4 grille slats, 5 tyre tread.
const char* kFragmentMesh = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec4 vShadow;
flat in int vPaint;
flat in int vPattern;
uniform vec4 uPalette[8];
uniform vec3 uStripe;
uniform float uBurnt;
uniform vec3 uSunDir;
uniform vec3 uSunColour;
uniform vec3 uAmbient;
uniform vec3 uGround;
uniform vec3 uEye;
uniform vec3 uFogColour;
uniform vec2 uFog;
uniform sampler2DShadow uShadow;
uniform float uShadowOn;
uniform sampler2D uDirt;
out vec4 fragColour;
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
vec3 shirt(float h) {
  int i = int(h * 7.0);
  if (i == 0) return vec3(0.85, 0.15, 0.12);
  if (i == 1) return vec3(0.95, 0.8, 0.15);
  if (i == 2) return vec3(0.15, 0.35, 0.85);
  if (i == 3) return vec3(0.95, 0.95, 0.95);
  if (i == 4) return vec3(0.2, 0.65, 0.3);
  if (i == 5) return vec3(0.95, 0.5, 0.1);
  return vec3(0.12, 0.12, 0.14);
}
void main() {
  vec3 n = normalize(vNormal);
  vec4 paint = uPalette[vPaint];
  vec3 base = paint.rgb;
  if (vPattern == 1) {
    vec3 near = texture(uDirt, vWorld.xz / 36.0).rgb;
    vec3 far = texture(uDirt, vWorld.xz / 190.0 + vec2(0.37, 0.61)).rgb;
    base *= near * 2.0 * (0.8 + 0.4 * far.g);
  } else if (vPattern == 2) {
    if (fract((vWorld.x + vWorld.z + vWorld.y) / 1.6) > 0.5) base = uStripe;
  } else if (vPattern == 3) {
    if (abs(n.y) < 0.5) {
      vec2 q = vec2(abs(n.x) > abs(n.z) ? vWorld.z : vWorld.x, vWorld.y) / vec2(0.8, 1.1);
      vec2 c = floor(q);
      vec2 f = fract(q);
      float h = hash(c);
      if (h > 0.1) {
        vec2 d = (f - vec2(0.5, 0.74)) * vec2(1.0, 0.8);
        if (length(d) < 0.15) base = vec3(0.92, 0.72, 0.56) * (0.6 + 0.4 * hash(c + 9.1));
        else if (abs(f.x - 0.5) < 0.27 && f.y < 0.6 && f.y > 0.08) base = shirt(hash(c + 3.3));
      }
    } else {
      base *= 0.8;
    }
  } else if (vPattern == 4) {
    if (fract(vWorld.y * 9.0) > 0.55) base *= 0.3;
  } else if (vPattern == 5) {
    base *= 0.8 + 0.2 * step(0.5, fract((vWorld.x + vWorld.y + vWorld.z) * 2.5));
  }
  base = mix(base, vec3(0.06, 0.05, 0.045), uBurnt);
  float lit = max(dot(n, -uSunDir), 0.0);
  float sh = 1.0;
  if (uShadowOn > 0.5 && lit > 0.0) {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 && p.z < 1.0) {
      vec2 texel = 1.0 / vec2(textureSize(uShadow, 0));
      sh = 0.0;
      for (int i = -1; i <= 1; i += 2)
        for (int j = -1; j <= 1; j += 2) sh += texture(uShadow, vec3(p.xy + vec2(float(i), float(j)) * texel * 0.7, p.z - 0.0012));
      sh *= 0.25;
    }
  }
  vec3 amb = mix(uGround * 0.8, uAmbient, 0.5 + 0.5 * n.y);
  vec3 c = base * (amb + uSunColour * lit * sh);
  c = mix(c, base, paint.a * (1.0 - uBurnt));
  float f = smoothstep(uFog.x, uFog.y, length(vWorld - uEye)) * 0.94;
  fragColour = vec4(mix(c, uFogColour, f), 1.0);
}
)";

const char* kVertexShadow = R"(
uniform mat4 uViewProj;
void main() {
  gl_Position = uViewProj * mat4(aM0, aM1, aM2, aM3) * vec4(aPos, 1.0);
}
)";

const char* kFragmentShadow = R"(
out vec4 fragColour;
void main() { fragColour = vec4(1.0); }
)";

const char* kVertexSky = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kFragmentSky = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
out vec4 fragColour;
void main() {
  vec4 w = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(w.xyz / w.w);
  float y = dir.y;
  vec3 c = y > 0.0 ? mix(uHorizon, uTop, pow(min(y * 1.3, 1.0), 0.6)) : mix(uHorizon, uGround, min(-y * 6.0, 1.0));
  float s = max(dot(dir, -uSunDir), 0.0);
  c += vec3(1.0, 0.9, 0.7) * (pow(s, 600.0) * 1.2 + pow(s, 10.0) * 0.2);
  fragColour = vec4(c, 1.0);
}
)";

const char* kVertexBlob = R"(
in vec3 aPos;
in vec2 aUV;
uniform mat4 uViewProj;
out vec2 vUV;
void main() {
  vUV = aUV;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kFragmentBlob = R"(
in vec2 vUV;
out vec4 fragColour;
void main() {
  float r = dot(vUV, vUV);
  fragColour = vec4(0.0, 0.0, 0.0, 0.5 * clamp(1.0 - r, 0.0, 1.0));
}
)";

}  // namespace

std::string assemble(Dialect d, Stage s, std::string_view defines, std::string_view body) {
  std::string text;
  if (d == Dialect::Gles300) {
    // ES has no default float precision in fragment shaders and none at all for
    // shadow samplers; highp everywhere keeps the desktop's results.
    text = "#version 300 es\n#define MA_GLES 1\nprecision highp float;\nprecision highp int;\n"
           "precision highp sampler2D;\nprecision highp sampler2DShadow;\n";
  } else {
    text = "#version 330 core\n";
  }
  text += s == Stage::Vertex ? "#define MA_VERTEX 1\n" : "#define MA_FRAGMENT 1\n";
  text += defines;
  text += "#line 1\n";
  text += body;
  return text;
}

const std::vector<ProgramSource>& all() {
  static const std::vector<ProgramSource> programs = [] {
    const std::vector<std::string> meshAttributes = {"aPos", "aNormal", "aPaint", "aPattern", "aM0", "aM1", "aM2", "aM3"};
    const std::vector<Variant> plain = {Variant{}};
    return std::vector<ProgramSource>{
        {"flat", kVertex3D, kFragment3D, {"aPos", "aNormal", "aShade"}, plain},
        {"ui", kVertex2D, kFragment2D, {"aPos", "aUV", "aColour"}, plain},
        {"mesh", std::string(kMeshInputs) + kVertexMesh, kFragmentMesh, meshAttributes, plain},
        {"shadow", std::string(kMeshInputs) + kVertexShadow, kFragmentShadow, meshAttributes, plain},
        {"sky", kVertexSky, kFragmentSky, {}, plain},
        {"blob", kVertexBlob, kFragmentBlob, {"aPos", "aUV"}, plain},
    };
  }();
  return programs;
}

const ProgramSource& program(std::string_view name) {
  for (const ProgramSource& p : all())
    if (p.name == name) return p;
  throw std::out_of_range("no shader program named " + std::string(name));
}

}  // namespace client::shaders
