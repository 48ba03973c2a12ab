// The store under attack from its own folder: planted links, a second game,
// a FIFO, a file-size limit and a huge damaged file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "tests/engine/prefs/temp_folder.h"

namespace {
using eng::PrefStore;
using prefs_test::readFile;
using prefs_test::TempFolder;
using prefs_test::writeFile;
namespace fs = std::filesystem;

struct PrefAttack : ::testing::Test {
  fs::path file() const { return folder / PrefStore::kFileName; }
  TempFolder folder;
  eng::log::MemorySink log;
};

// Runs `body` in a child process and returns its exit status (-signal when killed).
int inChild(const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST_F(PrefAttack, AWriteNeverFollowsALinkPlantedUnderTheTempName) {
  const fs::path victim = folder / "victim.txt";
  writeFile(victim, "precious\n");
  {
    PrefStore store(file());
    store.setInt("Mission", 1);
    ASSERT_TRUE(store.flush());
  }
  // A link where the temp file of a write used to go, and a temp file left by a killed game.
  fs::create_symlink(victim, folder / "prefs.txt.tmp");
  writeFile(folder / "prefs.txt.tmp-0123456789ab", "left by a killed game");
  PrefStore store(file());
  for (int i = 0; i < 5; ++i) {
    store.setInt("PlayerCoins", 100 * i);
    ASSERT_TRUE(i % 2 ? store.flush() : store.persistIfDirty());
  }
  EXPECT_EQ(readFile(victim), "precious\n");
  EXPECT_FALSE(fs::is_symlink(file()));
  EXPECT_EQ(PrefStore(file()).getInt("PlayerCoins"), 400);
  EXPECT_TRUE(prefs_test::filesStartingWith(folder.path(), "prefs.txt.tmp").empty());
}

TEST_F(PrefAttack, ASecondGameOnTheSameFolderSaysSoAndDoesNotSave) {
  PrefStore first(file());
  first.setInt("PlayerCoins", 500);
  ASSERT_TRUE(first.flush());
  const std::string saved = readFile(file());

  // Another process, as a second game would be.
  int rc = inChild([&] {
    eng::log::MemorySink childLog;
    PrefStore second(file());
    if (!second.lockedOut() || second.getInt("PlayerCoins") != 500) return 10;
    if (!childLog.containsSubstring("is in use by another game")) return 11;
    if (!childLog.containsSubstring("this game runs without saving")) return 12;
    second.setInt("PlayerCoins", 7);
    if (second.flush() || second.persistIfDirty()) return 13;
    if (second.getInt("PlayerCoins") != 7) return 14;  // kept in memory
    return 0;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(readFile(file()), saved);
  first.setInt("PlayerCoins", 600);
  EXPECT_TRUE(first.flush());
}

TEST_F(PrefAttack, TheLockGoesWithTheGameThatHeldIt) {
  { PrefStore first(file()); first.setInt("VS", 2); ASSERT_TRUE(first.flush()); }
  PrefStore next(file());
  EXPECT_FALSE(next.lockedOut());
  next.setInt("VS", 3);
  EXPECT_TRUE(next.flush());
  EXPECT_FALSE(log.containsSubstring("in use by another game"));
}

// A lock that cannot be taken because something else stands in its place used
// to be skipped in silence: two games then saved over each other.
TEST(PrefLock, ALinkAFolderOrAFifoInPlaceOfTheLockStopsSavingAndSaysWhy) {
  struct Case {
    const char* what;
    std::function<void(const TempFolder& dir, const fs::path& lock)> plant;
  };
  const Case cases[] = {
      {"a symbolic link",
       [](const TempFolder& dir, const fs::path& lock) { fs::create_symlink(dir / "elsewhere", lock); }},
      {"a symbolic link",
       [](const TempFolder& dir, const fs::path& lock) {
         writeFile(dir / "target", "");
         fs::create_symlink(dir / "target", lock);
       }},
      {"a folder", [](const TempFolder&, const fs::path& lock) { fs::create_directory(lock); }},
      {"not a regular file",
       [](const TempFolder&, const fs::path& lock) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
  };
  const std::string saved = std::string(PrefStore::kHeader) + "\nPlayerCoins=40\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    const fs::path prefs = dir / PrefStore::kFileName;
    writeFile(prefs, saved);
    c.plant(dir, dir / "prefs.txt.lock");
    eng::log::MemorySink log;
    PrefStore store(prefs);
    EXPECT_TRUE(store.lockedOut());
    EXPECT_EQ(store.getInt("PlayerCoins"), 40);
    EXPECT_TRUE(log.containsSubstring(std::string("prefs.txt.lock\" is ") + c.what));
    EXPECT_TRUE(log.containsSubstring("this game runs without saving until it is removed"));
    store.setInt("PlayerCoins", 9);
    EXPECT_FALSE(store.flush());
    EXPECT_FALSE(store.persistIfDirty());
    EXPECT_EQ(store.getInt("PlayerCoins"), 9) << "kept in memory";
    EXPECT_EQ(readFile(prefs), saved);
    EXPECT_FALSE(fs::exists(dir / "elsewhere")) << "the link is never followed";
    if (fs::exists(dir / "target")) {
      EXPECT_EQ(readFile(dir / "target"), "");
    }
  }
}

// Opening a FIFO for reading waits for a writer: the start would hang for ever.
TEST_F(PrefAttack, AFifoInPlaceOfTheFileIsRefusedWithoutWaiting) {
  ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
  PrefStore store(file());
  EXPECT_TRUE(store.entries().empty());
  EXPECT_TRUE(log.containsSubstring("cannot be read (not a regular file); moved it aside"));
  store.setInt("Mission", 3);
  ASSERT_TRUE(store.flush());
  struct stat st {};
  ASSERT_EQ(::lstat(file().c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  auto aside = prefs_test::filesStartingWith(folder.path(), "prefs.txt.damaged-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(fs::is_fifo(aside[0]));
}

// Past the file-size limit the kernel raises SIGXFSZ, which ends a process by
// default: the save must fail like any other, with the changes kept.
TEST_F(PrefAttack, AFileSizeLimitIsAFailedWriteNotTheEndOfTheGame) {
  int rc = inChild([&] {
    ::signal(SIGXFSZ, SIG_DFL);
    rlimit lim {};
    ::getrlimit(RLIMIT_FSIZE, &lim);
    lim.rlim_cur = 24;
    ::setrlimit(RLIMIT_FSIZE, &lim);
    eng::log::MemorySink childLog;
    PrefStore store(file());
    store.setInt("PlayerCoins", 123456);
    store.setInt("Mission", 4);
    if (store.flush()) return 10;
    if (!childLog.containsSubstring("File too large; changes kept in memory")) return 11;
    if (store.getInt("PlayerCoins") != 123456 || !store.dirty()) return 12;
    return 0;
  });
  EXPECT_EQ(rc, 0) << (rc < 0 ? "killed by signal " + std::to_string(-rc) : "");
}

#if defined(__SANITIZE_ADDRESS__)
#define MA_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MA_UNDER_ASAN 1
#endif
#endif

// Every bad line used to be kept as a message although only 20 are logged: the
// memory grew with the problems, not with the file. Under an address-space
// limit a few times the file's size, loading must still succeed.
TEST_F(PrefAttack, AHugeDamagedFileCostsItsOwnSizeNotAStringPerProblem) {
#ifdef MA_UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#else
  constexpr size_t kBytes = 16u << 20;  // 8 million bad lines
  {
    std::ofstream out(file(), std::ios::binary);
    out << PrefStore::kHeader << "\nPlayerCoins=77\n";
    std::string block;
    for (int i = 0; i < 4096; ++i) block += "x\n";
    for (size_t n = 0; n < kBytes; n += block.size()) out << block;
  }
  int rc = inChild([&] {
    // What the process maps already, plus room for a few copies of the file.
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit lim {};
    ::getrlimit(RLIMIT_AS, &lim);
    lim.rlim_cur = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + 6 * kBytes + (64u << 20);
    ::setrlimit(RLIMIT_AS, &lim);
    try {
      eng::log::MemorySink childLog;
      PrefStore store(file());
      if (store.getInt("PlayerCoins") != 77) return 10;
      if (!childLog.containsSubstring("more problems not shown")) return 11;
      if (childLog.lines().size() > 30) return 12;
    } catch (const std::bad_alloc&) {
      return 20;
    }
    return 0;
  });
  EXPECT_EQ(rc, 0) << (rc == 20 ? "ran out of memory" : "");
#endif
}

// A file of NUL bytes is one line with no '=': its key used to be escaped whole
// (four bytes per NUL) before being cut for the log, and the line was copied out
// of the file, six times the file in all. Now it costs the file once.
TEST_F(PrefAttack, AFileOfNulBytesCostsItsOwnSize) {
#ifdef MA_UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#else
  constexpr off_t kBytes = 64 << 20;
  {
    // A sparse file reads as NUL bytes and takes no time to make.
    int fd = ::open(file().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, kBytes), 0);
    ::close(fd);
  }
  int rc = inChild([&] {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit lim {};
    ::getrlimit(RLIMIT_AS, &lim);
    lim.rlim_cur = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + 2 * rlim_t(kBytes) + (64u << 20);
    ::setrlimit(RLIMIT_AS, &lim);
    try {
      eng::log::MemorySink childLog;
      PrefStore store(file());
      if (!store.entries().empty()) return 10;
      if (!childLog.containsSubstring("missing or unknown header \"\\x00\\x00")) return 11;
      if (!childLog.containsSubstring("(" + std::to_string(4 * kBytes) + " bytes)")) return 12;
      store.setInt("Mission", 2);
      if (!store.flush()) return 13;
    } catch (const std::bad_alloc&) {
      return 20;
    }
    return 0;
  });
  EXPECT_EQ(rc, 0) << (rc == 20 ? "ran out of memory" : "") << (rc < 0 ? "killed by a signal" : "");
  EXPECT_EQ(PrefStore(file()).getInt("Mission"), 2);
  auto copies = prefs_test::filesStartingWith(folder.path(), "prefs.txt.damaged-");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(fs::file_size(copies[0]), uintmax_t(kBytes)) << "the damaged file is kept whole";
#endif
}

}  // namespace
