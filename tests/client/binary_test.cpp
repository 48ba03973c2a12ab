// The game binary in its window: a counted run that saves its last frame.
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/window.h"
#include "tests/support/fixtures.h"
#include "tests/support/process.h"

namespace {

int spawn(const std::vector<std::string>& args, const std::string& errFile) {
  return testing_support::runProgram(args, "", errFile);
}

std::string slurp(const std::filesystem::path& p) { return testing_support::readFile(p); }

int32_t le32(const std::string& s, size_t at) {
  return static_cast<int32_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 |
                              static_cast<uint8_t>(s[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24);
}

TEST(GameWindow, ACountedRunSavesItsLastFrameAndExits) {
  testing_support::TempDir dir;
  auto err = (dir.path() / "err").string();
  auto shot = dir.path() / "menu.bmp";
  // Refused before any window opens.
  EXPECT_EQ(spawn({MA_GAME_BINARY, "--headless", "--screenshot", shot.string()}, err), 2);
  EXPECT_NE(slurp(err).find("--screenshot needs the window"), std::string::npos) << slurp(err);
  EXPECT_EQ(spawn({MA_GAME_BINARY, "--frames", "0"}, err), 2);

  if (!client::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
  ASSERT_EQ(spawn({MA_GAME_BINARY, "--data-dir", (dir.path() / "data").string(), "--frames", "3", "--screenshot",
                   shot.string()},
                  err),
            0)
      << slurp(err);
  std::string bmp = slurp(shot);
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(le32(bmp, 18), 1280);
  EXPECT_EQ(std::abs(le32(bmp, 22)), 720);
  // The menu is drawn: far more than one colour in the picture.
  std::set<std::string> colours;
  size_t off = static_cast<size_t>(le32(bmp, 10));
  for (size_t i = off; i + 4 <= bmp.size() && colours.size() < 16; i += 4 * 97) colours.insert(bmp.substr(i, 3));
  EXPECT_GE(colours.size(), 3u);
}

}  // namespace
