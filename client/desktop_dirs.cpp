/*
 * Works out where settings and screenshots belong, and loads and saves the window's settings. An
 * absolute path in the environment wins; pictures then try the user-dirs file, and the last resort
 * is a folder under the home directory. Paths are looked up afresh on each call. Settings are
 * key=value lines, and loading keeps the default for whatever it cannot use.
 */
#include "client/desktop_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace client {
namespace fs = std::filesystem;

namespace {

// HOME wins over the password database; with neither the path is empty, and folders built on it
// come out relative.
fs::path home() {
  const char* h = std::getenv("HOME");
  if (h && *h) return h;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

std::optional<fs::path> absoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  // An empty or relative value counts as unset, so the caller falls back.
  if (v && *v && fs::path(v).is_absolute()) return fs::path(v);
  return std::nullopt;
}

// XDG_PICTURES_DIR="$HOME/Pictures" as xdg-user-dirs writes it.
std::optional<fs::path> userDirsPictures(const fs::path& configHome) {
  // If the file cannot be opened, the first getline fails and the result is nullopt.
  std::ifstream in(configHome / "user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_PICTURES_DIR=";
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    // Only a leading $HOME is expanded, by cutting its 5 characters: with home /home/a,
    // $HOME/Pictures becomes /home/a/Pictures.
    if (v.rfind("$HOME", 0) == 0) v = home().string() + v.substr(5);
    if (!v.empty() && fs::path(v).is_absolute()) return fs::path(v);
  }
  return std::nullopt;
}

fs::path configHome() {
  if (auto c = absoluteEnv("XDG_CONFIG_HOME")) return *c;
  return home() / ".config";
}

}  // namespace

fs::path configFolder() { return configHome() / "monster-arena"; }

fs::path picturesFolder() {
  fs::path base;
  if (auto p = absoluteEnv("XDG_PICTURES_DIR"))
    base = *p;
  else if (auto u = userDirsPictures(configHome()))
    base = *u;
  else
    base = home() / "Pictures";
  return base / "monster-arena";
}

fs::path screenshotName(const fs::path& folder) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  const std::string base = std::string("monster-arena-") + stamp;
  // A second picture within the same second gets the suffix -2, the next -3.
  for (int n = 1;; ++n) {
    fs::path p = folder / (base + (n == 1 ? "" : "-" + std::to_string(n)) + ".png");
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link still counts as a taken name.
    if (!fs::exists(fs::symlink_status(p, ec))) return p;
  }
}

WindowSettings WindowSettings::load(const fs::path& file) {
  WindowSettings s;
  std::ifstream in(file);
  std::string line;
  auto number = [](const std::string& v, int& out, int lo, int hi) {
    int n = 0;
    auto r = std::from_chars(v.data(), v.data() + v.size(), n);
    // The whole value must parse and lie in range: for width, both 800x and 100 leave the default.
    if (r.ec == std::errc() && r.ptr == v.data() + v.size() && n >= lo && n <= hi) out = n;
  };
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "width") number(value, s.width, 320, 16384);
    if (key == "height") number(value, s.height, 200, 16384);
    if (key == "fullscreen" && (value == "0" || value == "1")) s.fullscreen = value == "1";
  }
  return s;
}

bool WindowSettings::save(const fs::path& file) const {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  // Written beside and renamed over: a kill mid-write leaves the old file.
  const fs::path temp = fs::path(file).concat(".tmp-" + std::to_string(::getpid()));
  {
    // The inner scope closes the stream before the rename.
    std::ofstream out(temp, std::ios::trunc);
    out << "width=" << width << "\nheight=" << height << "\nfullscreen=" << (fullscreen ? 1 : 0) << "\n";
    if (!out.flush()) {
      fs::remove(temp, ec);
      return false;
    }
  }
  fs::rename(temp, file, ec);
  if (ec) fs::remove(temp, ec);
  return !ec;
}

}  // namespace client
