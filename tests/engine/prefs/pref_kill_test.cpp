// A process killed while it saves leaves a file that holds one whole saved state.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "tests/engine/prefs/temp_folder.h"

namespace {
using eng::PrefStore;
namespace fs = std::filesystem;

constexpr int kKeys = 300;  // a file of a few kilobytes, so kills land inside writes too

std::string keyName(int i) { return "Key" + std::to_string(i) + std::string(i % 7, '_'); }

// Child: every cycle sets all keys to the cycle's number and saves (some cycles flush),
// then reports the cycle on the pipe. Runs until killed.
[[noreturn]] void writeForever(const fs::path& file, int reportFd) {
  PrefStore store(file);
  int32_t cycle = store.getInt(keyName(0));
  for (;;) {
    ++cycle;
    for (int k = 0; k < kKeys; ++k) store.setInt(keyName(k), cycle);
    bool ok = (cycle % 16 == 0) ? store.flush() : store.persistIfDirty();
    char report = ok ? 'x' : 'E';
    if (::write(reportFd, &report, 1) != 1 || !ok) ::_exit(1);
  }
}

TEST(PrefKill, KilledWriterLeavesOneWholeState) {
  prefs_test::TempFolder folder;
  const fs::path file = folder / PrefStore::kFileName;
  int32_t lastSeen = 0;
  for (int round = 0; round < 40; ++round) {
    const int cyclesBeforeKill = 1 + round % 6;
    SCOPED_TRACE("round " + std::to_string(round) + ": kill after " + std::to_string(cyclesBeforeKill) + " cycles");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      writeForever(file, fds[1]);
    }
    ::close(fds[1]);
    int done = 0;
    bool childFailed = false;
    while (done < cyclesBeforeKill) {
      char c;
      if (::read(fds[0], &c, 1) != 1 || c != 'x') {
        childFailed = true;
        break;
      }
      ++done;
    }
    // The child is still writing. A spin of varying length (no clock involved) moves the
    // kill to different points of the cycle from round to round.
    volatile int spinSink = 0;
    for (int spin = (round * 7919) % 40000; spin > 0; --spin) spinSink = spin;
    (void)spinSink;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(fds[0]);
    ASSERT_FALSE(childFailed) << "the writer failed to save";

    eng::log::MemorySink log;
    PrefStore reopened(file);
    EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.texts());
    EXPECT_FALSE(reopened.dirty());
    auto entries = reopened.entries();
    ASSERT_EQ(entries.size(), static_cast<size_t>(kKeys));
    const int32_t value = entries.front().second;
    for (const auto& [key, v] : entries) EXPECT_EQ(v, value) << key << " is from another cycle";
    EXPECT_GE(value, lastSeen + cyclesBeforeKill);
    lastSeen = value;
    EXPECT_TRUE(prefs_test::filesStartingWith(folder.path(), "prefs.txt.damaged-").empty());
  }
}

}  // namespace
