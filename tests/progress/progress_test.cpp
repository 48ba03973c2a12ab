/*
 * Pins down how saved progress is first filled in and then advanced. The fixture's tests run the
 * progress functions on a PrefStore over a file in a temporary folder and compare its entries, in
 * places through a second store that has to read them back from disk. The plain tests cover the
 * sums and key names, which need no store.
 */
#include "progress/progress.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/core/log.h"
#include "tests/engine/prefs/temp_folder.h"

namespace {
using eng::PrefStore;
using Entries = std::vector<std::pair<std::string, int32_t>>;

// The order counts, since whole lists are compared: keys go by byte value, which puts "MS" before
// "Mission". V0L is the one entry that starts at 1.
const Entries kFreshInstall = {
    {"Control", 0}, {"ML", 0},  {"MS", 0},  {"Mission", 0}, {"PlayerCoins", 0},
    {"Sound", 0},   {"V0L", 1}, {"V1L", 0}, {"V2L", 0},     {"V3L", 0},
    {"V4L", 0},     {"V5L", 0}, {"V6L", 0}, {"V7L", 0},     {"VS", 0},
};

class ProgressTest : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return folder / PrefStore::kFileName; }
  prefs_test::TempFolder folder;
};

TEST_F(ProgressTest, FreshInstallGetsExactlyTheDefaults) {
  {
    PrefStore store(file());
    progress::applyFirstRunDefaults(store);
    EXPECT_EQ(store.entries(), kFreshInstall);
    // An absent key also reads as 0, so only hasKey can show that Next was not written.
    EXPECT_FALSE(store.hasKey(progress::Next));
    EXPECT_EQ(store.getInt(progress::Next), 0);
    ASSERT_TRUE(store.persistIfDirty());
  }
  // The first store is gone by now, so these entries can only come from the file.
  EXPECT_EQ(PrefStore(file()).entries(), kFreshInstall);
}

TEST_F(ProgressTest, LaterStartChangesNothingButTruckZero) {
  PrefStore store(file());
  progress::applyFirstRunDefaults(store);
  ASSERT_TRUE(store.persistIfDirty());

  // A played game, with values outside the usual ranges kept as they are.
  const Entries played = {{"Control", 7}, {"MS", 19},          {"Mission", 5}, {"Next", 1},
                          {"PlayerCoins", 990}, {"Sound", 1}, {"V0L", 0},     {"V3L", 1},
                          {"VS", 3}};
  for (const auto& [k, v] : played) store.setInt(k, v);
  progress::applyFirstRunDefaults(store);
  // V0L was set to 0 above and must come back as 1; the other played values must survive.
  for (const auto& [k, v] : played) EXPECT_EQ(store.getInt(k), k == "V0L" ? 1 : v) << k;
  EXPECT_EQ(store.entries().size(), kFreshInstall.size() + 1);  // plus Next

  // With nothing to change, a menu start costs no write.
  ASSERT_TRUE(store.persistIfDirty());
  const uint64_t writes = store.writeCount();
  progress::applyFirstRunDefaults(store);
  EXPECT_FALSE(store.dirty());
  EXPECT_EQ(store.writeCount(), writes);
}

TEST_F(ProgressTest, MissingKeysAreFilledInAroundExistingOnes) {
  PrefStore store(file());
  store.setInt("PlayerCoins", 300);
  store.setInt("V5L", 1);
  progress::applyFirstRunDefaults(store);
  // Both keys are already in the list, so changing their values keeps its order.
  Entries expected = kFreshInstall;
  for (auto& [k, v] : expected) {
    if (k == "PlayerCoins") v = 300;
    if (k == "V5L") v = 1;
  }
  EXPECT_EQ(store.entries(), expected);
}

TEST_F(ProgressTest, AfterDeleteAllTheNextDefaultsGiveTheFreshState) {
  {
    PrefStore store(file());
    progress::applyFirstRunDefaults(store);
    store.setInt("PlayerCoins", 5000);
    store.setInt("Mission", 9);
    store.setInt("V2L", 1);
    store.setInt("Next", 1);
    ASSERT_TRUE(store.persistIfDirty());
    // The deletion has to be persisted too, or the store opened below would find the old entries
    // in the file.
    store.deleteAll();
    ASSERT_TRUE(store.persistIfDirty());
  }
  PrefStore store(file());
  EXPECT_TRUE(store.entries().empty());
  progress::applyFirstRunDefaults(store);
  EXPECT_EQ(store.entries(), kFreshInstall);
}

TEST_F(ProgressTest, CompletingAMissionOpensTheNextButNeverLowers) {
  struct Case {
    std::optional<int32_t> mission;  // absent: no key yet
    int completed;
    int32_t expected;
  };
  // The result is the larger of the saved mission and the one after the completed: 2 with 3
  // completed gives 4, while 7 stays 7. An absent key counts as 0.
  for (const Case& c : {Case{2, 3, 4}, Case{7, 3, 7}, Case{3, 3, 4}, Case{4, 3, 4}, Case{0, 0, 1},
                        Case{std::nullopt, 0, 1}, Case{16, 15, 16},
                        // Saved numbers at the edge of 32 bits: held, never wrapped below.
                        Case{5, 2147483647, 2147483647}, Case{2147483647, 2147483647, 2147483647},
                        Case{2147483647, 3, 2147483647}, Case{3, -2147483647 - 1, 3}}) {
    PrefStore store(file());
    // The cases share one file, so each starts by clearing it; otherwise the absent case could
    // find an earlier Mission.
    store.deleteAll();
    if (c.mission) store.setInt(progress::Mission, *c.mission);
    progress::unlockAfterCompleting(store, c.completed);
    EXPECT_EQ(store.getInt(progress::Mission), c.expected)
        << "Mission " << (c.mission ? std::to_string(*c.mission) : "absent") << ", completed " << c.completed;
  }
}

TEST(Progress, SumsAreHeldAtThe32BitLimits) {
  struct Case {
    int32_t a, b, sum;
  };
  // The first sum would be 2147483750, 103 above the limit, and is held at 2147483647. The lowest
  // value is written as -2147483647 - 1 because 2147483648 does not fit an int.
  for (const Case& c : {Case{2147483600, 150, 2147483647}, Case{2147483647, 1000, 2147483647},
                        Case{-2147483600, -1000, -2147483647 - 1}, Case{5, 1000, 1005}, Case{-150, 150, 0}})
    EXPECT_EQ(progress::saturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
  EXPECT_EQ(progress::nextMission(2147483647), 2147483647);
  EXPECT_EQ(progress::nextMission(10), 11);
}

TEST(Progress, VehicleKeysAreVIndexL) {
  EXPECT_EQ(progress::vehicleKey(3), "V3L");
  EXPECT_EQ(progress::vehicleKey(0), "V0L");
  EXPECT_EQ(progress::vehicleKey(7), "V7L");
  EXPECT_EQ(progress::vehicleKey(12), "V12L");
}

}  // namespace
