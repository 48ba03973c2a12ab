// The layer check on small fixture trees: each planted include that breaks a
// rule is named by file and line, and what keeps to the rules passes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/fixtures.h"
#include "tools/layers/layer_check.h"

namespace {

namespace fs = std::filesystem;

// Serves both as the fixture's architecture document and as the text handed to the parser. The
// prose in the `gameplay` row puts a backquoted name in the third column on purpose: it must not
// be taken for a layer.
const char* kRules = R"(# A house

| layer | folders | may include |
|---|---|---|
| `engine` | `engine/` | only itself |
| `gameplay` | `gameplay/` | `engine`, and `gameplay::Helper` is an explanation, not a layer |
| `frontend` | `frontend/` | `engine` |
| `client` | `client/` | `engine` |
| `app` | `app/` | `client`, `gameplay`, `frontend`, `engine` |
| `tests` | `tests/` | `*` |

| headers | only in |
|---|---|
| SDL: `SDL.h`, `SDL_*.h` | `client/`, `app/main.cpp` |
| `engine/physics/internal.h` | `engine/physics/` |
)";

// A source tree that keeps every rule in kRules, so whatever the check reports after a test adds a
// file comes from that file. Each test builds its own, and the folder goes away with it.
struct Tree {
  testing_support::TempDir dir;
  fs::path root() const { return dir.path(); }
  void write(const std::string& rel, const std::string& text) {
    // The stream below does not create folders, so they have to exist first. It is a temporary,
    // closed at the end of its statement, so the text is on disk before check() reads it.
    fs::create_directories((root() / rel).parent_path());
    std::ofstream(root() / rel) << text;
  }
  Tree() {
    write("docs/architecture.md", kRules);
    write("engine/core/object.h", "#pragma once\n#include <vector>\n");
    write("engine/physics/internal.h", "#pragma once\n#include \"engine/core/object.h\"\n");
    // Names the restricted header twice, by full path and by bare name, from the one folder
    // allowed to include it.
    write("engine/physics/world.cpp", "#include \"engine/physics/internal.h\"\n#include \"internal.h\"\n");
    write("gameplay/Controller.h", "#pragma once\n#include \"engine/core/object.h\"\n");
    write("frontend/Menu.h", "#pragma once\n#include \"engine/core/object.h\"\n");
    write("client/window.cpp", "#include <SDL.h>\n#include <SDL_ttf.h>\n#include \"engine/core/object.h\"\n");
    // Crosses two layers at once, which only the `*` in the `tests` row permits.
    write("tests/any_test.cpp", "#include \"gameplay/Controller.h\"\n#include \"client/window.cpp\"\n");
  }
  // Parses kRules directly rather than the copy written to docs/architecture.md.
  std::vector<layers::Violation> check() { return layers::check(root(), layers::parseRules(kRules)); }
};

TEST(LayerCheck, AFixtureThatKeepsTheRulesPasses) {
  Tree t;
  EXPECT_TRUE(t.check().empty());
}

// One file to add to a clean Tree and the outcome expected of it.
struct Planted {
  const char* name;
  const char* file;
  const char* text;
  int line;             // 0: nothing is wrong
  const char* because;  // part of the reason given
};

const Planted kPlanted[] = {
    {"Upward", "engine/core/engine.cpp", "#include <map>\n#include \"gameplay/Controller.h\"\n", 2,
     "`engine` may not include `gameplay`"},
    {"Sideways", "gameplay/Arena.cpp", "#include \"frontend/Menu.h\"\n", 1, "`gameplay` may not include `frontend`"},
    {"RelativePath", "engine/core/pose.cpp", "#include \"../../gameplay/Controller.h\"\n", 1, "may not include `gameplay`"},
    {"SpacedDirective", "engine/core/time.h", "  #  include   \"gameplay/Controller.h\"\n", 1, "may not include"},
    {"UpToTheClient", "gameplay/Help.cpp", "#include \"client/window.cpp\"\n", 1, "may not include `client`"},
    {"SdlOutsideTheClient", "gameplay/Sound.cpp", "#include <SDL_mixer.h>\n", 1, "only in client/, app/main.cpp"},
    {"InternalHeaderFromOutside", "gameplay/Crash.cpp", "#include \"engine/physics/internal.h\"\n", 1, "only in engine/physics/"},
    {"SdlInTheEntryPoint", "app/main.cpp", "#include <SDL.h>\n", 0, ""},
    {"CommentedOut", "engine/core/log.cpp", "// #include \"gameplay/Controller.h\"\n", 0, ""},
    {"SameLayer", "gameplay/Other.cpp", "#include \"gameplay/Controller.h\"\n#include \"Controller.h\"\n", 0, ""},
    {"MissingHeaderIsNotALayer", "engine/core/gen.cpp", "#include \"generated/version.h\"\n", 0, ""},
};

class PlantedInclude : public ::testing::TestWithParam<Planted> {};

TEST_P(PlantedInclude, IsNamedByFileAndLine) {
  const Planted& p = GetParam();
  Tree t;
  t.write(p.file, p.text);
  auto found = t.check();
  if (p.line == 0) {
    // The message is evaluated only when the expectation fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(found.empty()) << found.front().file << ":" << found.front().line << " " << found.front().why;
    return;
  }
  // ASSERT rather than EXPECT: it leaves the test before found[0] is read from an empty list.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].file, p.file);
  EXPECT_EQ(found[0].line, p.line);
  EXPECT_NE(found[0].why.find(p.because), std::string::npos) << found[0].why;
}

// The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, PlantedInclude, ::testing::ValuesIn(kPlanted),
                         [](const auto& info) { return std::string(info.param.name); });

// Three broken texts: no table at all, the layer table alone, and a layer row with two cells of
// three whose table runs into the headers table without a blank line.
TEST(LayerCheck, TablesThatCannotBeReadAreAnErrorNotAPass) {
  EXPECT_THROW(layers::parseRules("# no tables here\n"), std::runtime_error);
  std::string noHeaders = std::string(kRules).substr(0, std::string(kRules).find("| headers"));
  EXPECT_THROW(layers::parseRules(noHeaders), std::runtime_error);
  EXPECT_THROW(layers::parseRules("| layer | folders | may include |\n|---|---|---|\n| `a` | `a/` |\n"
                                  "| headers | only in |\n|---|---|\n| `x.h` | `a/` |\n"),
               std::runtime_error);
}

TEST(LayerCheck, GlobsMatchWholeNames) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"SDL_*.h", "SDL_ttf.h", true},     {"SDL_*.h", "SDL.h", false},
      {"LinearMath/*", "LinearMath/btVector3.h", true}, {"SDL.h", "SDL.hpp", false},
      {"GL/*", "GLES3/gl3.h", false},     {"a?c", "abc", true},
  };
  for (auto& c : cases) EXPECT_EQ(layers::globMatch(c.pattern, c.text), c.match) << c.pattern << " " << c.text;
}

}  // namespace
