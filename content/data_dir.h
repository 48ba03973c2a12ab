#pragma once
// Where the game's content tables are read from. The installed game finds them
// relative to its own program file, so an unpacked or relocated tree works; a
// developer's build finds the source tree's copy through a marker file that the
// build writes beside the program. docs/packaging.md has the order.
#include <filesystem>
#include <string>

namespace content {

// The install layout: <prefix>/bin/monster-arena reads <prefix>/share/monster-arena/data.
inline constexpr const char* kInstalledDataDir = "share/monster-arena/data";
// The build tree's marker: one line, the absolute path of the source tree's content/data.
inline constexpr const char* kBuildTreeMarker = "monster-arena-data-dir.txt";

// The lookup itself, from its inputs: `override` is $MA_CONTENT_DIR (null or
// empty when unset), `program` the running program's own path (empty when it
// cannot be known). When nothing is found, the install layout's path is
// returned so that the error names where the data was expected.
std::filesystem::path findContentDataDir(const char* override, const std::filesystem::path& program);

// The running program's path, from /proc/self/exe; empty where there is none.
std::filesystem::path programPath();

// The folder the tables are read from: $MA_CONTENT_DIR when set, else the
// asset folder a platform set (eng::assets::folder(): an APK's, a browser's),
// else findContentDataDir(nullptr, programPath()).
std::filesystem::path contentDataDir();

}  // namespace content
