#pragma once
// Integer preference store kept in one small text file (format: docs/prefs-format.md).
//
// Every write goes to a new temp file in the same folder which is then renamed over
// the old file, so a process killed at any moment leaves either the old or the new state.
// A damaged file is salvaged line by line, a copy of it is kept beside it, and the
// problems go to the log as error lines; nothing the file still holds is dropped.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class PrefStore {
 public:
  // Loads `file` if it exists; the folder is created on the first write.
  // One store at a time writes a file: the first takes an advisory lock on
  // `file`.lock; a second one (another game on the same data folder) logs that
  // it runs without saving, reads the file and keeps its changes in memory.
  explicit PrefStore(std::filesystem::path file);

  int32_t getInt(const std::string& key, int32_t fallback = 0) const;  // absent -> fallback
  void setInt(const std::string& key, int32_t value);                  // creates the key if needed
  bool hasKey(const std::string& key) const;
  void deleteKey(const std::string& key);
  void deleteAll();

  // Writes the current state and fsyncs the file and its folder before returning, so
  // it survives a power cut too. Returns false (after an error line) if it could not.
  bool flush();
  // Writes only if something changed since the last successful write; no fsync (a kill
  // cannot tear the file, a power cut may lose what came after the last flush).
  // Returns false only when a write was needed and failed; the data stays dirty.
  bool persistIfDirty();

  bool dirty() const { return dirty_; }
  // Another store holds the file's lock: this one never writes.
  bool lockedOut() const { return lockedOut_; }
  std::vector<std::pair<std::string, int32_t>> entries() const;  // sorted by key, byte order
  const std::filesystem::path& path() const { return path_; }
  // Number of times the file has been written successfully by this store.
  uint64_t writeCount() const { return writeCount_; }

  // $XDG_DATA_HOME/monster-arena, else ~/.local/share/monster-arena.
  static std::filesystem::path defaultDataDir();
  static constexpr const char* kFileName = "prefs.txt";
  static constexpr const char* kHeader = "monster-arena prefs 1";

  // Key escaping used by the file (and by log lines that quote a key).
  static std::string escapeKey(const std::string& key);

  // Called after every completed write of a store's file, the new file in
  // place (the browser build copies the saves folder to IndexedDB then). One
  // for the process; empty: none.
  static void setWriteObserver(std::function<void()> observer);

 private:
  void load();
  bool takeLock();
  void removeStaleTemps();
  std::filesystem::path lockPath() const;
  bool write(bool sync);
  void keepDamagedCopy(std::string& bytes, bool logFailure);  // moves `bytes` away when no copy could be kept
  bool moveUnreadableAside(std::filesystem::path& aside, std::string& error);
  std::filesystem::path freeDamagedName() const;
  static std::function<void()>& writeObserver();

  std::filesystem::path path_;
  std::map<std::string, int32_t> values_;
  bool dirty_ = false;
  uint64_t writeCount_ = 0;
  // A damaged file waiting for its kept copy, or an unreadable one waiting to be moved
  // aside: until then the file is not replaced.
  bool copyPending_ = false;
  std::string pendingCopy_;
  bool asidePending_ = false;
  std::string unreadableReason_;
  std::string lastWriteError_;  // last failure already logged; repeats stay quiet
  // The open lock file; closing it releases the lock. Moves with the store.
  struct LockFd {
    int fd = -1;
    LockFd() = default;
    LockFd(LockFd&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
    LockFd& operator=(LockFd&& o) noexcept;
    ~LockFd();
  };
  LockFd lock_;
  bool lockedOut_ = false;
};

}  // namespace eng
