// The preference file as the store reads it at start: any bytes. A file the
// store wrote back must read again to the same keys without a single complaint.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"

namespace fs = std::filesystem;

namespace {
const fs::path& folder() {
  static fs::path dir = [] {
    std::string pattern = (fs::exists("/dev/shm") ? std::string("/dev/shm") : fs::temp_directory_path().string()) +
                          "/ma-prefs-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    return fs::path(pattern);
  }();
  return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path file = folder() / eng::PrefStore::kFileName;
  for (auto& entry : fs::directory_iterator(folder())) fs::remove_all(entry.path());
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));

  std::vector<std::pair<std::string, int32_t>> read;
  {
    eng::PrefStore store(file);
    read = store.entries();
    if (!store.persistIfDirty()) std::abort();  // a damaged file is replaced by a clean one
  }
  int complaints = 0;
  int sink = eng::log::addSink([&](eng::LogLevel level, const std::string&) {
    if (level != eng::LogLevel::Info) ++complaints;
  });
  eng::PrefStore again(file);
  eng::log::removeSink(sink);
  if (again.entries() != read || complaints != 0 || again.dirty()) std::abort();
  return 0;
}
