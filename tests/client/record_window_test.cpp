// The game binary's window recorded as a player plays it: real X input
// (xdotool's key and pointer events under Xvfb), the window ended by SIGTERM,
// and the recording replayed headless to the same end.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "client/host_overlay.h"
#include "client/window.h"
#include "engine/host/host_channel.h"
#include "hostbridge/run_setup.h"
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

int xdotool(const std::vector<std::string>& args, const fs::path& out = {}) {
  std::vector<std::string> all{"/usr/bin/env", "xdotool"};
  all.insert(all.end(), args.begin(), args.end());
  return testing_support::runProgram(all, out.string(), "");
}

// The game in its window, recording to `file`, as a player starts it.
class RecordedWindow {
 public:
  RecordedWindow(const fs::path& dir, const fs::path& file, const std::string& scene = "1") : file_(file) {
    // The player's own folders stay out of it: window size, log, saves.
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"}) setenv(v, dir.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    pid_ = testing_support::startProgram(
        {MA_GAME_BINARY, "--data-dir", (dir / "data").string(), "--scene", scene, "--record", file.string()},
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
  // the `nth` line that starts with `marker` ("" the start).
  bool framesAfter(const std::string& marker, int frames, int nth = 1) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      int seen = -1, found = 0;
      for (const std::string& l : linesOf(readFile(file_))) {
        if (marker.empty() ? seen < 0 : l.rfind(marker, 0) == 0 && ++found == nth) seen = 0;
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
    return ended();
  }
  // Waits (a minute at most) for the game to end: the exit status, -1 when it had to be killed.
  int ended() {
    const int status = testing_support::waitProgramFor(pid_, 60.0);
    pid_ = -1;
    return status;
  }
  // The window's X id, focused for the keys (xdotool sends them to the focus).
  std::string focus(const fs::path& dir) {
    if (xdotool({"search", "--sync", "--pid", std::to_string(pid_)}, dir / "window") != 0) return "";
    const auto found = linesOf(readFile(dir / "window"));
    if (found.empty() || xdotool({"windowfocus", "--sync", found[0]}) != 0) return "";
    return found[0];
  }

 private:
  fs::path file_;
  int pid_ = -1;
};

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

// The centres of the host's "Quit?" dialog's buttons in a 1280 x 720 window, as its overlay lays them out.
std::map<client::HostOverlay::Action, eng::Vec2> quitButtons() {
  testing_support::EngineFixture f;
  hostbridge::RunSetup setup;
  setup.autoAds = true;
  setup.askBeforeQuit = true;
  hostbridge::setUpDesktopRun(f.e(), setup);
  eng::host::callHost("onQuitGame", {});
  std::map<client::HostOverlay::Action, eng::Vec2> out;
  for (const auto& c : client::HostOverlay().layout({1280.f, 720.f}, 0.0).controls)
    out[c.action] = eng::Vec2(c.x + c.w / 2, c.y + c.h / 2);
  hostbridge::tearDownDesktopRun();
  return out;
}

int replay(const fs::path& dir, const std::string& name, const std::string& recording, std::string& err,
           std::string* out = nullptr) {
  const fs::path script = dir / (name + ".txt"), errFile = dir / (name + ".err"), outFile = dir / (name + ".out");
  std::ofstream(script) << recording;
  std::vector<std::string> args{MA_GAME_BINARY, "--headless", "--data-dir", (dir / (name + "-data")).string(),
                                "--script", script.string()};
  for (const std::string& o : replayOptions(recording)) args.push_back(o);
  const int status = testing_support::runProgram(args, outFile.string(), errFile.string());
  err = readFile(errFile);
  if (out) *out = readFile(outFile);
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
  const std::string window = game.focus(dir.path());
  ASSERT_FALSE(window.empty());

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
  // A player's frames are measured, not a fixed 1/60 s: the file keeps each one's own step.
  size_t measured = 0;
  for (const std::string& l : lines) measured += l.rfind("frame ", 0) == 0 && l != "frame 0.016666668";
  EXPECT_GT(measured, 0u) << "every frame was written as 1/60 s";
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

// The host's own screen in the window: Escape brings its "Quit?" dialog, a
// click on No keeps the game, a click on Yes ends it. The answers are in the
// recording, the window ends by itself, and the replay ends the same way.
TEST(RecordedWindow, TheHostsQuitDialogAnsweredByClicksReplaysHeadless) {
  if (!client::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
  if (!onPath("xdotool")) GTEST_SKIP() << "no xdotool (scripts/setup.sh installs it)";
  testing_support::TempDir dir;
  const auto buttons = quitButtons();
  ASSERT_EQ(buttons.size(), 2u);
  auto click = [&](const std::string& window, client::HostOverlay::Action which) {
    const eng::Vec2 at = buttons.at(which);
    return xdotool({"mousemove", "--window", window, std::to_string(int(at.x)), std::to_string(int(at.y)), "click", "1"});
  };

  const fs::path file = dir.path() / "quit.txt";
  RecordedWindow game(dir.path(), file, "0");
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.framesAfter("", 30)) << readFile(dir.path() / "err");
  const std::string window = game.focus(dir.path());
  ASSERT_FALSE(window.empty());
  using Action = client::HostOverlay::Action;
  ASSERT_EQ(xdotool({"key", "Escape"}), 0);
  ASSERT_TRUE(game.framesAfter("key back", 5)) << readFile(file);
  ASSERT_EQ(click(window, Action::QuitNo), 0);
  ASSERT_TRUE(game.framesAfter("host quit no", 10)) << readFile(file);
  ASSERT_EQ(xdotool({"key", "Escape"}), 0);
  ASSERT_TRUE(game.framesAfter("key back", 5, 2)) << readFile(file);
  ASSERT_EQ(click(window, Action::QuitYes), 0);
  EXPECT_EQ(game.ended(), 0) << readFile(dir.path() / "err");

  const std::string recording = readFile(file);
  EXPECT_NE(recording.find("--ads auto --ask-before-quit"), std::string::npos) << recording.substr(0, 300);
  const size_t no = recording.find("\nhost quit no\n"), yes = recording.find("\nhost quit yes\n");
  ASSERT_NE(no, std::string::npos) << recording;
  ASSERT_NE(yes, std::string::npos) << recording;
  EXPECT_LT(no, yes);
  EXPECT_EQ(linesOf(recording).back().rfind("expect ", 0), 0u);
  std::string err, out;
  EXPECT_EQ(replay(dir.path(), "replay", recording, err, &out), 0) << err;
  EXPECT_NE(out.find("\napp quit\n"), std::string::npos) << "the replay ends as the game did";
}

}  // namespace
