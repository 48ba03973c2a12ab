// layer-check [ROOT]: checks every #include under ROOT (the source tree, "."
// by default) against the tables of ROOT/docs/architecture.md. Prints each
// include that breaks a rule as FILE:LINE; exits 0 when there is none, 1 when
// there are, 2 when the tables cannot be read.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/layers/layer_check.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: layer-check [ROOT]\n");
    return 2;
  }
  std::filesystem::path root = argc == 2 ? argv[1] : ".";
  std::filesystem::path doc = root / "docs" / "architecture.md";
  std::ifstream in(doc);
  if (!in) {
    std::fprintf(stderr, "layer-check: cannot read %s\n", doc.string().c_str());
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  layers::Rules rules;
  try {
    rules = layers::parseRules(text.str());
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "layer-check: %s: %s\n", doc.string().c_str(), ex.what());
    return 2;
  }
  auto broken = layers::check(root, rules);
  for (auto& v : broken)
    std::printf("%s:%d: #include %s: %s\n", v.file.c_str(), v.line, v.include.c_str(), v.why.c_str());
  if (!broken.empty()) {
    std::printf("layer-check: %zu include(s) against docs/architecture.md\n", broken.size());
    return 1;
  }
  std::printf("layer-check: every include keeps to docs/architecture.md\n");
  return 0;
}
