#include "content/table_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace content {

std::string readTableFile(const std::filesystem::path& file) {
  const std::string name = file.string();
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw ContentError(name + ": cannot be read (" + std::strerror(errno) + ")");
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw ContentError(name + ": cannot be read (" + std::strerror(errno) + ")");
  if (!S_ISREG(st.st_mode)) throw ContentError(name + ": cannot be read (not a regular file)");
  if (static_cast<unsigned long long>(st.st_size) > kMaxTableBytes)
    throw ContentError(name + ": cannot be read (larger than " + std::to_string(kMaxTableBytes) + " bytes)");
  std::string bytes;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw ContentError(name + ": cannot be read (" + std::strerror(errno) + ")");
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
    // It may have grown since fstat.
    if (bytes.size() > kMaxTableBytes)
      throw ContentError(name + ": cannot be read (larger than " + std::to_string(kMaxTableBytes) + " bytes)");
  }
  return bytes;
}

nlohmann::json parseTableJson(const std::string& text, const std::string& file) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    throw ContentError(file + ": not valid JSON (" + e.what() + ")");
  } catch (const nlohmann::json::exception& e) {
    // A number too large for a double (1e400) is not a parse error to the library.
    throw ContentError(file + ": not a usable JSON value (" + e.what() + ")");
  }
}

}  // namespace content
