// What a desktop player or packager expects of the program: --version, options
// in both the two-word and the --opt=VALUE form, a log file per run kept under
// the XDG state folder, and a last line in it when the game crashes.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/log_file.h"
#include "app/options.h"
#include "engine/core/log.h"
#include "tests/support/fixtures.h"
#include "tests/support/process.h"

namespace {

using testing_support::TempDir;
namespace fs = std::filesystem;

// The first three rows spell the same settings in different forms, so they share one set of
// expected values below. The `--frames` row has its own.
TEST(DesktopOptions, EveryValueTakesBothFormsAndFlagsRefuseOne) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // empty: accepted
  } cases[] = {
      {{"--data-dir=/tmp/a b", "--scene=1", "--channel=xiaomi", "--ads=auto"}, ""},
      {{"--data-dir", "/tmp/a b", "--scene", "1", "--channel", "xiaomi", "--ads", "auto"}, ""},
      {{"--channel=a=b", "--scene", "1", "--data-dir=/tmp/a b", "--ads", "auto"}, ""},
      {{"--frames=5", "--screenshot=/tmp/s.png", "--record-audio=/tmp/r.wav", "--window-size", "2340x1080"}, ""},
      {{"--window-size=2340"}, "--window-size needs a size WxH"},
      {{"--window-size=10x10"}, "--window-size needs a size WxH"},
      {{"--headless", "--window-size=800x600"}, "--window-size needs the window"},
      {{"--data-dir="}, "--data-dir needs a folder"},
      {{"--scene=x"}, "--scene needs a scene index, not \"x\""},
      {{"--headless=1"}, "--headless takes no value, not \"1\""},
      {{"--version=2"}, "--version takes no value"},
      {{"--nonsense=3"}, "unknown option \"--nonsense\""},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    std::string error;
    auto o = app::parseOptions(c.args, error);
    // A row with an error text must yield no options and a message containing that text.
    if (*c.error) {
      EXPECT_FALSE(o);
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      continue;
    }
    ASSERT_TRUE(o) << error;
    // The row is recognised by its first argument, so `--frames=5` has to stay in front.
    if (c.args[0].rfind("--frames", 0) == 0) {
      EXPECT_EQ(o->frames, 5);
      EXPECT_EQ(o->screenshot, "/tmp/s.png");
      EXPECT_EQ(o->recordAudio, "/tmp/r.wav");
      // The extra parentheses keep the macro from splitting its arguments at the comma inside the
      // braces.
      EXPECT_EQ(o->windowSize, (std::pair{2340, 1080}));
      continue;
    }
    EXPECT_EQ(o->dataDir, fs::path("/tmp/a b"));
    EXPECT_EQ(o->scene, 1);
    // Only the first equals sign separates name and value: `--channel=a=b` means the channel
    // `a=b`.
    EXPECT_EQ(o->host.channel, c.args[0] == "--channel=a=b" ? "a=b" : "xiaomi");
    EXPECT_TRUE(o->host.autoAds);
  }
}

TEST(DesktopOptions, VersionPrintsTheNameAndVersionWithStatusZero) {
  TempDir dir;
  auto out = (dir.path() / "out").string(), err = (dir.path() / "err").string();
  EXPECT_EQ(testing_support::runProgram({MA_GAME_BINARY, "--version"}, out, err), 0);
  EXPECT_EQ(testing_support::readFile(out), app::versionText());
  // Matches the whole text, final newline included, and wants at least one dot: `1.2` fits, a bare
  // `1` does not.
  EXPECT_TRUE(std::regex_match(app::versionText(), std::regex("monster-arena [0-9]+(\\.[0-9]+)+\n")))
      << app::versionText();
  EXPECT_EQ(testing_support::readFile(err), "");
  EXPECT_EQ(testing_support::runProgram({MA_GAME_BINARY, "--help"}, out, err), 0);
  EXPECT_NE(testing_support::readFile(out).find("--version"), std::string::npos);
}

// Starts with seven old logs and a foreign file, then opens a new log. Names carry date and time,
// so sorting them as text sorts them by age.
TEST(LogFile, OneFilePerRunTheLastFewKept) {
  TempDir dir;
  const fs::path folder = dir.path() / "state";
  fs::create_directories(folder);
  // Older runs, and a file that is not ours.
  for (int i = 0; i < 7; ++i)
    std::ofstream(folder / ("monster-arena-2020010" + std::to_string(i) + "-120000-1.log")) << "old\n";
  std::ofstream(folder / "notes.txt") << "mine\n";
  {
    app::LogFile log(folder);
    ASSERT_TRUE(log.ok()) << log.error();
    eng::log::error("a line for the file");
    eng::log::info("and another");
    // Read while the log is still open: a line must reach the file at once, not when the log
    // closes.
    std::string text = testing_support::readFile(log.path());
    EXPECT_NE(text.find("[error] a line for the file\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[info] and another\n"), std::string::npos) << text;
  }
  // The LogFile is gone by now, so this line must reach no file. The loop at the end looks for it
  // in each one.
  eng::log::error("after the run");
  std::vector<std::string> names;
  for (auto& f : fs::directory_iterator(folder)) names.push_back(f.path().filename().string());
  std::sort(names.begin(), names.end());
  // Six names: the old logs 03 to 06 and this run's own make five, and notes.txt is the sixth.
  // Logs 00 to 02 were removed.
  ASSERT_EQ(names.size(), size_t(app::LogFile::kKeptRuns) + 1) << testing::PrintToString(names);
  EXPECT_EQ(names[0], "monster-arena-20200103-120000-1.log") << "the oldest went";
  // Sorts after every `monster-arena` name, so it is last if the clean-up left it alone.
  EXPECT_EQ(names.back(), "notes.txt");
  for (auto& n : names) EXPECT_EQ(testing_support::readFile(folder / n).find("after the run"), std::string::npos);
  // A folder that cannot be made is no log file, not a failed start.
  app::LogFile none(folder / "notes.txt" / "below");
  // A regular file stands where the parent folder would have to be. The object can still be made
  // and reports the failure through ok().
  EXPECT_FALSE(none.ok());
}

TEST(LogFile, AFatalSignalWritesALastLineAndEndsTheProcessAsTheSignalWould) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reports faults itself";
#else
  TempDir dir;
  const fs::path folder = dir.path() / "state";
  for (int sig : {SIGSEGV, SIGABRT}) {
    // The crash happens in a child process, so the test survives and can read how the child ended.
    pid_t pid = ::fork();
    if (pid == 0) {
      app::LogFile log(folder);
      log.catchFatalSignals();
      eng::log::info("playing");
      if (sig == SIGSEGV) {
        // Volatile keeps the compiler from dropping the write through null, which raises SIGSEGV.
        // The SIGABRT round skips this block and reaches abort().
        volatile int* nowhere = nullptr;
        *nowhere = 1;
      }
      ::abort();
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The process must die of the signal itself. A handler that wrote its line and then exited
    // would fail here.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), sig);
  }
  // Both children log into this folder. Their texts are joined because the test does not know the
  // file names.
  std::string all;
  for (auto& f : fs::directory_iterator(folder)) all += testing_support::readFile(f.path());
  // The crash line has to follow directly after the last ordinary line, so nothing logged before
  // the fault is lost.
  EXPECT_NE(all.find("[info] playing\n[error] the game stopped on SIGSEGV"), std::string::npos) << all;
  EXPECT_NE(all.find("[error] the game stopped on SIGABRT (aborted); the stack:\n"), std::string::npos) << all;
#endif
}

TEST(LogFile, StateFolderFollowsXdg) {
  const char* oldState = std::getenv("XDG_STATE_HOME");
  // Copied, because the setenv calls below may invalidate the pointer that getenv returned.
  const std::string kept = oldState ? oldState : "";
  ::setenv("XDG_STATE_HOME", "/somewhere/state", 1);
  EXPECT_EQ(app::stateFolder(), fs::path("/somewhere/state/monster-arena"));
  ::setenv("XDG_STATE_HOME", "relative/state", 1);  // invalid by the rules: ignored
  EXPECT_EQ(app::stateFolder().filename(), "monster-arena");
  // A relative path counts as unset, so the folder falls back to `.local/state`.
  EXPECT_NE(app::stateFolder().string().find("/.local/state/"), std::string::npos);
  // Tests the pointer and not the copy, since a variable set to empty text differs from one that
  // is not set.
  if (oldState)
    ::setenv("XDG_STATE_HOME", kept.c_str(), 1);
  else
    ::unsetenv("XDG_STATE_HOME");
}

}  // namespace
