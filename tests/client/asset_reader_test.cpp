// The SDL_RWops asset reader reads what the plain-file reader reads, and
// refuses what it refuses, with the same reasons and without waiting.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "client/asset_reader.h"
#include "engine/core/assets.h"
#include "tests/support/fixtures.h"

namespace {

namespace fs = std::filesystem;

std::string reasonOf(const std::function<std::string()>& read) {
  try {
    read();
  } catch (const eng::assets::AssetError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(SdlAssetReader, ReadsAndRefusesAsThePlainReaderDoes) {
  client::SdlAssetReader sdl;
  constexpr size_t kMax = 64 * 1024;
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* reason;  // empty: read whole
  } cases[] = {
      {"a table", [](const fs::path& p) { std::ofstream(p) << R"({"a": [1, 2, 3]})"; }, ""},
      {"an empty file", [](const fs::path& p) { std::ofstream{p}; }, ""},
      {"a file of the largest size", [](const fs::path& p) { fs::resize_file((std::ofstream(p), p), kMax); }, ""},
      {"a file a byte too large", [](const fs::path& p) { fs::resize_file((std::ofstream(p), p), kMax + 1); },
       "larger than 65536 bytes"},
      // Opening a FIFO for reading would wait for a writer for ever.
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "not a regular file"},
      {"a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file"},
      {"nothing", [](const fs::path&) {}, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    const fs::path p = dir.path() / "asset";
    c.make(p);
    const std::string plain = reasonOf([&] { return eng::assets::readPlainFile(p, kMax); });
    const std::string viaSdl = reasonOf([&] { return sdl.read(p, kMax); });
    EXPECT_EQ(viaSdl, plain);
    if (*c.reason) {
      EXPECT_EQ(viaSdl, c.reason);
    } else {
      EXPECT_EQ(viaSdl, "(no error)");
      std::ifstream in(p, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(sdl.read(p, kMax), bytes);
    }
  }
}

// The game reads its tables through the installed reader: swapping it shows.
TEST(SdlAssetReader, IsTheReaderTheGameUses) {
  struct Counting : eng::assets::Reader {
    int reads = 0;
    client::SdlAssetReader inner;
    std::string read(const fs::path& f, size_t max) override {
      ++reads;
      return inner.read(f, max);
    }
  } counting;
  testing_support::TempDir dir;
  std::ofstream(dir.path() / "t.json") << "{}";
  eng::assets::setReader(&counting);
  const std::string got = eng::assets::read(dir.path() / "t.json", 16);
  client::useSdlAssets();  // back to the game's reader
  EXPECT_EQ(got, "{}");
  EXPECT_EQ(counting.reads, 1);
}

}  // namespace
