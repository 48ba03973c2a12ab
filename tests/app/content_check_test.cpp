// The game binary's start-up content check, console and window alike, against
// tables that used to abort or hang it: a number beyond a double and a FIFO.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/fixtures.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

TEST(ContentCheck, ANumberBeyondADoubleOrAFifoStopsTheStartWithStatusTwo) {
  // One way to spoil a table: `apply` receives the path of the copied file, and `said` is a part
  // of the message that must follow.
  struct Damage {
    const char* name;
    const char* file;
    std::function<void(const fs::path&)> apply;
    const char* said;
  } damages[] = {
      {"1e400 in a mission time", "arena.json",
       [](const fs::path& p) {
         std::string t = testing_support::readFile(p);
         size_t at = t.find("\"time\"");
         ASSERT_NE(at, std::string::npos);
         // The number ends at the next comma or brace, so `"time": 60,` becomes `"time": 1e400,`.
         // That is well-formed JSON, but the largest double is about 1.8e308.
         size_t colon = t.find(':', at), end = t.find_first_of(",}", colon);
         t.replace(colon + 1, end - colon - 1, " 1e400");
         std::ofstream(p) << t;
       },
       "arena.json: missions[0].time: number beyond a double (1e400)"},
      {"a FIFO in place of the table", "trucks.json",
       [](const fs::path& p) {
         fs::remove(p);
         // Opening a FIFO to read normally waits for a writer, and none ever comes here. The game
         // must look at the kind of file first.
         ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
       },
       "cannot be read (not a regular file)"},
  };
  for (const auto& d : damages) {
    SCOPED_TRACE(d.name);
    TempDir dir;
    auto data = dir.path() / "content";
    fs::copy(fs::path(MA_SOURCE_DIR) / "content" / "data", data);
    d.apply(data / d.file);
    auto err = (dir.path() / "err").string();
    ::setenv("MA_CONTENT_DIR", data.c_str(), 1);
    // The window needs no display to get this far: the check comes first.
    int console = testing_support::runProgram({MA_GAME_BINARY, "--headless", "--data-dir", (dir.path() / "d").string()},
                                              "", err);
    // Read now, because the window run below sends its errors to the same file.
    std::string consoleErr = testing_support::readFile(err);
    // The frame count ends the window run by itself should the check let the table through.
    int window = testing_support::runProgram({MA_GAME_BINARY, "--data-dir", (dir.path() / "d").string(), "--frames", "2"},
                                             "", err);
    std::string windowErr = testing_support::readFile(err);
    ::unsetenv("MA_CONTENT_DIR");
    // Both ways of starting must give the same status, the full path of the table and the same
    // message.
    for (auto [rc, e] : {std::pair{console, consoleErr}, std::pair{window, windowErr}}) {
      EXPECT_EQ(rc, 2) << e;
      EXPECT_NE(e.find((data / d.file).string()), std::string::npos) << e;
      EXPECT_NE(e.find(d.said), std::string::npos) << e;
    }
  }
}

}  // namespace
