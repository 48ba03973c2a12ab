// Every shader program, in every variant the renderer builds, compiled and
// linked stage to stage as GLSL ES 3.00 and as desktop GLSL 3.30 by the
// reference compiler (glslangValidator), from exactly the text the renderer
// hands the driver. A window test cannot show this: the desktop driver here
// accepts desktop-only code that a phone or a browser rejects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client/shaders.h"
#include "tests/support/fixtures.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using client::shaders::Dialect;
using client::shaders::Stage;

std::string findOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string d; std::getline(dirs, d, ':');) {
    fs::path p = fs::path(d.empty() ? "." : d) / name;
    if (fs::exists(p)) return p.string();
  }
  return {};
}

struct Compiled {
  int status = -1;
  std::string output;
};

// Writes both stages into `dir` and has the compiler check and link them.
Compiled validate(const fs::path& dir, Dialect d, const std::string& defines, const std::string& vertex,
                  const std::string& fragment) {
  std::string tool = findOnPath("glslangValidator");
  if (tool.empty()) return {-1, "glslangValidator is not on PATH (Debian's glslang-tools, scripts/setup.sh)"};
  fs::path vs = dir / "shader.vert", frag = dir / "shader.frag", out = dir / "out.txt";
  std::ofstream(vs) << client::shaders::assemble(d, Stage::Vertex, defines, vertex);
  std::ofstream(frag) << client::shaders::assemble(d, Stage::Fragment, defines, fragment);
  int rc = testing_support::runProgram({tool, "-l", vs.string(), frag.string()}, out.string(), out.string());
  return {rc, testing_support::readFile(out)};
}

const char* dialectName(Dialect d) { return d == Dialect::Gles300 ? "es300" : "gl330"; }

struct Case {
  std::string program;
  client::shaders::Variant variant;
  Dialect dialect;
};

std::vector<Case> everyCase() {
  std::vector<Case> cases;
  for (const auto& p : client::shaders::all())
    for (const auto& v : p.variants)
      for (Dialect d : {Dialect::Gles300, Dialect::Gl330}) cases.push_back({p.name, v, d});
  return cases;
}

class ShaderDialect : public testing::TestWithParam<Case> {};

TEST_P(ShaderDialect, CompilesAndLinks) {
  const Case& c = GetParam();
  testing_support::TempDir dir;
  const auto& p = client::shaders::program(c.program);
  Compiled r = validate(dir.path(), c.dialect, c.variant.defines, p.vertex, p.fragment);
  EXPECT_EQ(r.status, 0) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Every, ShaderDialect, testing::ValuesIn(everyCase()),
                         [](const testing::TestParamInfo<Case>& info) {
                           std::string n = info.param.program + (info.param.variant.name.empty() ? "" : "_") +
                                           info.param.variant.name + "_" + dialectName(info.param.dialect);
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// What a desktop driver lets through and a phone refuses: the check must be as
// strict as the phone, or the table above proves nothing.
struct DesktopOnly {
  const char* what;
  const char* fragment;
};

class DesktopOnlyCode : public testing::TestWithParam<DesktopOnly> {};

TEST_P(DesktopOnlyCode, PassesAsDesktopAndFailsAsEs) {
  const std::string vertex = "in vec3 aPos;\nvoid main() { gl_Position = vec4(aPos, 1.0); }\n";
  testing_support::TempDir dir;
  Compiled desktop = validate(dir.path(), Dialect::Gl330, "", vertex, GetParam().fragment);
  EXPECT_EQ(desktop.status, 0) << desktop.output;
  Compiled es = validate(dir.path(), Dialect::Gles300, "", vertex, GetParam().fragment);
  EXPECT_NE(es.status, 0) << GetParam().what << " was accepted as GLSL ES 3.00";
  EXPECT_NE(es.output.find("ERROR"), std::string::npos) << es.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopOnlyCode,
    testing::Values(
        DesktopOnly{"an int where a float belongs", "out vec4 c;\nvoid main() { float f = 1; c = vec4(f); }\n"},
        DesktopOnly{"a texture call of the old kind",
                    "uniform sampler2D t;\nout vec4 c;\nvoid main() { c = texture2D(t, vec2(0.5)); }\n"},
        DesktopOnly{"a float compared with an int",
                    "out vec4 c;\nvoid main() { float x = 2.0; c = vec4(x > 1 ? 1.0 : 0.0); }\n"}),
    [](const testing::TestParamInfo<DesktopOnly>& info) { return "case" + std::to_string(info.index); });

}  // namespace
