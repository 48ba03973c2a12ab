#pragma once
// Where a desktop game keeps what is not its progress, by the XDG rules: its
// settings, and the player's pictures. And the window's own small settings file.
#include <filesystem>
#include <optional>

namespace client {

// $XDG_CONFIG_HOME/monster-arena (an absolute value only), else ~/.config/monster-arena.
std::filesystem::path configFolder();
// The player's pictures folder, then monster-arena inside it: $XDG_PICTURES_DIR,
// else XDG_PICTURES_DIR in ~/.config/user-dirs.dirs (what xdg-user-dir reads),
// else ~/Pictures.
std::filesystem::path picturesFolder();
// A new file name in `folder` for a screenshot taken now:
// monster-arena-YYYYMMDD-HHMMSS.png, with -2, -3 ... when taken.
std::filesystem::path screenshotName(const std::filesystem::path& folder);

// The window as the player left it: its size (when not full screen) and
// whether it was full screen. A small text file, "key=value" lines.
struct WindowSettings {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  static constexpr const char* kFileName = "window.txt";
  // Missing or damaged lines keep the defaults; sizes are held to 320 x 200 .. 16384.
  static WindowSettings load(const std::filesystem::path& file);
  // False when the file cannot be written (the folder is made first).
  bool save(const std::filesystem::path& file) const;
};

}  // namespace client
