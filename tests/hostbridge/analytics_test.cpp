// Analytics: the first matching row of the bridge's table names the host event.
#include "tests/hostbridge/bridge_fixture.h"

namespace bridge_test {
namespace {

using hostbridge::TDDataItem;
using hostbridge::TDDataType;

// Rows go into settings before begin(), because the bridge object is built from them while scene 0
// loads.
struct AnalyticsTest : BridgeFixture {};

TEST_F(AnalyticsTest, FirstMatchingRowWinsAndTheDefaultDescriptionIsOneToOne) {
  // Type 0 has two rows, so getting "A" shows that table order decides; type 1 has no row and
  // sends nothing.
  settings.tdDataItems = {{TDDataType(0), "A"}, {TDDataType(0), "B"}, {TDDataType(3), ""}, {TDDataType(-2), "N"}};
  AdsMgr& a = begin(Mode::Live);
  struct Case {
    int type;
    std::optional<std::string> desc;
    std::vector<std::string> calls;
  } cases[] = {
      {0, std::nullopt, {"tdEvent [\"A\",\"1:1\"]"}},
      {0, "level 2", {"tdEvent [\"A\",\"level 2\"]"}},
      {0, "", {"tdEvent [\"A\",\"\"]"}},
      {3, std::nullopt, {"tdEvent [\"\",\"1:1\"]"}},  // an empty id is still sent
      {-2, "x", {"tdEvent [\"N\",\"x\"]"}},
      {1, std::nullopt, {}},
      {1, "y", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    host->clearCalls();
    log.clear();
    // No description and an empty one differ: the first takes the one-argument call and sends
    // "1:1", the second sends "" as given.
    if (c.desc)
      a.ReportTalkingDataEvent(TDDataType(c.type), *c.desc);
    else
      a.ReportTalkingDataEvent(TDDataType(c.type));
    EXPECT_EQ(calls(), c.calls);
    EXPECT_TRUE(log.lines().empty());
  }
  // By name, as a button or the console would.
  host->clearCalls();
  a.object().sendMessage("ReportTalkingDataEvent", 3);
  EXPECT_EQ(calls(), std::vector<std::string>{"tdEvent [\"\",\"1:1\"]"});
}

TEST_F(AnalyticsTest, NothingWithoutARowOrWithoutAHostActivity) {
  struct Case {
    Mode mode;
    std::vector<TDDataItem> rows;
  } cases[] = {
      {Mode::Live, {}},
      {Mode::Demo, {{TDDataType(0), "A"}}},
      {Mode::NotStarted, {{TDDataType(0), "A"}}},
      {Mode::NoActivity, {{TDDataType(0), "A"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(modeName(c.mode));
    // begin() registers scenes 0 and 1, so each mode gets a new engine with the prefs handed over
    // again.
    engine.reset();
    engine = std::make_unique<eng::Engine>();
    engine->setPrefs(prefs.get());
    // begin() sets isDemoAPK for Demo and never clears it; without this reset the modes after Demo
    // would run as demos too.
    settings = {};
    settings.tdDataItems = c.rows;
    AdsMgr& a = begin(c.mode);
    a.ReportTalkingDataEvent(TDDataType(0));
    a.ReportTalkingDataEvent(TDDataType(0), "d");
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(log.lines().empty());
  }
}

}  // namespace
}  // namespace bridge_test
