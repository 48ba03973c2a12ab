// Console command lines on a fresh headless game per input. Any line may only be
// answered or refused (ConsoleError); long runs (frames, wait) are cut short here,
// as the fuzzer looks for faults in the parsing, not for slow scripts.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/commands.h"
#include "app/console.h"
#include "app/errors.h"

namespace fs = std::filesystem;

namespace {
const fs::path& dataDir() {
  static fs::path dir = [] {
    std::string pattern = fs::temp_directory_path().string() + "/ma-console-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    return fs::path(pattern);
  }();
  return dir;
}

// Keeps `frames N` and `wait S` short; everything else goes through unchanged.
bool tooLong(const std::string& line) {
  std::istringstream in(line);
  std::string word, arg;
  in >> word >> arg;
  if (word != "frames" && word != "wait") return false;
  char* end = nullptr;
  double v = std::strtod(arg.c_str(), &end);
  return !(v <= (word == "frames" ? 120.0 : 2.0));  // NaN and huge counts are cut too
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  // Every input starts from a fresh install: nothing saved by the one before.
  for (auto& entry : fs::directory_iterator(dataDir())) fs::remove_all(entry.path());
  std::ostringstream out, err;
  app::Console console(out, err);
  app::Options options;
  options.headless = true;
  options.dataDir = dataDir();
  try {
    console.start(options);
  } catch (const app::ConsoleError&) {
    std::abort();  // the shipped game always starts
  }
  // Read as a script file is read (a byte-order mark, NUL bytes, long lines).
  std::istringstream lines(script);
  app::ScriptReader reader(lines);
  std::string line, error;
  for (int n = 0; n < 64 && reader.next(line, error) == app::ScriptReader::Result::Line; ++n) {
    if (tooLong(line)) continue;
    try {
      if (!console.execute(line)) break;
    } catch (const app::ConsoleError&) {
    }
  }
  console.shutdown();
  return 0;
}
