/*
 * Reads whole files into strings through a replaceable reader. A call to read goes to the
 * installed Reader, or to readPlainFile when there is none, which checks type and size before and
 * during the read and reports failure by throwing AssetError. The reader pointer is atomic and the
 * folder sits behind a mutex.
 */
#include "engine/core/assets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace eng::assets {

namespace {

std::atomic<Reader*> gReader{nullptr};
std::mutex gFolderMutex;
std::optional<std::filesystem::path> gFolder;

std::string tooLarge(size_t maxBytes) { return "larger than " + std::to_string(maxBytes) + " bytes"; }

}  // namespace

std::string readPlainFile(const std::filesystem::path& file, size_t maxBytes) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw AssetError(std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw AssetError(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) throw AssetError("not a regular file");
  // An early refusal before any byte is read; a file of exactly maxBytes passes.
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) throw AssetError(tooLarge(maxBytes));
  std::string bytes;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      // A signal cut the read short before any data came, so it is simply tried again.
      if (errno == EINTR) continue;
      throw AssetError(std::strerror(errno));
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
    // It may have grown since fstat.
    if (bytes.size() > maxBytes) throw AssetError(tooLarge(maxBytes));
  }
  return bytes;
}

void setReader(Reader* reader) { gReader.store(reader); }

std::string read(const std::filesystem::path& file, size_t maxBytes) {
  // Loaded once into r, so a setReader between the test and the call cannot turn it null.
  if (Reader* r = gReader.load()) return r->read(file, maxBytes);
  return readPlainFile(file, maxBytes);
}

void setFolder(std::optional<std::filesystem::path> folder) {
  std::lock_guard<std::mutex> lock(gFolderMutex);
  gFolder = std::move(folder);
}

std::optional<std::filesystem::path> folder() {
  std::lock_guard<std::mutex> lock(gFolderMutex);
  return gFolder;
}

}  // namespace eng::assets
