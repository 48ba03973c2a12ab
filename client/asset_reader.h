#pragma once
// The game's one asset reader on SDL_RWops: the tables (through
// eng::assets) and the fonts are read with it. A path relative to nothing is
// an asset of the APK on Android; any other path is a file, opened without
// waiting (a FIFO is refused) and only when it is a regular file. In a
// browser the files are the page's preloaded ones.
#include <SDL_rwops.h>

#include <filesystem>
#include <string>

#include "engine/core/assets.h"

namespace client {

// Opens an asset for reading; null with `error` set (the reason alone) when it cannot be.
SDL_RWops* openAsset(const std::filesystem::path& file, std::string& error);

class SdlAssetReader : public eng::assets::Reader {
 public:
  std::string read(const std::filesystem::path& file, size_t maxBytes) override;
};

// Installs the reader for the process, and on the platforms that fix the asset
// folder (Android: the APK's "data"; the browser: the preloaded "/data") sets it.
void useSdlAssets();

}  // namespace client
