#include "engine/prefs/pref_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>

#include "engine/core/log.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

// Problems reported one per line; past this many the rest are only counted.
constexpr int kMaxProblemLines = 20;

// Quoted texts from a damaged file are cut short: a line of many megabytes must
// not turn into a log line of many megabytes.
constexpr size_t kMaxQuoted = 80;
std::string inQuotes(std::string_view text) {
  if (text.size() <= kMaxQuoted) return "\"" + std::string(text) + "\"";
  return "\"" + std::string(text.substr(0, kMaxQuoted)) + "\"... (" + std::to_string(text.size()) + " bytes)";
}
std::string inQuotes(const fs::path& p) { return inQuotes(std::string_view(p.native())); }

std::string errnoText(int err) { return std::strerror(err); }

// A step of a write that failed: the step's name and errno.
struct Failure {
  std::string step;
  int err = 0;
  std::string text() const { return step + ": " + errnoText(err); }
};

bool writeAll(int fd, const std::string& bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Reads the whole file; nullopt with the reason when it cannot. Only a regular
// file is read, and opening never waits: a FIFO in its place would otherwise
// hang the start until something writes into it.
std::optional<std::string> readAll(const fs::path& path, std::string& reason, bool& missing) {
  missing = false;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    missing = (errno == ENOENT);
    reason = errnoText(errno);
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    reason = errnoText(errno);
    ::close(fd);
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    reason = S_ISDIR(st.st_mode) ? errnoText(EISDIR) : std::string("not a regular file");
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  bytes.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      reason = errnoText(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

// A file larger than the limit of the process (RLIMIT_FSIZE) raises SIGXFSZ,
// which ends the process by default; ignored, the write fails with EFBIG and is
// a logged failure with the changes kept. A handler the program set stays.
void ignoreFileSizeSignal() {
  struct sigaction old {};
  if (::sigaction(SIGXFSZ, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL)
    ::signal(SIGXFSZ, SIG_IGN);
}

// A fresh name for a temp file: never the same twice, so nothing planted under a
// known name (a link to another file) is ever written through.
std::string tempSuffix() {
  static std::mt19937_64 gen{std::random_device{}() ^ (uint64_t(::getpid()) << 32)};
  static const char* hex = "0123456789abcdef";
  uint64_t r = gen();
  std::string out = ".tmp-";
  for (int i = 0; i < 12; ++i, r >>= 4) out += hex[r & 15];
  return out;
}

bool syncFolder(const fs::path& dir, Failure& failure) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    failure = {"open folder for fsync", errno};
    return false;
  }
  int rc = ::fsync(fd);
  int err = errno;
  ::close(fd);
  // Some file systems cannot sync a folder at all; that is not a failed save.
  if (rc != 0 && err != EINVAL && err != EROFS) {
    failure = {"fsync folder", err};
    return false;
  }
  return true;
}

fs::path folderOf(const fs::path& file) {
  fs::path dir = file.parent_path();
  return dir.empty() ? fs::path(".") : dir;
}

fs::path withSuffix(const fs::path& file, const std::string& suffix) {
  fs::path p = file;
  p += suffix;
  return p;
}

bool isControl(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One byte of a key as the file writes it (the table in docs/prefs-format.md).
void appendEscaped(std::string& out, unsigned char c) {
  static const char* hex = "0123456789abcdef";
  switch (c) {
    case '\\': out += "\\\\"; break;
    case '=': out += "\\="; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    default:
      if (isControl(c)) {
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
      } else {
        out += static_cast<char>(c);
      }
  }
}

size_t escapedSize(unsigned char c) {
  if (c == '\\' || c == '=' || c == '\n' || c == '\r') return 2;
  return isControl(c) ? 4 : 1;
}

// A key quoted for a log line, escaped and cut as inQuotes cuts: only the bytes
// that are shown are escaped, so a key of many megabytes (a file of NUL bytes)
// costs a counting pass, not a copy four times its size.
std::string quotedKey(std::string_view key) {
  std::string shown;
  size_t total = 0;
  for (unsigned char c : key) {
    if (shown.size() < kMaxQuoted) appendEscaped(shown, c);
    total += escapedSize(c);
  }
  if (total <= kMaxQuoted) return "\"" + shown + "\"";
  shown.resize(kMaxQuoted);
  return "\"" + shown + "\"... (" + std::to_string(total) + " bytes)";
}

struct ParsedLine {
  bool blank = false;
  bool ok = false;
  std::string key;
  int32_t value = 0;
  std::string problem;  // why the line could not be read
};

// Where the key of `line` ends (the first unescaped '='), npos without one.
size_t keyEnd(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '=') return i;
    if (line[i] == '\\') ++i;
  }
  return std::string_view::npos;
}

// The key's bytes, unescaped into `key` (only checked when it is null); false on a bad escape.
bool unescapeKey(std::string_view raw, std::string* key) {
  auto put = [&](char c) {
    if (key) *key += c;
  };
  if (key) key->reserve(raw.size());
  for (size_t i = 0; i < raw.size();) {
    char c = raw[i];
    if (c != '\\') {
      put(c);
      ++i;
      continue;
    }
    if (i + 1 >= raw.size()) return false;
    char e = raw[i + 1];
    if (e == '\\' || e == '=') {
      put(e);
      i += 2;
    } else if (e == 'n') {
      put('\n');
      i += 2;
    } else if (e == 'r') {
      put('\r');
      i += 2;
    } else if (e == 'x' && i + 3 < raw.size() && hexDigit(raw[i + 2]) >= 0 && hexDigit(raw[i + 3]) >= 0) {
      put(static_cast<char>(hexDigit(raw[i + 2]) * 16 + hexDigit(raw[i + 3])));
      i += 4;
    } else {
      return false;
    }
  }
  return true;
}

// Reads one line in place: nothing of it is copied until it is known to hold an entry.
ParsedLine parseEntry(std::string_view line) {
  ParsedLine out;
  if (line.empty()) {
    out.blank = true;
    return out;
  }
  for (unsigned char c : line) {
    if (isControl(c)) {
      out.problem = "control character in line";
      return out;
    }
  }
  const size_t eq = keyEnd(line);
  if (eq == std::string_view::npos) {
    out.problem = unescapeKey(line, nullptr) ? "not KEY=VALUE" : "bad escape in key";
    return out;
  }
  std::string key;
  if (!unescapeKey(line.substr(0, eq), &key)) {
    out.problem = "bad escape in key";
    return out;
  }
  std::string_view text = line.substr(eq + 1);
  if (text.empty()) {
    out.problem = "no value for key " + quotedKey(key);
    return out;
  }
  int32_t value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) {
    out.problem = "value " + inQuotes(text) + " of key " + quotedKey(key) + " is out of 32-bit range";
    return out;
  }
  if (ec != std::errc() || ptr != text.data() + text.size()) {
    out.problem = "value " + inQuotes(text) + " of key " + quotedKey(key) + " is not a whole number";
    return out;
  }
  out.ok = true;
  out.key = std::move(key);
  out.value = value;
  return out;
}

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm {};
  ::localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

}  // namespace

std::string PrefStore::escapeKey(const std::string& key) {
  std::string out;
  out.reserve(key.size());
  for (unsigned char c : key) appendEscaped(out, c);
  return out;
}

PrefStore::PrefStore(fs::path file) : path_(std::move(file)) {
  ignoreFileSizeSignal();
  // With no folder yet there is nothing to share: the lock comes with the first write.
  std::error_code ec;
  if (fs::is_directory(folderOf(path_), ec)) takeLock();
  load();
}

PrefStore::LockFd::~LockFd() {
  if (fd >= 0) ::close(fd);
}

PrefStore::LockFd& PrefStore::LockFd::operator=(LockFd&& o) noexcept {
  if (this != &o) {
    if (fd >= 0) ::close(fd);
    fd = std::exchange(o.fd, -1);
  }
  return *this;
}

fs::path PrefStore::lockPath() const { return withSuffix(path_, ".lock"); }

bool PrefStore::takeLock() {
  if (lock_.fd >= 0) return true;
  if (lockedOut_) return false;
  const fs::path lock = lockPath();
  int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  const int openErr = errno;
  // Something other than a plain file in the lock's place (a link, a folder, a
  // FIFO) cannot be locked: saving without the lock would let two games tear
  // each other's saves, so this game does not save until it is removed.
  std::string notAFile;
  if (fd < 0 && openErr == ELOOP) notAFile = "a symbolic link";
  if (fd < 0 && openErr == EISDIR) notAFile = "a folder";
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
    notAFile = S_ISDIR(st.st_mode) ? "a folder" : "not a regular file";
    ::close(fd);
    fd = -1;
  }
  if (!notAFile.empty()) {
    lockedOut_ = true;
    log::error("prefs file " + inQuotes(path_) + ": its lock " + inQuotes(lock) + " is " + notAFile +
               ", so no other game can be kept out; this game runs without saving until it is removed");
    return false;
  }
  if (fd < 0) return true;  // cannot lock here (no folder, no rights): the write finds out for itself
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    if (err != EWOULDBLOCK) return true;  // no locks on this file system
    lockedOut_ = true;
    log::error("prefs file " + inQuotes(path_) + " is in use by another game (it holds " + inQuotes(lock) +
               "); this game runs without saving");
    return false;
  }
  lock_.fd = fd;
  removeStaleTemps();
  return true;
}

void PrefStore::removeStaleTemps() {
  // Only the lock holder writes temp files here, so any left are from a game
  // killed mid-write. unlink removes a planted link itself, never its target.
  const std::string prefix = path_.filename().string() + ".tmp";
  std::error_code ec;
  for (fs::directory_iterator it(folderOf(path_), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) == 0) ::unlink(it->path().c_str());
  }
}

int32_t PrefStore::getInt(const std::string& key, int32_t fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

void PrefStore::setInt(const std::string& key, int32_t value) {
  auto [it, inserted] = values_.try_emplace(key, value);
  if (!inserted) {
    if (it->second == value) return;
    it->second = value;
  }
  dirty_ = true;
}

bool PrefStore::hasKey(const std::string& key) const { return values_.count(key) != 0; }

void PrefStore::deleteKey(const std::string& key) {
  if (values_.erase(key) != 0) dirty_ = true;
}

void PrefStore::deleteAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

std::vector<std::pair<std::string, int32_t>> PrefStore::entries() const {
  return {values_.begin(), values_.end()};
}

bool PrefStore::flush() { return write(true); }

bool PrefStore::persistIfDirty() {
  if (!dirty_) return true;
  return write(false);
}

fs::path PrefStore::defaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative values are invalid by the XDG rules and are ignored.
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "monster-arena";
  const char* home = std::getenv("HOME");
  std::string homeDir = home ? home : "";
  if (homeDir.empty()) {
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) homeDir = pw->pw_dir;
  }
  if (homeDir.empty()) return fs::path("monster-arena");
  return fs::path(homeDir) / ".local" / "share" / "monster-arena";
}

fs::path PrefStore::freeDamagedName() const {
  const std::string base = ".damaged-" + timestamp();
  for (int n = 1;; ++n) {
    fs::path candidate = withSuffix(path_, n == 1 ? base : base + "-" + std::to_string(n));
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
  }
}

void PrefStore::load() {
  std::string reason;
  bool missing = false;
  std::optional<std::string> bytes = readAll(path_, reason, missing);
  if (missing) return;  // a fresh install
  if (!bytes) {
    // Never written over unread: it goes aside first, and the game starts from scratch.
    unreadableReason_ = reason;
    if (lockedOut_) {
      log::error("prefs file " + inQuotes(path_) + " cannot be read (" + unreadableReason_ +
                 "); going on with an empty store");
      return;
    }
    fs::path aside;
    std::string error;
    if (moveUnreadableAside(aside, error))
      log::error("prefs file " + inQuotes(path_) + " cannot be read (" + unreadableReason_ + "); moved it aside as " +
                 inQuotes(aside) + " and going on with an empty store");
    else
      log::error("prefs file " + inQuotes(path_) + " cannot be read (" + unreadableReason_ +
                 ") and could not be moved aside as " + inQuotes(aside) + " (" + error +
                 "); going on with an empty store, the file is left untouched");
    return;
  }

  // Lines are read in place; the file is in memory once.
  const std::string_view data = *bytes;
  // Only the lines that will be logged are kept; the rest are counted, so a
  // huge damaged file costs its own size in memory, not a string per problem.
  std::vector<std::string> problems;
  size_t problemCount = 0;
  auto problem = [&](int lineNo, const std::string& what) {
    if (problemCount++ < static_cast<size_t>(kMaxProblemLines))
      problems.push_back(lineNo > 0 ? "line " + std::to_string(lineNo) + ": " + what : what);
  };

  if (data.empty()) problem(0, "file is empty (no header)");
  int skipped = 0;
  size_t pos = 0;
  int lineNo = 0;
  while (pos < data.size()) {
    size_t end = data.find('\n', pos);
    bool terminated = end != std::string_view::npos;
    std::string_view line = data.substr(pos, terminated ? end - pos : std::string_view::npos);
    pos = terminated ? end + 1 : data.size();
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // edited on another system

    if (lineNo == 1) {
      if (line == kHeader) {
        if (!terminated) problem(lineNo, "header line has no line end (file cut short?)");
        continue;
      }
      if (line.find('=') == std::string_view::npos) {
        problem(lineNo, "missing or unknown header " + quotedKey(line));
        continue;
      }
      problem(lineNo, "missing header");  // the line itself may still be an entry
    }

    ParsedLine parsed = parseEntry(line);
    if (parsed.blank) continue;
    if (!parsed.ok) {
      ++skipped;
      problem(lineNo, terminated ? parsed.problem + ", line skipped"
                                 : "last line cut short (" + parsed.problem + "), line skipped");
      continue;
    }
    if (!terminated)
      problem(lineNo, "last line has no line end (file cut short?), value " +
                          std::to_string(parsed.value) + " of key " + quotedKey(parsed.key) +
                          " kept as read");
    auto [it, inserted] = values_.try_emplace(parsed.key, parsed.value);
    if (!inserted) {
      problem(lineNo, "duplicate key " + quotedKey(parsed.key) + ", the later value " +
                          std::to_string(parsed.value) + " wins over " + std::to_string(it->second));
      it->second = parsed.value;
    }
  }

  if (problemCount == 0) return;
  const std::string file = "prefs file " + inQuotes(path_);
  for (const std::string& p : problems) log::error(file + " " + p);
  if (problemCount > problems.size())
    log::error(file + ": " + std::to_string(problemCount - problems.size()) + " more problems not shown");
  log::error(file + " is damaged: " + std::to_string(values_.size()) + " keys read, " +
             std::to_string(skipped) + " lines skipped");
  if (lockedOut_) return;  // the other game keeps its own file; this one writes nothing
  keepDamagedCopy(*bytes, true);
  // Rewrite a clean file at the next persist.
  dirty_ = true;
}

void PrefStore::keepDamagedCopy(std::string& bytes, bool logFailure) {
  for (;;) {
    fs::path copy = freeDamagedName();
    // O_EXCL: an earlier kept copy is never overwritten.
    int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    int err = errno;
    if (fd < 0 && err == EEXIST) continue;  // taken since we looked: try the next number
    if (fd >= 0) {
      bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
      err = errno;
      if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
      }
      if (ok) {
        copyPending_ = false;
        pendingCopy_ = std::string();
        log::error("prefs file " + inQuotes(path_) + ": kept a copy of the damaged file as " + inQuotes(copy));
        return;
      }
      ::unlink(copy.c_str());
    }
    if (!copyPending_) pendingCopy_ = std::move(bytes);  // the only copy kept
    copyPending_ = true;
    if (logFailure)
      log::error("prefs file " + inQuotes(path_) + ": could not keep a copy of the damaged file as " +
                 inQuotes(copy) + " (" + errnoText(err) + "); it will not be replaced until a copy is kept");
    return;
  }
}

bool PrefStore::moveUnreadableAside(fs::path& aside, std::string& error) {
  aside = freeDamagedName();
  std::error_code ec;
  fs::rename(path_, aside, ec);
  asidePending_ = static_cast<bool>(ec);
  error = ec.message();
  return !ec;
}

bool PrefStore::write(bool sync) {
  auto fail = [&](const std::string& what) {
    std::string message = "could not save prefs to " + inQuotes(path_) + ": " + what + "; changes kept in memory";
    // persistIfDirty runs every frame: log a failure once, not sixty times a second.
    if (sync || message != lastWriteError_) log::error(message);
    lastWriteError_ = message;
    return false;
  };

  if (lockedOut_) return false;  // said so once, when the other game was found
  const fs::path dir = folderOf(path_);
  {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
      fs::create_directories(dir, ec);
      if (ec) return fail("create folder " + inQuotes(dir) + ": " + ec.message());
    }
  }
  if (!takeLock()) return false;

  // A damaged or unreadable file is only replaced once it has been kept under another name.
  if (asidePending_) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path_, ec))) {
      asidePending_ = false;  // gone: nothing left to protect
    } else {
      fs::path aside;
      std::string error;
      if (!moveUnreadableAside(aside, error))
        return fail("the unreadable file could not be moved aside as " + inQuotes(aside) + " (" + error + ")");
      log::error("prefs file " + inQuotes(path_) + " (unreadable: " + unreadableReason_ + ") moved aside as " +
                 inQuotes(aside));
    }
  }
  if (copyPending_) {
    keepDamagedCopy(pendingCopy_, false);
    if (copyPending_) return fail("no copy of the damaged file could be kept");
  }

  std::string content = std::string(kHeader) + "\n";
  for (const auto& [key, value] : values_) content += escapeKey(key) + "=" + std::to_string(value) + "\n";

  Failure failure;
  // A new name each time, created here and never followed through a link.
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = withSuffix(path_, tempSuffix());
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  // Named without its random part, so that a failure repeated every frame reads
  // the same and is logged once.
  const std::string tempName = inQuotes(withSuffix(path_, ".tmp-*"));
  if (fd < 0) return fail("create " + tempName + ": " + errnoText(errno));

  bool ok = true;
  if (!writeAll(fd, content)) {
    failure = {"write " + tempName, errno};
    ok = false;
  } else if (sync && ::fsync(fd) != 0) {
    failure = {"fsync " + tempName, errno};
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    failure = {"close " + tempName, errno};
    ok = false;
  }
  if (ok && ::rename(temp.c_str(), path_.c_str()) != 0) {
    failure = {"rename " + tempName + " over the file", errno};
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return fail(failure.text());
  }
  if (sync && !syncFolder(dir, failure)) return fail(failure.text());

  if (!lastWriteError_.empty()) log::info("prefs saved to " + inQuotes(path_) + " again");
  lastWriteError_.clear();
  dirty_ = false;
  ++writeCount_;
  if (writeObserver()) writeObserver()();
  return true;
}

std::function<void()>& PrefStore::writeObserver() {
  static std::function<void()> observer;
  return observer;
}

void PrefStore::setWriteObserver(std::function<void()> observer) { writeObserver() = std::move(observer); }

}  // namespace eng
