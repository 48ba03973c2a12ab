#pragma once
// The layer check: reads the rules from the two tables of docs/architecture.md
// (the layer table, "| layer | folders | may include |", and the header table,
// "| headers | only in |") and every #include of the files under the layers'
// folders, and names each include that breaks a rule:
//   - an include of a file in another layer that the including layer's row
//     does not list (an include that runs up or sideways);
//   - a header of the header table (SDL, GL, Bullet, an internal header)
//     included outside the places its row allows.
// Only what is written in backticks in the tables counts; the rest of a cell
// is explanation for the reader. `*` in a "may include" cell allows every layer.
#include <filesystem>
#include <string>
#include <vector>

namespace layers {

struct Layer {
  std::string name;
  std::vector<std::string> folders;  // "engine/", relative to the root, with the slash
  std::vector<std::string> mayInclude;
};

struct HeaderRule {
  std::vector<std::string> patterns;  // globs over the include's text ("SDL*.h", "LinearMath/*")
  std::vector<std::string> onlyIn;    // folders ("client/") or files ("app/main.cpp")
};

struct Rules {
  std::vector<Layer> layers;
  std::vector<HeaderRule> headers;
};

struct Violation {
  std::string file;  // relative to the root
  int line = 0;
  std::string include;
  std::string why;
};

// Reads the tables from markdown text; throws std::runtime_error naming what is
// missing when either table is absent or a row cannot be read.
Rules parseRules(const std::string& markdown);

// Every broken rule under `root` (a source tree holding docs/architecture.md's
// folders), in file and line order.
std::vector<Violation> check(const std::filesystem::path& root, const Rules& rules);

// Glob match: `*` is any run of characters (slashes included), `?` any one.
bool globMatch(std::string_view pattern, std::string_view text);

}  // namespace layers
