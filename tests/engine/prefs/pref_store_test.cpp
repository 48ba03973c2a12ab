/*
 * Drives the store through changes, saves and reloads on real files, and checks its memory, its
 * log and the bytes on disk against each other. State passes from one store to the next only
 * through the file, so a test proves a save by building a second store on the same path. The
 * failure tests block the file system with a folder in the way, a size limit or missing
 * permissions, and several then lift the block and expect the next save to succeed. The last test
 * needs no file and checks how the data folder follows from the environment.
 */
#include "engine/prefs/pref_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <functional>

#include "engine/core/log.h"
#include "tests/engine/prefs/temp_folder.h"

namespace {
using eng::PrefStore;
using prefs_test::readFile;
using prefs_test::TempFolder;
using prefs_test::writeFile;
namespace fs = std::filesystem;

// Gives each test its own empty folder and a sink that is in place before the test builds a store,
// so messages logged while loading are caught too. Stores built in one test share that sink.
class PrefStoreTest : public ::testing::Test {
 protected:
  fs::path file() const { return folder / PrefStore::kFileName; }
  // Counts leftover temp files of a save; an empty path stands for the fixture's own folder.
  int tempFiles(const fs::path& in = {}) const {
    return int(prefs_test::filesStartingWith(in.empty() ? folder.path() : in, "prefs.txt.tmp").size());
  }
  TempFolder folder;
  eng::log::MemorySink log;
};

TEST_F(PrefStoreTest, ReadsWritesAndDeletesKeys) {
  PrefStore store(file());
  EXPECT_EQ(store.getInt("PlayerCoins"), 0);
  EXPECT_EQ(store.getInt("PlayerCoins", 7), 7);
  // Asking for a missing key, with or without a default, must not create it.
  EXPECT_FALSE(store.hasKey("PlayerCoins"));

  store.setInt("Sound", 0);
  EXPECT_TRUE(store.hasKey("Sound"));  // present even when it holds 0
  store.setInt("sound", 1);
  EXPECT_EQ(store.getInt("Sound"), 0);
  EXPECT_EQ(store.getInt("sound"), 1);
  EXPECT_FALSE(store.hasKey("SOUND"));

  // Both ends of the 32-bit range are ordinary values, so neither can serve as a mark for a
  // missing key.
  store.setInt("Min", INT32_MIN);
  store.setInt("Max", INT32_MAX);
  EXPECT_EQ(store.getInt("Min"), INT32_MIN);
  EXPECT_EQ(store.getInt("Max"), INT32_MAX);

  store.deleteKey("sound");
  EXPECT_FALSE(store.hasKey("sound"));
  EXPECT_TRUE(store.hasKey("Sound"));

  store.deleteAll();
  EXPECT_TRUE(store.entries().empty());
  EXPECT_EQ(store.getInt("Max"), 0);
  EXPECT_TRUE(log.lines().empty());
}

// Keys the line format has to escape, and keys it can hold as they are.
const std::vector<std::string> kOddKeys = {
    "",        "a=b",      "=",         "line\nbreak", "back\\slash", "x\\",     "\\=",
    "cr\r",    "tab\tkey", "\x01\x7f",  std::string("nul\0mid", 7),   "#hash",   " spaced ",
    "\xc3\xbc" "nicode",   "monster-arena prefs 1",  "\\n",           "\\x41",
};

TEST_F(PrefStoreTest, ReopenAfterPersistGivesTheSameStateSortedByKey) {
  std::vector<std::pair<std::string, int32_t>> written;
  {
    PrefStore store(file());
    // Values count up in table order: the empty key gets -3 and a=b gets -2, which is the line
    // looked for at the end of this test.
    int32_t v = -3;
    for (const auto& key : kOddKeys) store.setInt(key, v++);
    store.setInt("B", INT32_MIN);
    store.setInt("a", INT32_MAX);
    store.setInt("Mission", 4);
    ASSERT_TRUE(store.persistIfDirty());
    written = store.entries();
  }
  ASSERT_TRUE(std::is_sorted(written.begin(), written.end()));
  // Byte order: upper case before lower case, bytes above 0x7f last.
  auto indexOf = [&](const std::string& k) {
    return std::find_if(written.begin(), written.end(), [&](auto& e) { return e.first == k; }) - written.begin();
  };
  // B is 0x42 and a is 0x61. The last key starts with byte 0xc3, which std::string compares as
  // unsigned, so it sorts after the ASCII keys and not before them.
  EXPECT_LT(indexOf("B"), indexOf("a"));
  EXPECT_EQ(indexOf("\xc3\xbc" "nicode"), static_cast<long>(written.size()) - 1);

  PrefStore reopened(file());
  EXPECT_EQ(reopened.entries(), written);
  EXPECT_FALSE(reopened.dirty());
  EXPECT_TRUE(log.texts(eng::LogLevel::Error).empty());

  // One line per key plus the header: no key spilled over a line end.
  std::string text = readFile(file());
  // The 17 odd keys and 3 plain ones make 20 entries, so 21 line ends. A key whose own line break
  // was written raw would add one more.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(written.size()) + 1);
  EXPECT_EQ(text.rfind(std::string(PrefStore::kHeader) + "\n", 0), 0u);
  EXPECT_NE(text.find("\nMission=4\n"), std::string::npos);
  // The equals sign inside the key is escaped, which leaves the bare one as the divider before the
  // value.
  EXPECT_NE(text.find("\na\\=b=-2\n"), std::string::npos);
}

TEST_F(PrefStoreTest, PersistIfDirtyWritesOnlyAfterAChange) {
  PrefStore store(file());
  EXPECT_FALSE(store.dirty());
  EXPECT_TRUE(store.persistIfDirty());
  EXPECT_EQ(store.writeCount(), 0u);
  EXPECT_FALSE(fs::exists(file()));  // nothing to keep yet, so no file

  store.setInt("PlayerCoins", 150);
  EXPECT_TRUE(store.dirty());
  EXPECT_TRUE(store.persistIfDirty());
  EXPECT_EQ(store.writeCount(), 1u);
  EXPECT_FALSE(store.dirty());
  EXPECT_EQ(PrefStore(file()).getInt("PlayerCoins"), 150);

  // Frames without changes: no writes. Writes that change nothing do not count as changes.
  auto before = fs::last_write_time(file());
  std::string content = readFile(file());
  for (int frame = 0; frame < 5; ++frame) EXPECT_TRUE(store.persistIfDirty());
  // Setting the value a key already has and deleting an absent key both leave the store clean.
  store.setInt("PlayerCoins", 150);
  store.deleteKey("Absent");
  EXPECT_FALSE(store.dirty());
  EXPECT_TRUE(store.persistIfDirty());
  EXPECT_EQ(store.writeCount(), 1u);
  EXPECT_EQ(fs::last_write_time(file()), before);
  EXPECT_EQ(readFile(file()), content);

  // The order matters. PlayerCoins goes from 150 to 0, New is created with 0, which counts as a
  // change although a missing key also reads as 0, then New is deleted, and deleteAll still finds
  // PlayerCoins to remove.
  for (const auto& change : std::vector<std::function<void()>>{
           [&] { store.setInt("PlayerCoins", 0); }, [&] { store.setInt("New", 0); },
           [&] { store.deleteKey("New"); }, [&] { store.deleteAll(); }}) {
    change();
    EXPECT_TRUE(store.dirty());
    uint64_t writes = store.writeCount();
    EXPECT_TRUE(store.persistIfDirty());
    EXPECT_EQ(store.writeCount(), writes + 1);
  }
  // Deleting everything is saved as an empty state; the file itself stays.
  EXPECT_TRUE(PrefStore(file()).entries().empty());
  EXPECT_TRUE(fs::exists(file()));
}

TEST_F(PrefStoreTest, FlushCreatesMissingFoldersAndWritesEvenWhenClean) {
  fs::path nested = folder / "a" / "b" / PrefStore::kFileName;
  PrefStore store(nested);
  store.setInt("PlayerCoins", 1000);
  EXPECT_TRUE(store.flush());
  EXPECT_FALSE(store.dirty());
  EXPECT_EQ(PrefStore(nested).getInt("PlayerCoins"), 1000);
  // The store is clean by now, so persistIfDirty would skip this write; flush does it anyway and
  // the count goes from 1 to 2.
  EXPECT_TRUE(store.flush());
  EXPECT_EQ(store.writeCount(), 2u);
  EXPECT_EQ(tempFiles(folder / "a" / "b"), 0);
}

// Ways a save can fail; each is undone by `repair` so the next save succeeds.
struct WriteFailure {
  const char* name;
  std::function<void(const TempFolder&)> cause;
  std::function<void(const TempFolder&)> repair;
};

// Caps the size of files this process can write for as long as the object lives. Without the
// ignored SIGXFSZ, a write past the cap would end the test program instead of failing.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lim = old_;
    // Only the soft limit is lowered; the hard limit stays, so the destructor can raise the soft
    // one again without extra rights.
    lim.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lim);
  }
  // The limit goes back before the signal handler, so there is no moment with the cap in force and
  // the default action active.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_ {};
  sighandler_t oldHandler_;
};

TEST_F(PrefStoreTest, FailedWritesAreLoggedAndKeepTheDataDirty) {
  // Declared before the table because the lambdas there hold it by reference. If an ASSERT leaves
  // the test early, its destructor still lifts the limit.
  std::unique_ptr<FileSizeLimit> limit;
  const std::vector<WriteFailure> failures = {
      {"file replaced by a full folder",
       [](const TempFolder& f) {
         // The saved file is set aside, not deleted, so that repair can bring it back and the old
         // state can be compared afterwards.
         fs::rename(f / "prefs.txt", f / "kept");
         fs::create_directory(f / "prefs.txt");
         // With something inside, the folder can be neither replaced by a rename nor taken away by
         // a plain remove.
         std::ofstream(f / "prefs.txt" / "x") << "x";
       },
       [](const TempFolder& f) {
         fs::remove_all(f / "prefs.txt");
         fs::rename(f / "kept", f / "prefs.txt");
       }},
      {"disk full (file size limit)", [&](const TempFolder&) { limit = std::make_unique<FileSizeLimit>(20); },
       [&](const TempFolder&) { limit.reset(); }},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.name);
    // Both failures run on the same file and sink, so the log is cleared for the error count, and
    // the store is emptied and flushed to a known state.
    log.clear();
    PrefStore store(file());
    store.deleteAll();
    store.setInt("Mission", 1);
    ASSERT_TRUE(store.flush());
    const std::string saved = readFile(file());

    failure.cause(folder);
    // The lines for these two entries take 19 and 10 bytes, 29 in all, so no save fits under the
    // limit of 20.
    store.setInt("PlayerCoins", 123456);
    store.setInt("Mission", 2);
    EXPECT_FALSE(store.persistIfDirty());
    EXPECT_FALSE(store.persistIfDirty());  // every frame retries, but logs once
    EXPECT_FALSE(store.flush());
    // Repair has to come before the checks, because reading the file needs the real one back in
    // its place.
    failure.repair(folder);
    EXPECT_EQ(tempFiles(), 0) << "a failed write leaves no temp file";

    auto errors = log.texts(eng::LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);  // the first persist and the explicit flush
    EXPECT_NE(errors[0].find("could not save prefs to \"" + file().string() + "\""), std::string::npos)
        << errors[0];
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(store.getInt("PlayerCoins"), 123456);
    EXPECT_EQ(readFile(file()), saved);  // the old state is still whole

    EXPECT_TRUE(store.persistIfDirty());
    EXPECT_FALSE(store.dirty());
    EXPECT_TRUE(log.containsSubstring("saved to \"" + file().string() + "\" again"));
    PrefStore reopened(file());
    EXPECT_EQ(reopened.getInt("PlayerCoins"), 123456);
    EXPECT_EQ(reopened.getInt("Mission"), 2);
  }
}

TEST_F(PrefStoreTest, FolderThatCannotBeCreatedIsAFailedWrite) {
  // A regular file as parent makes creating the folder fail for root too, so this test needs no
  // skip, unlike those built on permissions.
  writeFile(folder / "blocker", "a file where the folder should be");
  fs::path blocked = folder / "blocker" / PrefStore::kFileName;
  PrefStore store(blocked);
  store.setInt("VS", 3);
  EXPECT_FALSE(store.flush());
  EXPECT_TRUE(store.dirty());
  EXPECT_TRUE(log.containsSubstring("could not save prefs to \"" + blocked.string() + "\""));
}

TEST_F(PrefStoreTest, ReadOnlyFolderIsAFailedWrite) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into every folder";
  PrefStore store(file());
  store.setInt("Mission", 1);
  ASSERT_TRUE(store.flush());
  // Without write permission on the folder no entry can be created or renamed in it, while the
  // existing file stays readable.
  fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
  store.setInt("Mission", 2);
  EXPECT_FALSE(store.persistIfDirty());
  fs::permissions(folder.path(), fs::perms::owner_all);
  EXPECT_TRUE(log.containsSubstring("Permission denied"));
  EXPECT_TRUE(store.dirty());
  EXPECT_EQ(PrefStore(file()).getInt("Mission"), 1);
  EXPECT_TRUE(store.persistIfDirty());
  EXPECT_EQ(PrefStore(file()).getInt("Mission"), 2);
}

TEST_F(PrefStoreTest, UnreadableFileIsMovedAsideNotOverwritten) {
  // A folder in the file's place cannot be read by anyone, root included.
  fs::create_directory(file());
  writeFile(file() / "inside", "x");
  PrefStore store(file());
  EXPECT_TRUE(store.entries().empty());
  auto errors = log.texts(eng::LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("\"" + file().string() + "\" cannot be read"), std::string::npos) << errors[0];
  auto aside = prefs_test::filesStartingWith(folder.path(), "prefs.txt.damaged-");
  ASSERT_EQ(aside.size(), 1u);
  // The folder was moved as a whole, contents included, which leaves its old path free for the
  // save below.
  EXPECT_TRUE(fs::exists(aside[0] / "inside"));

  store.setInt("Mission", 3);
  EXPECT_TRUE(store.persistIfDirty());
  EXPECT_EQ(PrefStore(file()).getInt("Mission"), 3);
}

TEST_F(PrefStoreTest, FileWithoutReadPermissionIsMovedAside) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  writeFile(file(), std::string(PrefStore::kHeader) + "\nPlayerCoins=500\n");
  // Opening the file now fails, but renaming it needs rights on the folder only, so it can still
  // be moved aside.
  fs::permissions(file(), fs::perms::none);
  PrefStore store(file());
  EXPECT_FALSE(store.hasKey("PlayerCoins"));
  EXPECT_TRUE(log.containsSubstring("cannot be read (Permission denied)"));
  auto aside = prefs_test::filesStartingWith(folder.path(), "prefs.txt.damaged-");
  ASSERT_EQ(aside.size(), 1u);
  // A rename keeps the file's mode, so read permission must be given back before the moved file
  // can be opened.
  fs::permissions(aside[0], fs::perms::owner_read);
  EXPECT_EQ(PrefStore(aside[0]).getInt("PlayerCoins"), 500);
}

TEST_F(PrefStoreTest, UnreadableFileThatCannotBeMovedIsNeverWrittenOver) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string saved = std::string(PrefStore::kHeader) + "\nPlayerCoins=500\n";
  writeFile(file(), saved);
  fs::permissions(file(), fs::perms::none);
  // Taking write permission from the folder blocks the rename as well, so the file can be neither
  // read nor moved.
  fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
  PrefStore store(file());
  EXPECT_TRUE(log.containsSubstring("could not be moved aside"));
  store.setInt("Mission", 1);
  EXPECT_FALSE(store.persistIfDirty());
  EXPECT_TRUE(store.dirty());

  fs::permissions(folder.path(), fs::perms::owner_all);
  EXPECT_TRUE(store.persistIfDirty());  // now it goes aside first, then the new file is written
  auto aside = prefs_test::filesStartingWith(folder.path(), "prefs.txt.damaged-");
  ASSERT_EQ(aside.size(), 1u);
  fs::permissions(aside[0], fs::perms::owner_read);
  EXPECT_EQ(readFile(aside[0]), saved);
  // The new file holds only what was set after the failed load; the old PlayerCoins stays in the
  // file set aside and is not merged in.
  EXPECT_EQ(PrefStore(file()).entries(), (std::vector<std::pair<std::string, int32_t>>{{"Mission", 1}}));
}

// Puts an environment variable back as it was when the object goes, since the environment is
// shared by the whole process and later tests would see the change. The name is kept as a pointer
// and must outlive the object, as the literals used here do.
class EnvVar {
 public:
  explicit EnvVar(const char* name) : name_(name) {
    const char* v = std::getenv(name);
    had_ = v != nullptr;
    // The value is copied because a later setenv may invalidate the pointer getenv gave. The flag
    // is separate so that a variable set to nothing is not restored as unset.
    if (had_) old_ = v;
  }
  ~EnvVar() {
    if (had_)
      ::setenv(name_, old_.c_str(), 1);
    else
      ::unsetenv(name_);
  }
  // Null removes the variable, while an empty string sets it to nothing; the cases below need
  // both.
  void set(const char* value) {
    if (value)
      ::setenv(name_, value, 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

TEST(PrefStoreDataDir, FollowsXdgDataHomeElseHome) {
  EnvVar xdg("XDG_DATA_HOME");
  EnvVar home("HOME");
  home.set("/home/player");
  struct Case {
    const char* xdg;
    const char* expected;
  };
  // Only an absolute XDG_DATA_HOME is used. Unset, empty and relative values fall back to
  // .local/share under HOME, which is fixed above so that the result does not depend on the
  // machine.
  for (const Case& c : {Case{"/data/xdg", "/data/xdg/monster-arena"},
                        Case{nullptr, "/home/player/.local/share/monster-arena"},
                        Case{"", "/home/player/.local/share/monster-arena"},
                        Case{"relative/dir", "/home/player/.local/share/monster-arena"}}) {
    xdg.set(c.xdg);
    EXPECT_EQ(PrefStore::defaultDataDir(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
  }
}

}  // namespace
