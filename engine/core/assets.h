#pragma once
// The game's files (tables, fonts) are read through one reader, which the
// platform may replace: plain files by default; the client installs SDL's
// (client/asset_reader.h), which also reads an Android APK's assets and a
// browser's preloaded files. The asset folder is where they are: set by the
// platform when it fixes one, otherwise found by the game at start-up.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace eng::assets {

// A file that cannot be read; what() is the reason alone ("not a regular file").
struct AssetError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Reader {
 public:
  virtual ~Reader() = default;
  // The whole file, at most maxBytes; throws AssetError. Never waits on a FIFO.
  virtual std::string read(const std::filesystem::path& file, size_t maxBytes) = 0;
};

// Replaces the reader (null: plain files again); the reader outlives its use.
void setReader(Reader* reader);
std::string read(const std::filesystem::path& file, size_t maxBytes);

// The plain-file reader's read, for readers that fall back on it.
std::string readPlainFile(const std::filesystem::path& file, size_t maxBytes);

// The game's asset folder, when one has been set.
void setFolder(std::optional<std::filesystem::path> folder);
std::optional<std::filesystem::path> folder();

}  // namespace eng::assets
