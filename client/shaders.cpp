/*
 * Keeps the renderer's GLSL bodies as strings and gathers them into one table of programs, each
 * with its attribute order and the variants it is built in. The table is made on the first call of
 * all(), and program() looks entries up in it by name. For a variant, assemble() joins the version
 * line, stage define, variant defines and body into text ready to compile. The mesh variants are
 * found by position, so meshVariants(), which lays them out, and meshVariant(), which computes the
 * index, must change together. A varying is declared under the same conditions in the vertex and
 * fragment body of a program, or a variant fails to link.
 */
#include "client/shaders.h"

#include <algorithm>
#include <stdexcept>

namespace client::shaders {

namespace {

// Boxes and wheels in one colour (flames, particles), or (COLOURED) unlit
// boxes in the world each in a colour of its own, all in one draw (the health
// bars over the trucks). Faces are flat, so the light is worked out per vertex.
const char* kVertex3D = R"(
in vec3 aPos;
in vec3 aNormal;
in float aShade;
#ifdef COLOURED
in vec4 aColour;
out vec4 vColour;
#endif
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormal;
uniform vec3 uLight;
uniform float uUnlit;
out vec3 vWorld;
flat out float vLight;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vec3 n = normalize(uNormal * aNormal);
  float d = max(dot(n, -uLight), 0.0);
#ifdef COLOURED
  vColour = aColour;
  vLight = 1.0;
#else
  vLight = mix(0.30 + 0.12 * (0.5 + 0.5 * n.y) + 0.62 * d, 1.0, uUnlit) * aShade;
#endif
  gl_Position = uViewProj * w;
}
)";

// The checker darkens every other cube of 4 world units by uChecker; the 0.001 keeps a face lying
// exactly on a multiple of 4 from flickering between two cells. Haze starts 120 units from the eye
// and grows evenly to a cap of 0.85: at 330 units it is (330 - 120) / 420 = 0.5. Alpha is left out
// of the haze, so a faded box keeps its transparency.
const char* kFragment3D = R"(
in vec3 vWorld;
flat in float vLight;
#ifdef COLOURED
in vec4 vColour;
#endif
uniform vec4 uColour;
uniform float uChecker;
uniform vec3 uEye;
uniform vec4 uFog;
out vec4 fragColour;
void main() {
#ifdef COLOURED
  vec4 colour = vColour;
#else
  vec4 colour = uColour;
#endif
  vec3 q = floor(vWorld / 4.0 + 0.001);
  vec3 c = colour.rgb * vLight * (1.0 - uChecker * mod(q.x + q.y + q.z, 2.0));
  float f = clamp((length(vWorld - uEye) - 120.0) / 420.0, 0.0, 0.85);
  fragColour = vec4(mix(c, uFog.rgb, f), colour.a);
}
)";

// The UI: flat or gradient triangles, and (TEXTURED) a texture's alpha tinted.
const char* kVertex2D = R"(
in vec2 aPos;
in vec2 aUV;
in vec4 aColour;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColour;
void main() {
  // At the near plane: drawn before the world with depth writes on, the opaque
  // parts hide what lies under them. The UI itself draws with no depth test.
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, -1.0, 1.0);
  vUV = aUV;
  vColour = aColour;
}
)";

// The textured variant reads only the texture's alpha, so the colour comes wholly from the
// vertices and whatever the texture holds in its other channels has no effect.
const char* kFragment2D = R"(
in vec2 vUV;
in vec4 vColour;
uniform sampler2D uTex;
out vec4 fragColour;
void main() {
#ifdef TEXTURED
  fragColour = vec4(vColour.rgb, vColour.a * texture(uTex, vUV).a);
#else
  fragColour = vColour;
#endif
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

// The lit pass, one program per kind of surface (plain, PATTERN_DIRT,
// PATTERN_BANDS for stripes, slats and tread, PATTERN_CROWD), shadow kernel
// (SHADOW_TAPS 0 or 1) and haze (FOG 1; 0 where all that is drawn lies nearer
// than the haze begins, which leaves the same pixels). Faces are flat, so paint, light and the pattern's
// texture coordinates are all worked out per vertex; a pixel reads at most its
// pattern's texture and the shadow map. The patterns are textures made at load
// (client/patterns.cpp), tiled in world space.
const char* kVertexMesh = R"(
#if defined(PATTERN_DIRT) || defined(PATTERN_BANDS) || defined(PATTERN_CROWD)
#define PATTERNED 1
#endif
uniform mat4 uViewProj;
uniform mat4 uShadowVP;
uniform vec4 uPalette[8];
uniform float uKeep;  // 1 - burnt
uniform vec3 uBurntColour;  // the char's colour times burnt
uniform vec3 uSunDir;
uniform vec3 uSunColour;
uniform vec3 uAmbient;
uniform vec3 uGround;
uniform vec3 uEye;
#if FOG
out vec3 vToEye;
#endif
// What a pixel's colour is: plain, its face's colour (vColour); dirt without
// a shadow map, the dirt's value times vColour plus vAdd; else the pattern
// over vPaint, charred, times vLight. The sun's share (vSun) is what a shadow takes away.
#if !defined(PATTERNED) || (defined(PATTERN_DIRT) && SHADOW_TAPS == 0)
flat out vec3 vColour;
#else
flat out vec3 vPaint;
flat out vec3 vLight;
#endif
#if defined(PATTERN_DIRT) && SHADOW_TAPS == 0
flat out vec3 vAdd;
#endif
#if SHADOW_TAPS > 0
flat out vec3 vSun;
out vec3 vShadow;
#endif
#ifdef PATTERNED
out vec2 vPattern;
#endif
#ifdef PATTERN_BANDS
flat out vec3 vBand;  // how much of the strip's red, green and blue this face takes
#endif
#ifdef PATTERN_CROWD
flat out float vTop;
#endif
void main() {
  mat4 m = mat4(aM0, aM1, aM2, aM3);
  vec4 w = m * vec4(aPos, 1.0);
  vec3 n = normalize(mat3(m) * aNormal);
  vec4 paint = uPalette[int(aPaint + 0.5)];
  // Faces are flat: their light, glow and char are the same all over, so they
  // are folded here and a pixel works out only its pattern and its shadow.
  float glow = paint.a * uKeep;
  vec3 light = (1.0 - glow) * mix(uGround * 0.8, uAmbient, 0.5 + 0.5 * n.y) + glow;
  vec3 sun = (1.0 - glow) * uSunColour * max(dot(n, -uSunDir), 0.0);
#if SHADOW_TAPS == 0
  light += sun;
#endif
#if !defined(PATTERNED)
  vec3 base = paint.rgb * uKeep + uBurntColour;
  vColour = base * light;
#if SHADOW_TAPS > 0
  vSun = base * sun;
#endif
#elif defined(PATTERN_DIRT) && SHADOW_TAPS == 0
  // Packed dirt as a multiplier round 1, stored over 0..2.5.
  vColour = paint.rgb * vec3(1.02, 1.0, 0.96) * (2.5 * uKeep) * light;
  vAdd = uBurntColour * light;
#else
  vPaint = paint.rgb;
  vLight = light;
#if SHADOW_TAPS > 0
  vSun = sun;
#endif
#endif
#if FOG
  vToEye = w.xyz - uEye;
#endif
#if SHADOW_TAPS > 0
  // An orthographic sun: the map's coordinates are linear over a face.
  vShadow = (uShadowVP * w).xyz * 0.5 + 0.5 - vec3(0.0, 0.0, 0.0012);
#endif
#if defined(PATTERN_DIRT)
  vPattern = w.xz / 144.0;
#elif defined(PATTERN_BANDS)
  // Hazard stripes (2) across the diagonal, grille slats (4) up the face, tyre tread (5) across.
  vBand = vec3(1.0 - step(0.5, abs(aPattern - 2.0)), 1.0 - step(0.5, abs(aPattern - 4.0)),
               1.0 - step(0.5, abs(aPattern - 5.0)));
  float diagonal = w.x + w.y + w.z;
  vPattern = vec2(vBand.x * diagonal / 1.6 + vBand.y * w.y * 9.0 + vBand.z * diagonal * 2.5, 0.5);
#elif defined(PATTERN_CROWD)
  // Seats 0.8 m wide and 1.1 m high along the stand's face; the texture holds 32 x 16 of them.
  vPattern = vec2(abs(n.x) > abs(n.z) ? w.z : w.x, w.y) / vec2(0.8 * 32.0, 1.1 * 16.0);
  vTop = step(0.5, abs(n.y));
#endif
  gl_Position = uViewProj * w;
}
)";

// With a shadow map the sun's share arrives apart from the other light and is scaled by sh: 1
// keeps all of it, 0 leaves only vLight. Without one the vertex stage has already added the sun.
// Dirt is stored divided by 2.5, so a texel of 0.4 leaves the paint's brightness as it is. That
// 2.5 and the dirt tint are applied here with shadows but in kVertexMesh without, so a change to
// either belongs in both places.
const char* kFragmentMesh = R"(
#if defined(PATTERN_DIRT) || defined(PATTERN_BANDS) || defined(PATTERN_CROWD)
#define PATTERNED 1
#endif
#if FOG
in vec3 vToEye;
#endif
#if !defined(PATTERNED) || (defined(PATTERN_DIRT) && SHADOW_TAPS == 0)
flat in vec3 vColour;
#else
flat in vec3 vPaint;
flat in vec3 vLight;
#endif
#if defined(PATTERN_DIRT) && SHADOW_TAPS == 0
flat in vec3 vAdd;
#endif
#if SHADOW_TAPS > 0
flat in vec3 vSun;
in vec3 vShadow;
uniform sampler2DShadow uShadow;
#endif
#ifdef PATTERNED
in vec2 vPattern;
uniform sampler2D uPattern;
#endif
#ifdef PATTERN_BANDS
flat in vec3 vBand;
#endif
#ifdef PATTERN_CROWD
flat in float vTop;
#endif
uniform vec3 uStripe;
uniform float uKeep;
uniform vec3 uBurntColour;
#if FOG
uniform vec3 uFogColour;
uniform vec2 uFog;
#endif
out vec4 fragColour;
void main() {
#if SHADOW_TAPS == 1
  float sh = texture(uShadow, vShadow);
#endif
#if !defined(PATTERNED)
  vec3 c = vColour;
#if SHADOW_TAPS > 0
  c += vSun * sh;
#endif
#elif defined(PATTERN_DIRT) && SHADOW_TAPS == 0
  vec3 c = texture(uPattern, vPattern).r * vColour + vAdd;
#else
  vec3 base = vPaint;
#if defined(PATTERN_DIRT)
  base *= texture(uPattern, vPattern).r * 2.5 * vec3(1.02, 1.0, 0.96);
#elif defined(PATTERN_BANDS)
  // The stripe colour over the paint by red; slats and tread as multipliers (green, blue).
  vec3 t = texture(uPattern, vPattern).rgb;
  base = mix(base * (1.0 + vBand.y * (t.g - 1.0) + vBand.z * (t.b - 1.0)), uStripe, vBand.x * t.r);
#elif defined(PATTERN_CROWD)
  // Spectators premultiplied by their cover; the seat tops are bare and darker.
  // A finer level than the footprint asks for keeps far faces as lively as near ones.
  vec4 t = texture(uPattern, vPattern, -1.0) * (1.0 - vTop);
  base = (base * (1.0 - t.a) + t.rgb) * (1.0 - 0.2 * vTop);
#endif
  base = base * uKeep + uBurntColour;
#if SHADOW_TAPS > 0
  vec3 c = base * (vLight + vSun * sh);
#else
  vec3 c = base * vLight;
#endif
#endif
#if FOG
  float f = smoothstep(uFog.x, uFog.y, length(vToEye)) * 0.94;
  fragColour = vec4(mix(c, uFogColour, f), 1.0);
#else
  fragColour = vec4(c, 1.0);
#endif
}
)";

// Has no inputs of its own: aPos and the matrix columns come from kMeshInputs, which all() puts in
// front. The instance matrix is built from the same four columns as in the lit pass, so a caster
// lands where its mesh does.
const char* kVertexShadow = R"(
uniform mat4 uViewProj;
void main() {
  gl_Position = uViewProj * mat4(aM0, aM1, aM2, aM3) * vec4(aPos, 1.0);
}
)";

// Depth is written by the rasteriser without help from the shader, so main has nothing to do. The
// colour output is never assigned, and its value must not be relied on.
const char* kFragmentShadow = R"(
out vec4 fragColour;
void main() {}
)";

// The sky gradient and the sun's glow, drawn after the opaque world at the far
// plane, so only the pixels the world left open are shaded.
const char* kVertexSky = R"(
uniform mat4 uInvViewProj;
out vec4 vRay;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vRay = uInvViewProj * vec4(p, 1.0, 1.0);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The divide by w is done per pixel because vRay is only linear across the triangle before it. The
// result is used as a direction, so uInvViewProj has to come from a view without the eye's
// translation. The sky reaches uTop at y = 1 / 1.3, about 0.77, and uGround at y = -1/6. The
// glow's factors add up to powers: 512 + 64 + 16 + 8 = 600 for the tight disc, 8 + 2 = 10 for the
// wide halo.
const char* kFragmentSky = R"(
in vec4 vRay;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
out vec4 fragColour;
void main() {
  vec3 dir = normalize(vRay.xyz / vRay.w);
  float y = dir.y;
  // The gradient's curve (about y to the 0.6) and the glow's powers by
  // products: a software rasteriser pays dearly for each pow.
  float u = sqrt(clamp(y * 1.3, 0.0, 1.0));
  vec3 c = y > 0.0 ? mix(uHorizon, uTop, u * (0.83 + 0.17 * u)) : mix(uHorizon, uGround, min(-y * 6.0, 1.0));
  float s = max(dot(dir, -uSunDir), 0.0);
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16, s64 = s32 * s32;
  float s128 = s64 * s64, s256 = s128 * s128, s512 = s256 * s256;
  c += vec3(1.0, 0.9, 0.7) * (s512 * s64 * s16 * s8 * 1.2 + s8 * s2 * 0.2);
  fragColour = vec4(c, 1.0);
}
)";

// There is no model matrix: the corners must already be in world space.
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

// aUV has to be 0 at the disc's middle and 1 at its rim; the corners of a quad lie beyond 1 and
// come out fully transparent. Halfway through the soft edge, at r = 0.85, the alpha is 0.3.
const char* kFragmentBlob = R"(
in vec2 vUV;
out vec4 fragColour;
void main() {
  // Dark across most of the disc, soft only towards its rim.
  float r = length(vUV);
  fragColour = vec4(0.0, 0.0, 0.0, 0.6 * (1.0 - smoothstep(0.7, 1.0, r)));
}
)";

// The effects' soft sprites: a falloff texture's clean (red) or cloudy (green)
// channel as coverage, premultiplied so that one blend serves both smoke over
// the world and fire adding its light (glow 1 writes no alpha).
const char* kVertexSprite = R"(
in vec3 aPos;
in vec2 aUV;
in vec4 aColour;
in vec2 aShape;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColour;
out vec2 vShape;
void main() {
  vUV = aUV * 0.5 + 0.5;
  vColour = aColour;
  vShape = aShape;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Needs a blend of one and one-minus-source-alpha, since the colour is already multiplied by a.
// With coverage 0.8 and vertex alpha 0.5, a is 0.4: at glow 0 the background keeps 0.6 of itself,
// at glow 1 the alpha written is 0 and the background stays whole under the added light.
const char* kFragmentSprite = R"(
in vec2 vUV;
in vec4 vColour;
in vec2 vShape;
uniform sampler2D uFalloff;
out vec4 fragColour;
void main() {
  vec2 t = texture(uFalloff, vUV).rg;
  float a = mix(t.r, t.g, vShape.x) * vColour.a;
  fragColour = vec4(vColour.rgb * a, a * (1.0 - vShape.y));
}
)";

// Indexed by the surface number that surfaceOf() returns; the plain kind has no define of its own.
const char* const kSurfaceDefines[kSurfaceKinds] = {"", "PATTERN_DIRT", "PATTERN_BANDS", "PATTERN_CROWD"};
// Same order as kSurfaceDefines; these become the first part of a variant's name.
const char* const kSurfaceNames[kSurfaceKinds] = {"plain", "dirt", "bands", "crowd"};

// Lists 4 surfaces x 2 kernels x 2 haze settings = 16 variants, with the surface changing slowest
// and the haze fastest. The hazy one of each pair comes first, which is why meshVariant() adds 1
// for a clear one.
std::vector<Variant> meshVariants() {
  std::vector<Variant> v;
  for (int p = 0; p < kSurfaceKinds; ++p)
    for (int taps : kShadowTaps)
      for (int fog : {1, 0}) {
        // Both macros are written out even when 0, because the bodies test their values with #if
        // and GLSL does not promise to read an undefined name as 0.
        std::string d = "#define SHADOW_TAPS " + std::to_string(taps) + "\n#define FOG " + std::to_string(fog) + "\n";
        // The bodies ask whether a pattern macro is defined, not what it is, so a kind is switched
        // off by leaving its line out; defining it as 0 would still switch it on.
        if (*kSurfaceDefines[p]) d += std::string("#define ") + kSurfaceDefines[p] + " 1\n";
        v.push_back({std::string(kSurfaceNames[p]) + "_shadow" + std::to_string(taps) + (fog ? "" : "_clear"), d});
      }
  return v;
}

}  // namespace

// The order is fixed by the language and the bodies: #version has to come before everything else,
// precision before the first declaration that needs it, and the defines before the #if lines that
// test them.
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
  // Copied as it stands, so the last define must end in a newline; otherwise the #line directive
  // would become part of it.
  text += defines;
  // Restarts the compiler's line count, so an error message gives the line within the body
  // whatever the dialect or number of defines in front.
  text += "#line 1\n";
  text += body;
  return text;
}

// The static is filled once, on the first call, and never changed after, so references into it
// stay good for the rest of the run.
const std::vector<ProgramSource>& all() {
  static const std::vector<ProgramSource> programs = [] {
    // The position in this list is the attribute's location: aPos is 0 and the matrix columns are
    // 4 to 7. The shadow program takes the same list, so one vertex layout fits both passes. A
    // name inserted in the middle moves all those after it.
    const std::vector<std::string> meshAttributes = {"aPos", "aNormal", "aPaint", "aPattern", "aM0", "aM1", "aM2", "aM3"};
    const std::vector<Variant> plain = {Variant{}};
    // An attribute may be listed that a variant does not declare, as aColour is for the plain
    // "flat" program: GL accepts binding a name the shader lacks. The sky lists none because it
    // makes its one triangle from gl_VertexID.
    return std::vector<ProgramSource>{
        {"flat", kVertex3D, kFragment3D, {"aPos", "aNormal", "aShade", "aColour"},
         {Variant{}, Variant{"coloured", "#define COLOURED 1\n"}}},
        {"ui", kVertex2D, kFragment2D, {"aPos", "aUV", "aColour"}, {Variant{}, Variant{"textured", "#define TEXTURED 1\n"}}},
        {"mesh", std::string(kMeshInputs) + kVertexMesh, kFragmentMesh, meshAttributes, meshVariants()},
        {"shadow", std::string(kMeshInputs) + kVertexShadow, kFragmentShadow, meshAttributes, plain},
        {"sky", kVertexSky, kFragmentSky, {}, plain},
        {"blob", kVertexBlob, kFragmentBlob, {"aPos", "aUV"}, plain},
        {"sprite", kVertexSprite, kFragmentSprite, {"aPos", "aUV", "aColour", "aShape"}, plain},
    };
  }();
  return programs;
}

// Hazard, grille and tread (2, 4 and 5) all give 2; within that program the vertex stage tells
// them apart by aPattern.
int surfaceOf(int pattern) {
  // None, Dirt, Hazard, Crowd, Grille, Tread
  static const int kSurface[kPatternKinds] = {0, 1, 2, 3, 2, 2};
  // The range is checked before the table is read, so -1 or 6 is drawn plain.
  return pattern >= 0 && pattern < kPatternKinds ? kSurface[pattern] : 0;
}

// Repeats the nesting of meshVariants() as arithmetic. Bands (2) with one tap and no haze is (2 *
// 2 + 1) * 2 + 1 = 11, the entry named "bands_shadow1_clear".
size_t meshVariant(int surface, int taps, bool fog) {
  // Steps to the first kernel with at least the taps asked for and stops at the last one, so 4
  // taps gets the one-tap kernel. This needs kShadowTaps in rising order.
  size_t t = 0;
  while (t + 1 < kShadowTaps.size() && kShadowTaps[t] < taps) ++t;
  // An out-of-range surface is pulled to the nearest end, so 9 becomes crowd, whereas surfaceOf()
  // turns an unknown pattern into plain.
  return (size_t(std::clamp(surface, 0, kSurfaceKinds - 1)) * kShadowTaps.size() + t) * 2 + (fog ? 0 : 1);
}

// Walks the table comparing whole names, case included. The reference points into the static
// table, so the caller may keep it.
const ProgramSource& program(std::string_view name) {
  for (const ProgramSource& p : all())
    if (p.name == name) return p;
  throw std::out_of_range("no shader program named " + std::string(name));
}

}  // namespace client::shaders
