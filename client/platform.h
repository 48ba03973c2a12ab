#pragma once
// What the platform the window runs on hands the game: on Android, SDL's Java
// VM (for the JNI host channel) and the app's own files folder (for the saved
// progress); on the desktop nothing, and the desktop host simulator stands in.
#include <filesystem>
#include <optional>

namespace client {

struct PlatformHost {
  void* javaVm = nullptr;                          // a JavaVM*, on Android
  std::optional<std::filesystem::path> filesDir;  // the app's internal files folder, on Android
};

PlatformHost platformHost();

}  // namespace client
