// --skill and --seed: the bot's skill and dice from the command line, so that a
// run the balance tool reports can be replayed and watched.
#include <gtest/gtest.h>

#include <fstream>

#include "app/options.h"
#include "tests/support/fixtures.h"
#include "tests/support/process.h"

namespace {

using testing_support::TempDir;

TEST(AutoplayOptions, SkillAndSeedAreParsedAndBadValuesRefused) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    float skill;
    uint32_t seed;
    const char* error;  // a part of the message when refused
  } cases[] = {
      {{}, true, 0.5f, 1u, ""},
      {{"--autoplay", "--skill", "0.25", "--seed", "7"}, true, 0.25f, 7u, ""},
      {{"--skill", "0"}, true, 0.f, 1u, ""},
      {{"--skill", "1"}, true, 1.f, 1u, ""},
      {{"--seed", "4294967295"}, true, 0.5f, 4294967295u, ""},
      {{"--skill", "1.5"}, false, 0, 0, "--skill needs a number from 0 to 1, not \"1.5\""},
      {{"--skill", "-0.1"}, false, 0, 0, "--skill needs a number"},
      {{"--skill", "half"}, false, 0, 0, "--skill needs a number"},
      {{"--skill", "nan"}, false, 0, 0, "--skill needs a number"},
      {{"--skill"}, false, 0, 0, "--skill needs a skill from 0 to 1"},
      {{"--seed", "-1"}, false, 0, 0, "--seed needs a whole number"},
      {{"--seed", "4294967296"}, false, 0, 0, "--seed needs a whole number"},
      {{"--seed", "3x"}, false, 0, 0, "--seed needs a whole number"},
  };
  for (auto& c : cases) {
    std::string joined;
    for (auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    std::string error;
    auto o = app::parseOptions(c.args, error);
    ASSERT_EQ(o.has_value(), c.ok) << error;
    if (c.ok) {
      EXPECT_FLOAT_EQ(o->skill, c.skill);
      EXPECT_EQ(o->seed, c.seed);
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

// The game binary's bot plays with the skill and seed given: the same seed plays
// the same game, frame for frame; another seed plays another one.
TEST(AutoplayOptions, TheSameSeedReplaysTheSameGame) {
  TempDir dir;
  auto script = dir.path() / "s.txt";
  std::ofstream(script) << "setpref MS 0\nsetpref VS 0\nload 1\nwait 30\ninspect Autoplay\nwhere PlayerTruck\n";
  int runs = 0;
  auto run = [&](const char* seed) {
    const std::string n = std::to_string(++runs);
    auto out = (dir.path() / ("out" + n)).string();
    auto data = dir.path() / ("data" + n);  // a fresh store each time
    int rc = testing_support::runProgram({MA_GAME_BINARY, "--headless", "--autoplay", "--skill", "0.25", "--seed",
                                          seed, "--data-dir", data.string(), "--script", script.string()},
                                         out, "");
    EXPECT_EQ(rc, 0);
    std::string text = testing_support::readFile(out);
    auto at = text.find("where PlayerTruck ");
    EXPECT_NE(at, std::string::npos) << text;
    EXPECT_NE(text.find("skill=0.25"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("seed=") + seed), std::string::npos) << text;
    return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
  };
  const std::string first = run("7");
  EXPECT_EQ(run("7"), first);
  EXPECT_NE(run("8"), first);
}

}  // namespace
