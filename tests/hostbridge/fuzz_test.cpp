// Many malformed and random records fed to every callback, through the host
// channel as the host sends them: nothing crashes and no stored action changes.
#include <random>

#include "tests/hostbridge/bridge_fixture.h"

namespace bridge_test {
namespace {

// What the maps hold: key and whether its entry is set.
using Snapshot = std::vector<std::pair<int32_t, bool>>;
Snapshot snapshot(const std::map<int32_t, hostbridge::Action>& m) {
  Snapshot s;
  for (auto& [k, v] : m) s.emplace_back(k, static_cast<bool>(v));
  return s;
}

class RecordMaker {
 public:
  explicit RecordMaker(uint32_t seed) : rng_(seed) {}

  std::string next() {
    switch (pick(8)) {
      case 0: return bytes(pick(40));
      case 1: return truncated(valid(param()));
      case 2: return valid(param());
      case 3: return "{\"param\":" + scalar() + "}";
      case 4: return std::string(pick(3000), '[');
      case 5: return "{\"param\":\"" + param() + "\",\"type\":" + scalar() + ",\"msg\":" + scalar() + "}";
      case 6: return nested(pick(60));
      default: return "{\"" + bytes(pick(6)) + "\":\"" + param() + "\"}";
    }
  }

 private:
  uint32_t pick(uint32_t n) { return n ? rng_() % n : 0; }
  std::string bytes(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>(pick(256));
    return s;
  }
  // Texts that read as no key the bridge has stored, or do not read at all.
  std::string param() {
    static const char* pool[] = {"",       "abc",   "1 6",        "16a",     "+-16",  "0x10",   "16.0",
                                 "1e3",    "99999999999", "-2147483649", "\xff\xfe", "\\u0031\\u0036", " ",
                                 "７",     "NaN",   "-0",         "42",      "100010", "1001",  "2147483647"};
    if (pick(3) == 0) return bytes(pick(8));
    return pool[pick(sizeof pool / sizeof pool[0])];
  }
  std::string scalar() {
    static const char* pool[] = {"16", "101", "-1", "1e400", "true", "null", "[]", "{}", "\"x\"", "18446744073709551616"};
    return pool[pick(sizeof pool / sizeof pool[0])];
  }
  std::string valid(const std::string& p) { return "{\"type\":\"t\",\"param\":\"" + p + "\",\"msg\":\"m\"}"; }
  std::string truncated(const std::string& s) { return s.substr(0, pick(static_cast<uint32_t>(s.size()))); }
  std::string nested(size_t depth) {
    std::string s;
    for (size_t i = 0; i < depth; ++i) s += "{\"param\":";
    s += "\"16\"";
    for (size_t i = 0; i < depth; ++i) s += "}";
    return s;
  }
  std::mt19937 rng_;
};

struct FuzzTest : BridgeFixture {};

TEST_F(FuzzTest, RandomRecordsChangeNoMapAndRunNoAction) {
  AdsMgr& a = begin(Mode::Live);
  int runs = 0;
  auto count = [&] { ++runs; };
  a.RequestNativeInterstitialAd(count);
  a.RequestNativeInterstitialAd2(count, count);
  a.RequestNativeInterstitialAd3(count);
  a.RequestWaterFallPatchAd(10001, count);
  a.RequestRewardVideoAd(count);
  a.onAdCloseDic[7] = nullptr;  // an emptied entry stays as it is
  const auto before = std::make_tuple(snapshot(a.onAdCompleteDic), snapshot(a.onAdFailedDic),
                                      snapshot(a.onAdShowDic), snapshot(a.onAdCloseDic));
  const bool lock = a.isRequestAble;

  const char* callbacks[] = {"onAdReady", "onAdShow", "onAdClick", "onAdClose", "onAdFailed", "onAdComplete"};
  RecordMaker maker(20240611);
  int sent = 0;
  for (int round = 0; round < 300; ++round) {
    for (int i = 0; i < 6; ++i) {
      std::string rec = maker.next();
      // A record that does name a stored key is a real report, not noise: skip it.
      hostbridge::CallBackJson cj;
      int32_t key = 0;
      if (hostbridge::parseCallBackJson(rec, cj) && hostbridge::parsePlacementKey(cj.param, key) &&
          (key == 16 || key == 17 || key == 18 || key == 101 || key == 10001))
        continue;
      host->reportRaw(callbacks[(round + i) % 6], rec);
      ++sent;
    }
    frames(1);  // a flood: everything queued this round arrives between two frames
  }
  EXPECT_GT(sent, 1000);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(a.isRequestAble, lock);
  const auto after = std::make_tuple(snapshot(a.onAdCompleteDic), snapshot(a.onAdFailedDic),
                                     snapshot(a.onAdShowDic), snapshot(a.onAdCloseDic));
  EXPECT_EQ(after, before);
  EXPECT_EQ(AdsMgr::ins.get(), &a);
  // No report ever went unanswered by the bridge's handlers.
  EXPECT_FALSE(log.containsSubstring("has no receiver"));
}

}  // namespace
}  // namespace bridge_test
