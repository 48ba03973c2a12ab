#pragma once
// The game's own log file, for a player to find after the window has gone:
// every log line of a window run, one file per run under the XDG state folder,
// the last few runs kept. A fatal signal writes what it can there before the
// process ends.
#include <filesystem>
#include <string>

namespace app {

// $XDG_STATE_HOME/monster-arena (an absolute value only), else
// ~/.local/state/monster-arena.
std::filesystem::path stateFolder();

class LogFile {
 public:
  static constexpr int kKeptRuns = 5;
  // Opens a new file in `folder` named by the start time and the process id,
  // removes the oldest beyond kKeptRuns and joins the engine log. When the file
  // cannot be made, ok() is false and the game runs on without it.
  explicit LogFile(const std::filesystem::path& folder);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  const std::filesystem::path& path() const { return path_; }
  const std::string& error() const { return error_; }

  // From now on SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT write a last line
  // (and the stack, as far as it can be read) to this file and to standard error,
  // then end the process as the signal would.
  void catchFatalSignals();

 private:
  int fd_ = -1;
  int sink_ = -1;
  std::filesystem::path path_;
  std::string error_;
};

}  // namespace app
