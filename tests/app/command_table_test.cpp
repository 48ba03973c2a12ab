// The console's command table against its documentation, and the faults the
// console used to let through (each case failed, or never returned, before).
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "app/commands.h"
#include "app/console.h"
#include "app/options.h"
#include "engine/prefs/pref_store.h"
#include "tests/support/console_run.h"
#include "tests/support/fixtures.h"
#include "tests/support/process.h"

namespace {

using testing_support::TempDir;

// The command names docs/console.md lists in its command and query tables.
std::set<std::string> documentedCommands() {
  std::ifstream in(std::string(MA_SOURCE_DIR) + "/docs/console.md");
  std::set<std::string> out;
  bool inCommands = false;
  const std::regex cell("`([a-z]+)[^`]*`");
  for (std::string line; std::getline(in, line);) {
    // A line starting with "## " opens or closes the section; "### " subheadings do not match, so
    // tables below them still count.
    if (line.rfind("## ", 0) == 0) inCommands = line == "## Commands";
    // Only rows whose first cell opens with a code span pass, which drops header and separator
    // rows.
    if (!inCommands || line.rfind("| `", 0) != 0) continue;
    // An escaped pipe belongs to the cell's text; replacing it keeps the split below from ending
    // the cell too early.
    for (size_t at; (at = line.find("\\|")) != std::string::npos;) line.replace(at, 2, "/");
    // The search starts at 1 to skip the row's leading pipe: "| `load N` | ..." finds the next one
    // at 11 and yields the 10 characters between them.
    std::string first = line.substr(1, line.find('|', 1) - 1);
    // Takes the lowercase word right after each opening backtick, so `load N` gives "load" and a
    // cell with several code spans gives several names.
    for (std::sregex_iterator m(first.begin(), first.end(), cell), end; m != end; ++m) out.insert((*m)[1]);
  }
  return out;
}

// Comparing whole sets fails in both directions: for a command missing from the docs and for a
// documented one missing from the table.
TEST(CommandTable, DocsListExactlyTheTablesCommands) {
  std::set<std::string> table;
  for (const app::Command& c : app::commands()) {
    // A set would hide a repeated name, so the insert result is checked to catch it.
    EXPECT_TRUE(table.insert(std::string(c.name)).second) << "twice in the table: " << c.name;
    EXPECT_FALSE(c.help.empty()) << c.name;
  }
  EXPECT_EQ(documentedCommands(), table);
}

TEST(CommandTable, HelpListsEveryCommandWithItsArguments) {
  const std::string help = app::helpText();
  for (const app::Command& c : app::commands()) {
    // The expected layout is two spaces, the name, then one space and the arguments if there are
    // any.
    std::string head = "  " + std::string(c.name) + (c.args.empty() ? "" : " " + std::string(c.args));
    EXPECT_NE(help.find(head), std::string::npos) << head;
    EXPECT_NE(help.find(std::string(c.help)), std::string::npos) << c.name;
  }
}

// A scene with a single object, enough for the lines that address Panel by name.
void fixtureScene(eng::Engine& e) {
  e.registerScene(7, "fixture", [](eng::Engine& en) { en.createObject("Panel"); });
}

struct Fault {
  const char* line;
  const char* why;  // part of the error message
};

// googletest finds this through the parameter's namespace and shows the console line when a case
// fails.
void PrintTo(const Fault& f, std::ostream* os) { *os << f.line; }

class ConsoleFault : public testing::TestWithParam<Fault> {};

// Each line stops the run with status 2 and names what was wrong; the state it
// would have reached is not reached.
TEST_P(ConsoleFault, IsRefusedAndEndsTheRun) {
  const Fault& f = GetParam();
  app::Options o;
  o.scene = 7;
  // The two commands after the faulty line are there to leave output if the console wrongly
  // carried on.
  auto r = testing_support::runConsoleScript(std::string(f.line) + "\nscene\nwhere Panel\n", o, fixtureScene);
  EXPECT_EQ(r.status, 2) << testing::PrintToString(r.lines);
  // The message must begin with the refused line, echoed in full, so a script's author can find
  // it.
  EXPECT_EQ(r.err.rfind(std::string("console error ") + f.line + ": ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(f.why), std::string::npos) << r.err;
  EXPECT_FALSE(r.has("scene loaded 1"));
  EXPECT_FALSE(r.has("scene 7"));
}

// 4294967297 and -4294967295 both leave 1 when cut to 32 bits. 1e300 fits a double but not a
// float, while 1e400 is too large even for a double.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConsoleFault,
    testing::Values(Fault{"load 4294967297", "no scene 4294967297"},  // was cut to 1: the arena
                    Fault{"load -4294967295", "no scene"},
                    Fault{"frames 9223372036854775807", "at most 216000"},
                    Fault{"frames 216001", "at most 216000"},
                    Fault{"wait inf", "finite"}, Fault{"wait nan", "finite"}, Fault{"wait 3601", "at most 3600"},
                    Fault{"wait 1e400", "finite"},
                    Fault{"place Panel nan 0 0 0", "finite"}, Fault{"place Panel 0 inf 0 0", "finite"},
                    Fault{"place Panel 0 0 0 -infinity", "finite"}, Fault{"place Panel 1e300 0 0 0", "finite"},
                    Fault{"velocity Panel 0 nan 0", "finite"}, Fault{"axis Thruster nan", "finite"},
                    Fault{"axis Thruster -inf", "finite"}, Fault{"timescale extra", "timescale takes nothing"},
                    Fault{"scene 1", "scene takes nothing"}, Fault{"prefs all", "prefs takes nothing"},
                    Fault{"quit now", "quit takes nothing"}, Fault{"screenshot shot.bmp", "needs the window"}),
    [](const testing::TestParamInfo<Fault>& info) {
      // Test names may hold only letters, digits and underscores and must differ within the suite,
      // so "wait inf" becomes wait_inf. A new line must not turn into the same name as an existing
      // one.
      std::string name;
      for (const char* c = info.param.line; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

// Zero is a valid wait and frame count, and -3.4e38 lies just inside the float range, which ends
// near 3.4028e38.
TEST(ConsoleFaults, TheLimitsThemselvesAreAccepted) {
  app::Options o;
  o.scene = 7;
  auto r = testing_support::runConsoleScript("wait 0\nframes 0\nplace Panel -3.4e38 0 0 90\nwhere Panel\n", o,
                                             fixtureScene);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.has("where Panel -3.4e+38 0 0 90")) << testing::PrintToString(r.lines);
}

// A saved key holding a line break prints escaped: it cannot forge transcript lines.
TEST(ConsoleFaults, ASavedKeyWithALineBreakStaysOnItsLine) {
  TempDir dir;
  // The doubled backslashes put a backslash and an n into the file, not a line break. The store
  // therefore sees one record, whose key contains two escaped breaks and whose value is 5.
  std::ofstream(dir.path() / eng::PrefStore::kFileName) << "monster-arena prefs 1\nx\\npref Forged 1\\nprefs end=5\n";
  app::Options o;
  o.scene = 7;
  o.dataDir = dir.path();
  auto r = testing_support::runConsoleScript("prefs\n", o, fixtureScene);
  EXPECT_EQ(r.status, 0) << r.err;
  // Printed raw, the middle part of the key would appear as exactly this line.
  EXPECT_FALSE(r.has("pref Forged 1")) << testing::PrintToString(r.lines);
  EXPECT_EQ(std::count(r.lines.begin(), r.lines.end(), "prefs end"), 1);
  EXPECT_TRUE(r.has("pref x\\npref Forged 1\\nprefs end 5")) << testing::PrintToString(r.lines);
}

// A script that cannot be read is an error, never a clean end.
TEST(ConsoleFaults, AScriptThatCannotBeReadExitsTwo) {
  TempDir dir;
  auto out = (dir.path() / "out").string(), err = (dir.path() / "err").string();
  auto data = (dir.path() / "data").string();
  // /dev/zero never ends and has no line break, so the reader has to stop at a NUL byte instead of
  // waiting for the end of a line.
  struct Case {
    std::string script;
    const char* why;
  } cases[] = {{dir.path().string(), "a folder"},
               {"/dev/zero", "NUL byte"},
               {(dir.path() / "missing").string(), "cannot read"}};
  for (auto& c : cases) {
    int rc = testing_support::runProgram({MA_GAME_BINARY, "--headless", "--data-dir", data, "--script", c.script},
                                         out, err);
    EXPECT_EQ(rc, 2) << c.script;
    std::string e = testing_support::readFile(err);
    EXPECT_NE(e.find("console error --script " + c.script + ": "), std::string::npos) << e;
    EXPECT_NE(e.find(c.why), std::string::npos) << e;
  }
  // A line with no end that grows past the limit stops too.
  auto longLine = dir.path() / "long";
  // One character over the limit, with no NUL and no line break, so that only the length can stop
  // it. The temporary stream closes at the end of the statement, before the program opens the
  // file.
  std::ofstream(longLine) << std::string(app::ScriptReader::kMaxLine + 1, 'x');
  EXPECT_EQ(testing_support::runProgram({MA_GAME_BINARY, "--headless", "--data-dir", data, "--script",
                                         longLine.string()},
                                        out, err),
            2);
  EXPECT_NE(testing_support::readFile(err).find("longer than"), std::string::npos);
}

// Editors on some systems start a text file with a byte-order mark: the first
// command must still be read as itself. Only the file's start loses it.
TEST(ConsoleFaults, AScriptThatStartsWithAByteOrderMarkRuns) {
  TempDir dir;
  auto out = (dir.path() / "out").string(), err = (dir.path() / "err").string();
  auto data = (dir.path() / "data").string();
  const std::string bom = "\xEF\xBB\xBF";
  // In the second case the first line is blank once the mark and the carriage return are gone. In
  // the third the mark opens line two, where it stays part of the word and makes the command
  // unknown.
  struct Case {
    std::string text;
    int status;
    const char* seen;  // in the transcript, or in the error for status 2
  } cases[] = {{bom + "scene\nquit\n", 0, "scene 0"},
               {bom + "\r\nscene\n", 0, "scene 0"},
               {"scene\n" + bom + "scene\n", 2, "unknown command"}};
  for (auto& c : cases) {
    auto script = dir.path() / "bom.txt";
    // Binary mode keeps the mark and the line ends byte for byte; each pass overwrites the
    // previous script.
    std::ofstream(script, std::ios::binary) << c.text;
    int rc = testing_support::runProgram(
        {MA_GAME_BINARY, "--headless", "--data-dir", data, "--script", script.string()}, out, err);
    EXPECT_EQ(rc, c.status) << testing_support::readFile(err);
    std::string seen = testing_support::readFile(c.status == 0 ? out : err);
    EXPECT_NE(seen.find(c.seen), std::string::npos) << seen;
  }
}

TEST(ScriptReader, TellsLinesEndAndNul) {
  // The explicit lengths are needed because a string built from a bare literal would stop at the
  // embedded NUL. Each piece is 8 bytes, so update the count when editing the text.
  std::istringstream in(std::string("one\n\ntwo", 8) + std::string("\nth\0ree\n", 8));
  app::ScriptReader r(in);
  std::string line, error;
  EXPECT_EQ(r.next(line, error), app::ScriptReader::Result::Line);
  EXPECT_EQ(line, "one");
  EXPECT_EQ(r.next(line, error), app::ScriptReader::Result::Line);
  // An empty line is still a Line; callers must go by the result, not by the text, to detect the
  // end.
  EXPECT_EQ(line, "");
  EXPECT_EQ(r.next(line, error), app::ScriptReader::Result::Line);
  EXPECT_EQ(line, "two");
  EXPECT_EQ(r.next(line, error), app::ScriptReader::Result::Error);
  EXPECT_NE(error.find("NUL"), std::string::npos);
  // Text after the last line break counts as a line of its own, and End comes only with the
  // following call.
  std::istringstream last("end without newline");
  app::ScriptReader r2(last);
  EXPECT_EQ(r2.next(line, error), app::ScriptReader::Result::Line);
  EXPECT_EQ(line, "end without newline");
  EXPECT_EQ(r2.next(line, error), app::ScriptReader::Result::End);
}

}  // namespace
