#include "engine/prefs/pref_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <system_error>

#include "engine/core/log.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

// Problems reported one per line; past this many the rest are only counted.
constexpr int kMaxProblemLines = 20;

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }
std::string inQuotes(const fs::path& p) { return inQuotes(p.string()); }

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

// Reads the whole file; nullopt with errno set (or EISDIR etc.) when it cannot.
std::optional<std::string> readAll(const fs::path& path, int& err, bool& missing) {
  missing = false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    missing = (err == ENOENT);
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    err = errno;
    ::close(fd);
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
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

struct ParsedLine {
  bool blank = false;
  bool ok = false;
  std::string key;
  int32_t value = 0;
  std::string problem;  // why the line could not be read
};

ParsedLine parseEntry(const std::string& line) {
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
  size_t i = 0;
  std::string key;
  bool sawEquals = false;
  while (i < line.size()) {
    char c = line[i];
    if (c == '=') {
      sawEquals = true;
      ++i;
      break;
    }
    if (c != '\\') {
      key += c;
      ++i;
      continue;
    }
    if (i + 1 >= line.size()) {
      out.problem = "bad escape in key";
      return out;
    }
    char e = line[i + 1];
    if (e == '\\' || e == '=') {
      key += e;
      i += 2;
    } else if (e == 'n') {
      key += '\n';
      i += 2;
    } else if (e == 'r') {
      key += '\r';
      i += 2;
    } else if (e == 'x' && i + 3 < line.size() && hexDigit(line[i + 2]) >= 0 &&
               hexDigit(line[i + 3]) >= 0) {
      key += static_cast<char>(hexDigit(line[i + 2]) * 16 + hexDigit(line[i + 3]));
      i += 4;
    } else {
      out.problem = "bad escape in key";
      return out;
    }
  }
  if (!sawEquals) {
    out.problem = "not KEY=VALUE";
    return out;
  }
  std::string text = line.substr(i);
  if (text.empty()) {
    out.problem = "no value for key " + inQuotes(PrefStore::escapeKey(key));
    return out;
  }
  int32_t value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) {
    out.problem = "value " + inQuotes(text) + " of key " + inQuotes(PrefStore::escapeKey(key)) +
                  " is out of 32-bit range";
    return out;
  }
  if (ec != std::errc() || ptr != text.data() + text.size()) {
    out.problem = "value " + inQuotes(text) + " of key " + inQuotes(PrefStore::escapeKey(key)) +
                  " is not a whole number";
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
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(key.size());
  for (unsigned char c : key) {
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
  return out;
}

PrefStore::PrefStore(fs::path file) : path_(std::move(file)) { load(); }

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
  int err = 0;
  bool missing = false;
  std::optional<std::string> bytes = readAll(path_, err, missing);
  if (missing) return;  // a fresh install
  if (!bytes) {
    // Never written over unread: it goes aside first, and the game starts from scratch.
    unreadableReason_ = errnoText(err);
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

  const std::string& data = *bytes;
  std::vector<std::string> problems;
  auto problem = [&](int lineNo, const std::string& what) {
    problems.push_back(lineNo > 0 ? "line " + std::to_string(lineNo) + ": " + what : what);
  };

  if (data.empty()) problem(0, "file is empty (no header)");
  int skipped = 0;
  size_t pos = 0;
  int lineNo = 0;
  while (pos < data.size()) {
    size_t end = data.find('\n', pos);
    bool terminated = end != std::string::npos;
    std::string line = data.substr(pos, terminated ? end - pos : std::string::npos);
    pos = terminated ? end + 1 : data.size();
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();  // edited on another system

    if (lineNo == 1) {
      if (line == kHeader) {
        if (!terminated) problem(lineNo, "header line has no line end (file cut short?)");
        continue;
      }
      if (line.find('=') == std::string::npos) {
        problem(lineNo, "missing or unknown header " + inQuotes(escapeKey(line)));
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
                          std::to_string(parsed.value) + " of key " + inQuotes(escapeKey(parsed.key)) +
                          " kept as read");
    auto [it, inserted] = values_.try_emplace(parsed.key, parsed.value);
    if (!inserted) {
      problem(lineNo, "duplicate key " + inQuotes(escapeKey(parsed.key)) + ", the later value " +
                          std::to_string(parsed.value) + " wins over " + std::to_string(it->second));
      it->second = parsed.value;
    }
  }

  if (problems.empty()) return;
  const std::string file = "prefs file " + inQuotes(path_);
  for (size_t i = 0; i < problems.size() && i < static_cast<size_t>(kMaxProblemLines); ++i)
    log::error(file + " " + problems[i]);
  if (problems.size() > static_cast<size_t>(kMaxProblemLines))
    log::error(file + ": " + std::to_string(problems.size() - kMaxProblemLines) + " more problems not shown");
  log::error(file + " is damaged: " + std::to_string(values_.size()) + " keys read, " +
             std::to_string(skipped) + " lines skipped");
  keepDamagedCopy(data, true);
  // Rewrite a clean file at the next persist.
  dirty_ = true;
}

void PrefStore::keepDamagedCopy(const std::string& bytes, bool logFailure) {
  for (;;) {
    fs::path copy = freeDamagedName();
    // O_EXCL: an earlier kept copy is never overwritten.
    int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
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
    if (!copyPending_) pendingCopy_ = bytes;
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

  const fs::path dir = folderOf(path_);
  const fs::path temp = withSuffix(path_, ".tmp");
  Failure failure;
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 && errno == ENOENT) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return fail("create folder " + inQuotes(dir) + ": " + ec.message());
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  }
  if (fd < 0) return fail("create " + inQuotes(temp) + ": " + errnoText(errno));

  bool ok = true;
  if (!writeAll(fd, content)) {
    failure = {"write " + inQuotes(temp), errno};
    ok = false;
  } else if (sync && ::fsync(fd) != 0) {
    failure = {"fsync " + inQuotes(temp), errno};
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    failure = {"close " + inQuotes(temp), errno};
    ok = false;
  }
  if (ok && ::rename(temp.c_str(), path_.c_str()) != 0) {
    failure = {"rename " + inQuotes(temp) + " over the file", errno};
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
  return true;
}

}  // namespace eng
