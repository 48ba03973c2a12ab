// The game binary's window recorded as a player plays it: real X input
// (xdotool's key and pointer events under Xvfb), the window ended by SIGTERM,
// and the recording replayed headless to the same end.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "client/window.h"
#include "tests/support/fixtures.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string d; std::getline(dirs, d, ':');)
    if (!d.empty() && ::access((fs::path(d) / program).c_str(), X_OK) == 0) return true;
  return false;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The replay's options, from the recording's own head ("... --script FILE OPTIONS").
std::vector<std::string> replayOptions(const std::string& recording) {
  const std::string head = linesOf(recording).at(1);
  const size_t at = head.find("--script FILE");
  if (at == std::string::npos) return {};
  std::vector<std::string> words;
  std::stringstream rest(head.substr(at + 13));
  for (std::string w; rest >> w;) words.push_back(w);
  return words;
}

// The game in its window, recording to `file`, as a player starts it.
class RecordedWindow {
 public:
  RecordedWindow(const fs::path& dir, const fs::path& file) : file_(file) {
    // The player's own folders stay out of it: window size, log, saves.
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"}) setenv(v, dir.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    pid_ = testing_support::startProgram(
        {MA_GAME_BINARY, "--data-dir", (dir / "data").string(), "--scene", "1", "--record", file.string()},
        (dir / "out").string(), (dir / "err").string());
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "SDL_AUDIODRIVER"}) unsetenv(v);
  }
  ~RecordedWindow() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      testing_support::waitProgram(pid_);
    }
  }
  bool started() const { return pid_ > 0; }

  // Waits (a minute at most) until the recording holds `frames` frames after
  // the last line that starts with `marker` ("" the start).
  bool framesAfter(const std::string& marker, int frames) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      int seen = -1;
      for (const std::string& l : linesOf(readFile(file_))) {
        if (marker.empty() ? seen < 0 : l.rfind(marker, 0) == 0) seen = 0;
        if (seen >= 0 && l.rfind("frame ", 0) == 0) ++seen;
      }
      if (seen >= frames) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // SIGTERM, as a session's end or `kill` sends it: the exit status.
  int terminate() {
    ::kill(pid_, SIGTERM);
    const int status = testing_support::waitProgram(pid_);
    pid_ = -1;
    return status;
  }
  int pid() const { return pid_; }

 private:
  fs::path file_;
  int pid_ = -1;
};

int xdotool(const std::vector<std::string>& args, const fs::path& out = {}) {
  std::vector<std::string> all{"/usr/bin/env", "xdotool"};
  all.insert(all.end(), args.begin(), args.end());
  return testing_support::runProgram(all, out.string(), "");
}

// The screen box of a UI element the headless game answers with `rect`, after `steps`.
std::vector<int> rectAfter(const fs::path& dir, const std::string& steps, const std::string& path) {
  const fs::path script = dir / "rect.txt", out = dir / "rect.out";
  std::ofstream(script) << steps << "rect " << path << "\n";
  testing_support::runProgram({MA_GAME_BINARY, "--headless", "--data-dir", (dir / "rectdata").string(), "--scene", "1",
                               "--ads", "auto", "--script", script.string()},
                              out.string(), "");
  for (const std::string& l : linesOf(readFile(out)))
    if (l.rfind("rect " + path + " ", 0) == 0) {
      std::vector<int> box;
      std::stringstream in(l.substr(6 + path.size()));
      for (float v; in >> v;) box.push_back(static_cast<int>(v));
      return box;
    }
  return {};
}

int replay(const fs::path& dir, const std::string& name, const std::string& recording, std::string& err) {
  const fs::path script = dir / (name + ".txt"), errFile = dir / (name + ".err");
  std::ofstream(script) << recording;
  std::vector<std::string> args{MA_GAME_BINARY, "--headless", "--data-dir", (dir / (name + "-data")).string(),
                                "--script", script.string()};
  for (const std::string& o : replayOptions(recording)) args.push_back(o);
  const int status = testing_support::runProgram(args, "", errFile.string());
  err = readFile(errFile);
  return status;
}

TEST(RecordedWindow, PlayedByXInputEndedBySigtermReplaysHeadlessAndAnEditedCopyFails) {
  if (!client::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
  if (!onPath("xdotool")) GTEST_SKIP() << "no xdotool (scripts/setup.sh installs it)";
  testing_support::TempDir dir;
  // Where the briefing's Close button is once a key has cut the tour short.
  const std::vector<int> close = rectAfter(dir.path(), "key down space\nkey up space\nframes 30\n", "objPanal/Close");
  ASSERT_EQ(close.size(), 4u);

  const fs::path file = dir.path() / "run.txt";
  RecordedWindow game(dir.path(), file);
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.framesAfter("", 1)) << readFile(dir.path() / "err");
  ASSERT_EQ(xdotool({"search", "--sync", "--pid", std::to_string(game.pid())}, dir.path() / "window"), 0);
  const std::string window = linesOf(readFile(dir.path() / "window")).at(0);
  ASSERT_EQ(xdotool({"windowfocus", "--sync", window}), 0);

  // A key cuts the tour short; a click on Close ends the briefing; then drive: ahead, left, ahead.
  ASSERT_EQ(xdotool({"key", "space"}), 0);
  ASSERT_TRUE(game.framesAfter("key up space", 30)) << readFile(file);
  ASSERT_EQ(xdotool({"mousemove", "--window", window, std::to_string(close[0] + close[2] / 2),
                     std::to_string(close[1] + close[3] / 2), "click", "1"}),
            0);
  ASSERT_TRUE(game.framesAfter("pointer up 0", 5)) << readFile(file);
  ASSERT_EQ(xdotool({"keydown", "Up"}), 0);
  ASSERT_TRUE(game.framesAfter("key down up", 60));
  ASSERT_EQ(xdotool({"keydown", "Left"}), 0);
  ASSERT_TRUE(game.framesAfter("key down left", 30));
  ASSERT_EQ(xdotool({"keyup", "Left"}), 0);
  ASSERT_TRUE(game.framesAfter("key up left", 20));
  ASSERT_EQ(xdotool({"keyup", "Up"}), 0);
  ASSERT_TRUE(game.framesAfter("key up up", 5));
  EXPECT_EQ(game.terminate(), 0) << readFile(dir.path() / "err");

  // The run as written: the window's frames with their own time steps, and its end.
  const std::string recording = readFile(file);
  const auto lines = linesOf(recording);
  EXPECT_NE(recording.find("\nscreen 1280 720\n"), std::string::npos);
  EXPECT_NE(recording.find("\npointer down 0 "), std::string::npos);
  EXPECT_NE(recording.find("\nexpect where PlayerTruck = "), std::string::npos) << recording.substr(recording.size() - 600);
  EXPECT_NE(recording.find("\nexpect field GamePlayController EnemyKilled = 0\n"), std::string::npos);
  EXPECT_EQ(lines.back().rfind("expect ", 0), 0u) << lines.back();

  std::string err;
  EXPECT_EQ(replay(dir.path(), "replay", recording, err), 0) << err;

  // Steering the other way ends elsewhere: the replay fails with both answers.
  std::string edited = recording;
  const size_t left = edited.find("\nkey down left\n");
  ASSERT_NE(left, std::string::npos);
  edited.replace(left, 15, "\nkey down right\n");
  EXPECT_EQ(replay(dir.path(), "edited", edited, err), 3) << err;
  const size_t failed = err.find("expect failed where PlayerTruck: expected ");
  ASSERT_NE(failed, std::string::npos) << err;
  const std::string answers = err.substr(failed + 42, err.find('\n', failed) - failed - 42);
  const size_t got = answers.find(", got ");
  ASSERT_NE(got, std::string::npos) << answers;
  EXPECT_NE(answers.substr(0, got), answers.substr(got + 6));
}

}  // namespace
