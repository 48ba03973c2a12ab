#include "content/data_dir.h"

#include "engine/core/assets.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace content {

namespace fs = std::filesystem;

namespace {

bool isDir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// The marker's one line, when `dir` holds a marker naming an absolute folder.
fs::path markedDataDir(const fs::path& dir) {
  // Only a regular file: a FIFO or a device in its place would hold the start.
  std::error_code ec;
  if (!fs::is_regular_file(dir / kBuildTreeMarker, ec)) return {};
  std::ifstream in(dir / kBuildTreeMarker);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  fs::path p(line);
  return p.is_absolute() ? p : fs::path();
}

}  // namespace

fs::path findContentDataDir(const char* override, const fs::path& program) {
  if (override && *override) return override;
  if (program.empty()) return kInstalledDataDir;
  const fs::path bin = program.parent_path();
  const fs::path installed = bin.parent_path() / kInstalledDataDir;
  if (isDir(installed)) return installed;
  // Test and benchmark programs sit one folder below the build tree's top, so
  // the marker is looked for beside the program and one folder up.
  for (const fs::path& dir : {bin, bin.parent_path()})
    if (fs::path marked = markedDataDir(dir); !marked.empty()) return marked;
  return installed;
}

fs::path programPath() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : p;
}

fs::path contentDataDir() {
  const char* override = std::getenv("MA_CONTENT_DIR");
  if (!(override && *override))
    if (auto set = eng::assets::folder()) return *set;
  return findContentDataDir(override, programPath());
}

}  // namespace content
