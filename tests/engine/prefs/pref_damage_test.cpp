// Damaged files: every readable entry is kept, the problems are logged naming the
// file, a copy of the damaged file stays beside it, and the next save is clean.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "tests/engine/prefs/temp_folder.h"

namespace {
using eng::PrefStore;
using prefs_test::filesStartingWith;
using prefs_test::readFile;
using prefs_test::TempFolder;
using prefs_test::writeFile;
namespace fs = std::filesystem;
using Entries = std::vector<std::pair<std::string, int32_t>>;

const std::string H = std::string(PrefStore::kHeader) + "\n";

// One damaged file and what must be left of it. The kept entries are compared with entries() as
// they stand, so they have to be listed in byte order of their keys.
struct DamageCase {
  const char* name;
  std::string content;
  Entries kept;
  std::string problem;  // part of an error line
};

// Test names and failure lines show the case's name, not its bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// A cut last line still counts when it parses: PlayerCoins=15 gives 15 and is logged all the same,
// while VS= gives nothing. A leading space or plus sign spoils a value just as 12abc does. The
// range includes -2147483648, and -2147483649 is dropped. A first line that reads as an entry is
// kept although the header is absent.
const std::vector<DamageCase> kDamage = {
    {"last line cut short, still a number", H + "Mission=3\nPlayerCoins=15", {{"Mission", 3}, {"PlayerCoins", 15}},
     "line 3: last line has no line end"},
    {"last line cut short inside the key", H + "Mission=3\nPlayerCo", {{"Mission", 3}}, "line 3: last line cut short"},
    {"last line cut short after the equals sign", H + "Mission=3\nVS=", {{"Mission", 3}}, "line 3: last line cut short"},
    {"header cut short", "monster-arena pr", {}, "line 1: missing or unknown header"},
    {"empty file", "", {}, "file is empty"},
    {"garbage line between entries", H + "MS=1\n%%% not an entry %%%\nVS=2\n", {{"MS", 1}, {"VS", 2}},
     "line 3: not KEY=VALUE, line skipped"},
    {"binary zeros", std::string(64, '\0'), {}, "line 1: missing or unknown header"},
    {"zeros after the good lines", H + "Sound=1\n" + std::string(16, '\0') + "\n", {{"Sound", 1}},
     "line 3: control character in line"},
    {"value above 32 bits", H + "PlayerCoins=2147483648\nMission=2\n", {{"Mission", 2}},
     "line 2: value \"2147483648\" of key \"PlayerCoins\" is out of 32-bit range"},
    {"value below 32 bits", H + "PlayerCoins=-2147483649\nMS=-2147483648\n", {{"MS", INT32_MIN}},
     "out of 32-bit range"},
    {"huge value", H + "PlayerCoins=99999999999999999999999\n", {}, "out of 32-bit range"},
    {"value that is not a number", H + "PlayerCoins=12abc\nControl= 1\nVS=+1\n", {},
     "line 2: value \"12abc\" of key \"PlayerCoins\" is not a whole number"},
    {"empty value", H + "Control=\nVS=1\n", {{"VS", 1}}, "line 2: no value for key \"Control\""},
    {"duplicate key, last wins", H + "Mission=2\nPlayerCoins=10\nMission=5\n", {{"Mission", 5}, {"PlayerCoins", 10}},
     "line 4: duplicate key \"Mission\", the later value 5 wins over 2"},
    {"bad escape in a key", H + "bad\\q=1\nok=2\n", {{"ok", 2}}, "line 2: bad escape in key"},
    {"missing header, entries follow", "Mission=4\nVS=1\n", {{"Mission", 4}, {"VS", 1}}, "line 1: missing header"},
    {"unknown header", "monster-arena prefs 9\nMission=4\n", {{"Mission", 4}}, "line 1: missing or unknown header"},
};

class PrefDamageTest : public ::testing::TestWithParam<DamageCase> {
 protected:
  fs::path file() const { return folder / PrefStore::kFileName; }
  TempFolder folder;
};

// Two stores use one file in turn: the first loads the damage, reports it and saves, and the
// second must find nothing to report. The inner block ends the first store and its sink before the
// second pair is made.
TEST_P(PrefDamageTest, KeepsWhatCanBeReadLogsAndKeepsACopy) {
  const DamageCase& c = GetParam();
  writeFile(file(), c.content);
  {
    // The sink has to be in place before the store is built, because the constructor loads the
    // file and logs there.
    eng::log::MemorySink log;
    PrefStore store(file());
    EXPECT_EQ(store.entries(), c.kept);

    auto errors = log.texts(eng::LogLevel::Error);
    ASSERT_FALSE(errors.empty());
    bool named = false;
    // Each error must name the file, but only one has to hold the expected problem, since a file
    // with several bad lines can log several errors.
    for (const auto& e : errors) {
      EXPECT_NE(e.find("\"" + file().string() + "\""), std::string::npos) << "line does not name the file: " << e;
      named = named || e.find(c.problem) != std::string::npos;
    }
    EXPECT_TRUE(named) << "no error line holds: " << c.problem << "\n" << ::testing::PrintToString(errors);

    auto copies = filesStartingWith(folder.path(), "prefs.txt.damaged-");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readFile(copies[0]), c.content);
    EXPECT_TRUE(log.containsSubstring("kept a copy of the damaged file as \"" + copies[0].string() + "\""));

    // The game goes on: it writes, and the next persist replaces the damaged file.
    EXPECT_TRUE(store.dirty());
    store.setInt("Next", 1);
    EXPECT_TRUE(store.persistIfDirty());
  }
  eng::log::MemorySink log;
  PrefStore reopened(file());
  Entries expected = c.kept;
  // No case uses the key Next, so this cannot make a duplicate. It can land out of order, as after
  // Mission and PlayerCoins, and entries() comes sorted, hence the sort.
  expected.emplace_back("Next", 1);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(reopened.entries(), expected);
  EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.texts());
  EXPECT_EQ(filesStartingWith(folder.path(), "prefs.txt.damaged-").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefDamageTest, ::testing::ValuesIn(kDamage),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                           std::string n;
                           // gtest takes only letters, digits and underscores here, so "empty
                           // file" becomes empty_file, and the names must still differ after that.
                           // The cast is needed because isalnum is undefined for negative char
                           // values.
                           for (char ch : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return n;
                         });

TEST(PrefDamage, HandEditedLineEndsAndBlankLinesAreNotDamage) {
  TempFolder folder;
  fs::path file = folder / PrefStore::kFileName;
  // The carriage return counts as part of the line end, so Mission reads as 3 without a stray
  // character, and empty lines are passed over in silence.
  writeFile(file, std::string(PrefStore::kHeader) + "\r\nMission=3\r\n\r\n\nVS=2\n");
  eng::log::MemorySink log;
  PrefStore store(file);
  EXPECT_EQ(store.entries(), (Entries{{"Mission", 3}, {"VS", 2}}));
  EXPECT_TRUE(log.lines().empty());
  EXPECT_FALSE(store.dirty());
  EXPECT_TRUE(filesStartingWith(folder.path(), "prefs.txt.damaged-").empty());
}

TEST(PrefDamage, EarlierKeptCopiesAreNeverOverwritten) {
  TempFolder folder;
  fs::path file = folder / PrefStore::kFileName;
  eng::log::MemorySink log;
  // The first two are equal byte for byte, so reusing a name or skipping known contents would
  // leave fewer than three copies.
  const std::vector<std::string> damaged = {H + "A=1\ngarbage\n", H + "A=1\ngarbage\n", H + "B=2\nmore garbage\n"};
  // Each start within the same second finds a damaged file and must keep its own copy.
  for (const auto& bytes : damaged) {
    writeFile(file, bytes);
    PrefStore store(file);
  }
  auto copies = filesStartingWith(folder.path(), "prefs.txt.damaged-");
  ASSERT_EQ(copies.size(), damaged.size());
  // A multiset holds the repeated content twice and makes the order of the copies irrelevant.
  std::multiset<std::string> contents, expected(damaged.begin(), damaged.end());
  for (auto& c : copies) contents.insert(readFile(c));
  EXPECT_EQ(contents, expected);
}

TEST(PrefDamage, DamagedFileIsNotReplacedBeforeItsCopyIsKept) {
  TempFolder folder;
  fs::path file = folder / PrefStore::kFileName;
  const std::string bytes = H + "PlayerCoins=900\nthis line is damaged\n";
  writeFile(file, bytes);
  eng::log::MemorySink log;
  // Writing past the size limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored, the write fails with an error the store can handle.
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 8;  // no copy of the file fits: as good as a full disk
  ::setrlimit(RLIMIT_FSIZE, &small);

  PrefStore store(file);
  EXPECT_EQ(store.getInt("PlayerCoins"), 900);
  EXPECT_TRUE(log.containsSubstring("could not keep a copy of the damaged file"));
  EXPECT_FALSE(store.persistIfDirty());
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(readFile(file), bytes);
  EXPECT_TRUE(filesStartingWith(folder.path(), "prefs.txt.damaged-").empty());
  EXPECT_TRUE(store.dirty());

  // Room again: the copy is kept first, then the clean file is written.
  EXPECT_TRUE(store.persistIfDirty());
  auto copies = filesStartingWith(folder.path(), "prefs.txt.damaged-");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(readFile(copies[0]), bytes);
  // The damaged line now lives only in the copy; the saved file holds the header and the entry
  // that could be read.
  EXPECT_EQ(readFile(file), H + "PlayerCoins=900\n");
}

}  // namespace
