#pragma once
// Every shader the renderer builds, written once in the subset that GLSL ES
// 3.00 (phones, WebGL2) and desktop GLSL 3.30 share. The version line and the
// precision statements are chosen when the program is built, from the context
// we got; a body never has its own. docs/client.md lists the rules.
// No GL here, so a test can hand the very same text to an offline compiler.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace client::shaders {

enum class Dialect { Gles300, Gl330 };
enum class Stage { Vertex, Fragment };

// One way a program is built: a name and the #define lines put before its body.
struct Variant {
  std::string name;     // "" for the plain program
  std::string defines;  // e.g. "#define PATTERN_DIRT 1\n"
};

struct ProgramSource {
  std::string name;
  std::string vertex;    // body only: no #version, no precision
  std::string fragment;
  std::vector<std::string> attributes;  // bound to locations 0, 1, ... in this order
  std::vector<Variant> variants;        // at least one
};

// The text handed to the compiler: version line and precision for the
// dialect, a MA_GLES define on phones, the variant's defines, the body.
std::string assemble(Dialect d, Stage s, std::string_view defines, std::string_view body);

// Every program the renderer can build, with every variant it builds.
const std::vector<ProgramSource>& all();
// The mesh program comes in one variant per kind of surface, shadow kernel and haze
// (none, or one hardware-filtered tap: a 2 x 2 filtered comparison). The six patterns
// (eng::render::Pattern, None to Tread) are drawn by four kinds: plain, dirt,
// bands (hazard stripes, grille slats and tyre tread share one strip) and crowd.
inline constexpr int kPatternKinds = 6;
inline constexpr int kSurfaceKinds = 4;
inline constexpr std::array<int, 2> kShadowTaps = {0, 1};
int surfaceOf(int pattern);  // 0 plain, 1 dirt, 2 bands, 3 crowd
// Index into the "mesh" program's variants (taps rounded up to a kernel there is).
// Each comes with the horizon's haze and without it (for what lies nearer than
// the haze begins: the same pixels for less work).
size_t meshVariant(int surface, int taps, bool fog = true);

// One of them by name; throws std::out_of_range for an unknown name.
const ProgramSource& program(std::string_view name);

}  // namespace client::shaders
