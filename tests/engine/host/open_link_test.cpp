/*
 * Checks link opening at two levels: the low one, which starts an opener program with the link as
 * its argument, and openLink() above it, which filters links, tells observers and logs refusals.
 * The schemes, observers, opener program and its on/off switch are shared by the whole process, so
 * each test that calls openLink() sets its schemes first. Only the last test switches the system
 * opener on, with a program name that cannot start, and then puts both settings back.
 */
#include "engine/host/open_link.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tests/support/fixtures.h"

namespace {

using testing_support::TempDir;

// Binary mode keeps every byte as it is. A missing file reads as an empty string, so the
// comparison fails plainly if the recorder never ran.
std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The opener gets the link as one argument, byte for byte, and no shell ever
// interprets it: the commands hidden in the link must not run.
TEST(OpenLinkTest, LinkIsOneArgumentAndNothingInItRuns) {
  TempDir dir;
  auto out = dir.path() / "argv";
  auto pwned = dir.path() / "pwned";
  auto recorder = dir.path() / "recorder";
  {
    // The inner block closes the script before it is run; Linux refuses to execute a file that is
    // still open for writing.
    std::ofstream s(recorder);
    // Writes the argument count on a line, then the first argument with no newline after it. A
    // link split at its spaces would give a count above 1.
    s << "#!/bin/sh\nprintf '%s\\n' \"$#\" > '" << out.string() << "'\nprintf '%s' \"$1\" >> '" << out.string()
      << "'\n";
  }
  std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
  const std::string p = pwned.string();
  // Each hidden command would create a file of its own, so the number left behind tells which form
  // ran: 1 for ;, 2 for &&, 3 for $( ) and 4 for backticks.
  const std::string link = "https://example.com/a b;touch " + p + "1 && touch " + p + "2|$(touch " + p +
                           "3)`touch " + p + "4`'\"&q=1";
  pid_t pid = eng::detail::spawnOpener(recorder.string(), link);
  ASSERT_GT(pid, 0);
  int status = 0;
  // Waits for the script to end, so its output is complete before it is read.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readAll(out), "1\n" + link);
  for (const char* n : {"1", "2", "3", "4"}) EXPECT_FALSE(std::filesystem::exists(p + n)) << n;
}

TEST(OpenLinkTest, ObserversSeeAcceptedLinksOnlyAndRefusalsAreLogged) {
  eng::log::MemorySink log;
  std::vector<std::string> seen;
  int h = eng::addOpenLinkObserver([&](const std::string& l) { seen.push_back(l); });
  ASSERT_FALSE(eng::systemLinkOpenerEnabled());  // tests never start a real opener
  // The mixed case is deliberate: "appstore:" and "HTTPS:" links must match whatever the case on
  // either side.
  eng::setOpenableLinkSchemes({"https", "AppStore"});
  struct Case {
    std::string link;
    bool ok;
  } cases[] = {
      {"https://apps.example.com/developer?id=x", true},
      {"appstore://details?id=game.monster.arena", true},
      {"HTTPS://apps.example.com/", true},
      // Well-formed, but no link the game ships has these schemes.
      {"mailto:team@example.com", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"smb://host/share", false},
      {"http://example.com/", false},
      {"", false},
      {"-v", false},
      {"--help", false},
      {"/etc/passwd", false},
      {"example.com/page", false},
      {"https:", false},
      {"1http://x", false},
      {"ht tp://x", false},
      {"https://a\nb", false},
      {std::string("https://a\0b", 11), false},
      {"https://" + std::string(3000, 'a'), false},
  };
  std::vector<std::string> want;
  for (auto& c : cases) {
    log.clear();
    EXPECT_EQ(eng::openLink(c.link), c.ok) << c.link;
    EXPECT_EQ(log.containsSubstring("open link refused"), !c.ok) << c.link;
    if (c.ok) want.push_back(c.link);
  }
  EXPECT_EQ(seen, want);
  // The observer holds a reference to the local seen, so it must be removed before the test
  // returns.
  eng::removeOpenLinkObserver(h);
  eng::openLink("https://example.com/");
  EXPECT_EQ(seen, want);
}

TEST(OpenLinkTest, NoSchemeOpensBeforeTheGameNamesItsOwn) {
  eng::log::MemorySink log;
  // Clears the list explicitly, since schemes set by an earlier test in the same process would
  // still be in force.
  eng::setOpenableLinkSchemes({});
  EXPECT_FALSE(eng::openLink("https://example.com/"));
  EXPECT_TRUE(log.containsSubstring("open link refused, the game opens no \"https:\" links"));
}

TEST(OpenLinkTest, OpenerThatCannotStartIsAnErrorLine) {
  eng::log::MemorySink log;
  eng::setOpenableLinkSchemes({"https"});
  std::string old = eng::linkOpenerProgram();
  eng::setLinkOpenerProgram("monster-arena-no-such-opener");
  eng::setSystemLinkOpenerEnabled(true);
  // The result is kept and checked only after the switch and the program name are restored for
  // later tests.
  bool ok = eng::openLink("https://example.com/");
  eng::setSystemLinkOpenerEnabled(false);
  eng::setLinkOpenerProgram(old);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(log.containsSubstring("open link failed: could not start monster-arena-no-such-opener"));
}

}  // namespace
