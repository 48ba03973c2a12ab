#include "app/log_file.h"

// A browser has neither the C library's backtrace nor fatal signals to catch.
#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define MA_HAVE_BACKTRACE 1
#endif
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/core/log.h"

namespace app {
namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "monster-arena-";
constexpr const char* kSuffix = ".log";

// What the signal handler may touch: plain values set before it is installed.
volatile sig_atomic_t gCrashFd = -1;
char gAltStack[64 * 1024];

void writeAll(int fd, const char* text, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, text, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    text += w;
    n -= static_cast<size_t>(w);
  }
}
void writeText(int fd, const char* text) { writeAll(fd, text, std::strlen(text)); }

const char* signalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic fault)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (aborted)";
    default: return "a fatal signal";
  }
}

// Only async-signal-safe calls: write, and backtrace (warmed up beforehand, so
// it does not load anything now) with backtrace_symbols_fd, which writes
// straight to the descriptor without allocating.
void onFatalSignal(int sig) {
  const int fd = gCrashFd;
  const char* name = signalName(sig);
  for (int out : {fd, int(STDERR_FILENO)}) {
    if (out < 0) continue;
    writeText(out, "[error] the game stopped on ");
    writeText(out, name);
    writeText(out, "; the stack:\n");
  }
  if (fd >= 0) {
#ifdef MA_HAVE_BACKTRACE
    void* frames[64];
    int n = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, n, fd);
#endif
    ::fsync(fd);
  }
  // End as the signal would have: the parent (and a core dump) see the cause.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

std::string timeNow(const char* format, bool millis) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, format, &tm);
  std::string out = buf;
  if (millis) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    char m[8];
    std::snprintf(m, sizeof m, ".%03d", static_cast<int>(ms));
    out += m;
  }
  return out;
}

// Ours: "monster-arena-YYYYMMDD-HHMMSS-PID.log"; their names sort by start time.
std::vector<fs::path> runLogs(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(kPrefix, 0) == 0 && name.size() > std::strlen(kSuffix) &&
        name.compare(name.size() - std::strlen(kSuffix), std::strlen(kSuffix), kSuffix) == 0)
      out.push_back(it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

fs::path stateFolder() {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "monster-arena";
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  if (home.empty())
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
  if (home.empty()) return fs::path("monster-arena");
  return fs::path(home) / ".local" / "state" / "monster-arena";
}

LogFile::LogFile(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // A name of its own per run: two games at once each keep theirs.
  path_ = folder / (kPrefix + timeNow("%Y%m%d-%H%M%S", false) + "-" + std::to_string(::getpid()) + kSuffix);
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    return;
  }
  std::vector<fs::path> logs = runLogs(folder);
  for (size_t i = 0; i + kKeptRuns < logs.size(); ++i)
    if (logs[i] != path_) fs::remove(logs[i], ec);
  const int fd = fd_;
  sink_ = eng::log::addSink([fd](eng::LogLevel level, const std::string& text) {
    const std::string line = timeNow("%H:%M:%S", true) + " [" + eng::logLevelName(level) + "] " + text + "\n";
    writeAll(fd, line.data(), line.size());
  });
}

LogFile::~LogFile() {
  if (sink_ >= 0) eng::log::removeSink(sink_);
  if (fd_ < 0) return;
  if (gCrashFd == fd_) gCrashFd = -1;
  ::close(fd_);
}

void LogFile::catchFatalSignals() {
  if (fd_ < 0) return;
#if defined(__SANITIZE_ADDRESS__)
  return;  // the address sanitizer's own report of the fault says more
#endif
#ifndef MA_HAVE_BACKTRACE
  return;
#else
  gCrashFd = fd_;
  // Loads what backtrace needs now, not inside the handler.
  void* warm[4];
  (void)::backtrace(warm, 4);
  stack_t alt{};
  alt.ss_sp = gAltStack;
  alt.ss_size = sizeof gAltStack;
  ::sigaltstack(&alt, nullptr);  // a stack overflow still gets its line
  struct sigaction sa {};
  sa.sa_handler = onFatalSignal;
  sa.sa_flags = SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(sig, &sa, nullptr);
#endif
}

}  // namespace app
