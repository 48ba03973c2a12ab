/*
 * Opens game assets as SDL streams and reads them whole into strings, up to a size limit.
 * openAsset gives a stream, or null with a reason; SdlAssetReader::read turns that reason into an
 * AssetError and otherwise gathers the bytes. useSdlAssets hands the engine one static reader that
 * lives as long as the process.
 */
#include "client/asset_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace client {

namespace {

std::string tooLarge(size_t maxBytes) { return "larger than " + std::to_string(maxBytes) + " bytes"; }

}  // namespace

SDL_RWops* openAsset(const std::filesystem::path& file, std::string& error) {
#ifdef __ANDROID__
  // SDL reads a relative path from the APK's assets.
  if (file.is_relative()) {
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (!rw) error = SDL_GetError();
    return rw;
  }
#endif
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = S_ISREG(st.st_mode) ? std::strerror(errno) : "not a regular file";
    ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    error = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  // SDL_TRUE gives the FILE to the stream, so SDL_RWclose closes it together with its descriptor.
  // If no stream comes back, the FILE is still ours to close.
  SDL_RWops* rw = SDL_RWFromFP(f, SDL_TRUE);
  if (!rw) {
    error = SDL_GetError();
    std::fclose(f);
  }
  return rw;
}

std::string SdlAssetReader::read(const std::filesystem::path& file, size_t maxBytes) {
  std::string error;
  SDL_RWops* rw = openAsset(file, error);
  if (!rw) throw eng::assets::AssetError(error);
  // Closes the stream on every way out of read, including the two throws below.
  struct Closer {
    SDL_RWops* rw;
    ~Closer() { SDL_RWclose(rw); }
  } closer{rw};
  const Sint64 size = SDL_RWsize(rw);
  // An unknown size is negative and passes here; the running check in the loop then holds the
  // limit.
  if (size > 0 && static_cast<unsigned long long>(size) > maxBytes) throw eng::assets::AssetError(tooLarge(maxBytes));
  std::string bytes;
  char buf[8192];
  for (;;) {
    const size_t n = SDL_RWread(rw, buf, 1, sizeof buf);
    if (n == 0) break;
    bytes.append(buf, n);
    // It may have grown since it was measured.
    if (bytes.size() > maxBytes) throw eng::assets::AssetError(tooLarge(maxBytes));
  }
  return bytes;
}

void useSdlAssets() {
  static SdlAssetReader reader;
  eng::assets::setReader(&reader);
#if defined(__ANDROID__)
  if (!eng::assets::folder()) eng::assets::setFolder(std::filesystem::path("data"));
#elif defined(__EMSCRIPTEN__)
  if (!eng::assets::folder()) eng::assets::setFolder(std::filesystem::path("/data"));
#endif
}

}  // namespace client
