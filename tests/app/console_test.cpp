/*
 * Feeds command scripts to the app's console and checks the transcript, the error text, the exit
 * status and what is left on disk. The first tests run the console in-process on a small scene
 * built here, whose one behaviour exists to be called, clicked and inspected. Several of them read
 * transcript lines by position, so the order in which that scene creates its objects matters as
 * much as their names. The later tests start the real game binary as a child process and judge it
 * by its exit code and the files it wrote, each in a temporary folder of its own.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/console.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/host/host_channel.h"
#include "engine/host/open_link.h"
#include "engine/input/input.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/build.h"
#include "tests/support/console_run.h"
#include "tests/support/fixtures.h"
#include "tests/support/process.h"

namespace {

using testing_support::TempDir;

// The script's target in the fixture scene. Each handler leaves a trace that a test can read back:
// a changed field shown by `inspect`, or a line in the transcript.
struct Probe : eng::Behaviour {
  int hits = 0;
  std::string lastText;
  eng::Ref<eng::GameObject> target;
  std::vector<int> numbers{1, 2, 3};
  void Hit() { ++hits; }
  // Keeps the text and logs it too: the log line shows when the call ran, the field shows how
  // `inspect` quotes text.
  void Say(const std::string& s) {
    lastText = s;
    eng::log::info("said " + s);
  }
  // The int parameter is what makes `call Probe Add twelve` an error, while `call Probe Add 5`
  // takes hits from 0 to 5.
  void Add(int v) { hits += v; }
  void Point(eng::GameObject* o) { target = o; }
  void Warn() { eng::log::warning("careful"); }
  // An empty argument list must still be printed, as `onQuitGame []`. The call does not end the
  // run: the script goes on to open a link after it.
  void Host() { eng::host::callHost("onQuitGame", {}); }
  // Mixes text, an empty text, a number and a negative number, so that the transcript shows quotes
  // around the texts and none around the numbers.
  void Banner() { eng::host::callHost("initWaterFallBannerAd", {std::string("Banner1"), std::string(""), 1200, -1}); }
  void Link() {
    eng::setOpenableLinkSchemes({"https"});  // as the menu does for its own links
    eng::openLink("https://example.org/page?a=1&b=2");
  }
  // Asks for the quit from inside a handler. The transcript then ends with `app quit`, and the
  // script's next command prints nothing.
  void End() { engine().requestQuit(); }
  // Polled once a frame. The script runs two frames after `key back` and expects one "back seen",
  // so a press must last a single frame.
  void update() override {
    if (eng::Input::of(engine()).backPressed()) eng::log::info("back seen");
  }
  void Break() {
    // A reference that was never set. Using it must become a logged MissingReference error that
    // leaves the script running, not a crash.
    eng::Ref<eng::GameObject> none;
    none->setActive(false);
  }
  // The names given here are the ones scripts use: `call` finds a handler by them and `inspect`
  // prints the fields under them. A name that is not published is refused, as `NoSuchHandler`
  // shows.
  void publish(eng::Publisher& p) override {
    p.handler("Hit", this, &Probe::Hit);
    p.handler("Say", this, &Probe::Say);
    p.handler("Add", this, &Probe::Add);
    p.handler("Point", this, &Probe::Point);
    p.handler("Warn", this, &Probe::Warn);
    p.handler("Host", this, &Probe::Host);
    p.handler("Banner", this, &Probe::Banner);
    p.handler("Link", this, &Probe::Link);
    p.handler("End", this, &Probe::End);
    p.handler("Break", this, &Probe::Break);
    p.field("hits", hits);
    p.field("lastText", lastText);
    p.field("target", target);
    p.field("numbers", numbers);
  }
};

// Registers scene 7, the index that the tests put in their options. `tree Root` lists depth first,
// so creation order fixes the lines: Root, Panel, Player Health, Hidden. A new object among them
// shifts the positions the tree test reads.
void fixtureScene(eng::Engine& e) {
  e.registerScene(7, "fixture", [](eng::Engine& en) {
    auto* root = en.createObject("Root");
    root->addComponent<Probe>();
    auto* panel = en.createObject("Panel", root);
    // The space in the name is deliberate: commands have to take `Panel/Player Health` as one
    // path.
    en.createObject("Player Health", panel);
    auto* hidden = en.createObject("Hidden", root);
    hidden->setActive(false);
    panel->setPosition({1.5f, 0.f, -2.f});
    auto* canvas = eng::ui::makeCanvas(en, "HUD");
    // The last argument is the offset from the canvas centre, which puts this button's centre 400
    // to the left of the middle of the screen.
    auto* go = eng::ui::makeButton(canvas->gameObject(), "Go", {100, 40}, "Go", {}, {-400, 0});
    // Bound by published name, so a click on Go runs Probe's Hit and shows up as hits=1.
    go->onClick.add(eng::bindHandler(eng::Ref<eng::GameObject>(root), "Hit"));
    // Off and Gone are the two ways a click can be refused: one is active but not interactable,
    // the other is inactive. Each has its own reason in the transcript.
    auto* off = eng::ui::makeButton(canvas->gameObject(), "Off", {100, 40});
    off->interactable = false;
    auto* gone = eng::ui::makeButton(canvas->gameObject(), "Gone", {100, 40});
    gone->gameObject()->setActive(false);
    eng::ui::makeText(canvas->gameObject(), "Clock", "09.5", {200, 40}, 24, {0, 200});
    auto* bar = eng::ui::makeImage(canvas->gameObject(), "Gauge", {100, 10}, {}, eng::ui::kWhite, {0, -200});
    // A quarter is exact in binary, so the value prints as 0.25 with no rounding tail.
    bar->setFillAmount(0.25f);
  });
}

// What one script run left behind: the transcript with a newline after each line, the error text,
// and the status.
struct Run {
  std::string out, err;
  int status = 0;
};

// Runs a script on the fixture scene. The data folder belongs to the caller, so a test can open
// the preference store again after the console has gone.
Run runScript(const std::string& script, const TempDir& dir) {
  app::Options o;
  o.dataDir = dir.path();
  o.scene = 7;
  auto run = testing_support::runConsoleScript(script, o, fixtureScene);
  Run r;
  for (auto& l : run.lines) r.out += l + "\n";
  r.err = run.err;
  r.status = run.status;
  return r;
}

// Splits at newlines. The final newline adds no empty entry, so back() is the last printed line.
std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

// Runs one long script through most command forms. The first three lines are compared by position,
// many later ones by presence, and the last one shows where the script stopped.
TEST(Console, TranscriptFormsInOrder) {
  TempDir dir;
  auto r = runScript(
      "# a comment line\n"
      "call Root Say hello there\n"
      "call Probe Add 5\n"
      "call Root Point Panel/Player Health\n"
      "call Root Warn\n"
      "call Root Break\n"
      "send Root Say {\"param\":\"16\"}\n"
      "setpref MS 3\n"
      "setpref Coins -7\n"
      "delpref Coins\n"
      "prefs\n"
      "active Hidden\n"
      "active Panel/Player Health\n"
      "where Panel\n"
      "place Panel 2 0 4 90\n"
      "where Panel\n"
      "timescale\n"
      "scene\n"
      "frames 3   # trailing comment\n"
      "wait 0.5\n"
      "inspect Probe\n"
      "axis Thruster 1\n"
      "axis Thruster\n"
      "quit\n"
      "frames 1\n",
      dir);
  EXPECT_EQ(r.status, 0) << r.err;
  auto L = lines(r.out);
  std::vector<std::string> want = {
      "scene loaded 7",
      "log info said hello there",
      "log warning careful",
  };
  // An ASSERT, since the index reads below would run past the end of a shorter transcript.
  ASSERT_GE(L.size(), 3u);
  EXPECT_EQ(L[0], want[0]);
  EXPECT_EQ(L[1], want[1]);
  EXPECT_EQ(L[2], want[2]);
  // Compares whole lines, so `scene loaded 7` cannot pass for `scene 7`.
  auto has = [&](const std::string& s) { return std::find(L.begin(), L.end(), s) != L.end(); };
  EXPECT_TRUE(has("log info said {\"param\":\"16\"}"));
  EXPECT_TRUE(has("pref MS 3"));
  // The script sets Coins and deletes it before `prefs`, so the listing must not show it.
  EXPECT_FALSE(has("pref Coins -7"));
  EXPECT_TRUE(has("prefs end"));
  EXPECT_TRUE(has("active Hidden 0"));
  EXPECT_TRUE(has("active Panel/Player Health 1"));
  // Position, then heading: Panel starts at the 1.5 0 -2 that the scene gave it, and `place Panel
  // 2 0 4 90` changes all four numbers.
  EXPECT_TRUE(has("where Panel 1.5 0 -2 0"));
  EXPECT_TRUE(has("where Panel 2 0 4 90"));
  EXPECT_TRUE(has("timescale 1"));
  EXPECT_TRUE(has("scene 7"));
  EXPECT_TRUE(has("axis Thruster 1"));
  // The missing reference is an error line and the console goes on.
  bool brokeLogged = false;
  for (auto& l : L)
    if (l.rfind("log error MissingReference", 0) == 0) brokeLogged = true;
  EXPECT_TRUE(brokeLogged);
  // inspect: text in JSON quotes, arrays with commas, references as #ID.
  std::string inspect;
  for (auto& l : L)
    if (l.rfind("inspect Probe ", 0) == 0) inspect = l;
  // Add 5 is the one thing in this script that changes hits. Nothing is clicked here.
  EXPECT_NE(inspect.find("hits=5"), std::string::npos) << inspect;
  // The last Say was given JSON text, so its own quotes must come out escaped inside the quotes
  // that `inspect` adds.
  EXPECT_NE(inspect.find("lastText=\"{\\\"param\\\":\\\"16\\\"}\""), std::string::npos) << inspect;
  EXPECT_NE(inspect.find("numbers=[1,2,3]"), std::string::npos) << inspect;
  // Checks for the # alone, because the object's id is not fixed by the test.
  EXPECT_NE(inspect.find("target=#"), std::string::npos) << inspect;
  // Nothing after quit ran.
  EXPECT_EQ(L.back(), "axis Thruster 1");
  // The store on disk holds what the script wrote.
  eng::PrefStore reopened(dir.path() / eng::PrefStore::kFileName);
  EXPECT_EQ(reopened.getInt("MS"), 3);
  EXPECT_FALSE(reopened.hasKey("Coins"));
}

// Compares the whole transcript line by line. The click on Go prints nothing itself and is seen
// through `inspect`.
TEST(Console, ClicksQueriesHostLinksBackKeyAndQuit) {
  TempDir dir;
  auto r = runScript(
      "click HUD/Go\n"
      "click Off\n"
      "click Gone\n"
      "inspect Probe\n"
      "text Clock\n"
      "value Gauge\n"
      "enabled Off\n"
      "enabled Go\n"
      "call Root Banner\n"
      "call Root Host\n"
      "call Root Link\n"
      "key back\n"
      "frames 1\n"
      "frames 1\n"
      "call Root End\n"
      "scene\n",
      dir);
  EXPECT_EQ(r.status, 0) << r.err;
  auto L = lines(r.out);
  std::vector<std::string> want = {
      "scene loaded 7",
      "click Off ignored not interactable",
      "click Gone ignored inactive",
      "",  // inspect, checked below
      "text Clock 09.5",
      "value Gauge 0.25",
      "enabled Off 0",
      "enabled Go 1",
      "host initWaterFallBannerAd [\"Banner1\",\"\",1200,-1]",
      "host onQuitGame []",
      "open https://example.org/page?a=1&b=2",
      "log info back seen",
      "app quit",
  };
  // The exact count is a check of its own: a second "back seen", or an answer to the `scene` after
  // End, would make the transcript longer.
  ASSERT_EQ(L.size(), want.size()) << r.out;
  for (size_t i = 0; i < want.size(); ++i) {
    // The empty entry stands for the `inspect` line at index 3. A command that prints something
    // before it would move that index, which the last check uses too.
    if (!want[i].empty()) {
      EXPECT_EQ(L[i], want[i]);
    }
  }
  EXPECT_NE(L[3].find("hits=1"), std::string::npos) << L[3];  // the tap ran once
}

// An outside driver (xdotool, a page's touch events) aims at the centre of the
// box `rect` answers: a press there reaches that element and no other.
TEST(Console, RectAnswersTheBoxAPressAtItsCentreReaches) {
  TempDir dir;
  // The press is at the centre of Go's box: 190 + 100/2 = 240 and 340 + 40/2 = 360. `rect Panel`
  // has to come last, because its error stops the script.
  auto r = runScript("rect HUD/Go\nrect Clock\npointer down 3 240 360\npointer up 3 240 360\nrect Panel\n", dir);
  EXPECT_EQ(r.status, 2) << "Panel is on no canvas";
  auto L = lines(r.out);
  auto has = [&](const std::string& s) { return std::find(L.begin(), L.end(), s) != L.end(); };
  // The canvas is the headless screen, 1280 x 720, its origin at the centre, y up.
  EXPECT_TRUE(has("rect HUD/Go 190 340 100 40")) << r.out;
  // The answer counts y downwards from the top: Clock sits 200 above the centre, so its middle is
  // at 360 - 200 = 160 and its top at 160 - 20 = 140. Its left edge is 640 - 100 = 540.
  EXPECT_TRUE(has("rect Clock 540 140 200 40")) << r.out;
  EXPECT_TRUE(has("pointer 3 took HUD/Go")) << r.out;
  EXPECT_NE(r.err.find("\"Panel\" is not on a canvas"), std::string::npos) << r.err;
}

TEST(Console, TreeListsDepthIdActiveAndName) {
  TempDir dir;
  auto r = runScript("tree Root\n", dir);
  auto L = lines(r.out);
  // At least six lines: the scene load at index 0, four objects, and `tree end`.
  ASSERT_GE(L.size(), 6u);
  EXPECT_EQ(L.back(), "tree end");
  EXPECT_EQ(L[1].rfind("tree 0 #", 0), 0u);
  EXPECT_NE(L[1].find(" 1 Root"), std::string::npos);
  // The active flag stands just before the name. Player Health is the child of Panel, hence depth
  // 2 and its place ahead of Hidden.
  EXPECT_NE(L[3].find(" 1 Player Health"), std::string::npos);
  EXPECT_EQ(L[3].rfind("tree 2 #", 0), 0u);
  EXPECT_NE(L[4].find(" 0 Hidden"), std::string::npos);
  // An id from the tree addresses the object, within the same run.
  std::ostringstream out, err;
  app::Options o;
  o.dataDir = dir.path();
  o.scene = 7;
  // Uses a Console directly, so that two scripts run in the same engine and an id printed by the
  // first still names the object in the second. The extra scenes are set before start, which is
  // given scene 7 to load.
  app::Console c(out, err);
  c.setExtraScenes(fixtureScene);
  c.start(o);
  std::istringstream in1("tree Root\n");
  c.run(in1);
  auto L1 = lines(out.str());
  // Skips the seven characters of `tree 1 ` and takes the text up to the next space: `tree 1 #12 0
  // Hidden` has that space at 10, and 10 - 7 = 3 characters give `#12`.
  std::string id = L1[4].substr(7, L1[4].find(' ', 7) - 7);
  std::istringstream in2("active " + id + "\nactive " + id + "/Nope\n");
  // The id alone answers 0 for Hidden. The same id as the start of a path to a missing child is an
  // error, so the run returns 2 with the first answer kept.
  EXPECT_EQ(c.run(in2), 2);
  EXPECT_NE(out.str().find("active " + id + " 0"), std::string::npos) << out.str();
}

// Each bad line runs between two `scene` commands, with a fresh console and data folder per case.
TEST(Console, MalformedCommandsStopWithStatusTwoAndKeepTheTranscript) {
  struct Case {
    const char* line;
    const char* why;
  } cases[] = {
      {"frames x", "integer"},
      {"frames", "one count"},
      {"active Nowhere", "no object"},
      {"inspect NoSuchType", "no object or active behaviour type"},
      {"call Root NoSuchHandler", "publishes"},
      {"call Probe Add twelve", "32-bit integer"},
      {"send Nobody Say hi", "no object named"},
      {"load 42", "no scene"},
      {"jump", "unknown command"},
      {"place Panel 1 2", "place takes"},
      {"velocity Panel 1 2 3", "no body"},
  };
  for (auto& c : cases) {
    TempDir dir;
    auto r = runScript(std::string("scene\n") + c.line + "\nscene\n", dir);
    EXPECT_EQ(r.status, 2) << c.line;
    // The error has to begin with the command exactly as written, so that a script's author can
    // find it.
    EXPECT_EQ(r.err.rfind(std::string("console error ") + c.line + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
    auto L = lines(r.out);
    EXPECT_EQ(std::count(L.begin(), L.end(), "scene 7"), 1) << c.line;  // before, not after
  }
}

// The real binary: options, exit codes, the script file, the store folder.
int spawn(const std::vector<std::string>& args, const std::string& outFile, const std::string& errFile) {
  return testing_support::runProgram(args, outFile, errFile);
}

std::string slurp(const std::filesystem::path& p) { return testing_support::readFile(p); }

// Runs the binary for its help, an unknown option, a good script and a bad one. Options and script
// lines that are refused share status 2.
TEST(ConsoleBinary, HelpScriptAndExitStatus) {
  TempDir dir;
  auto out = (dir.path() / "out").string(), err = (dir.path() / "err").string();
  ASSERT_EQ(spawn({MA_GAME_BINARY, "--help"}, out, err), 0);
  for (const char* opt : {"--headless", "--script", "--data-dir", "--scene", "--autoplay", "--channel", "--no-host",
                          "--demo", "--ads", "--help"})
    EXPECT_NE(slurp(out).find(opt), std::string::npos) << opt;
  EXPECT_EQ(spawn({MA_GAME_BINARY, "--bogus"}, out, err), 2);

  auto script = dir.path() / "s.txt";
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the game starts.
  std::ofstream(script) << "setpref VS 2\nscene\nprefs\n";
  auto data = dir.path() / "data";
  ASSERT_EQ(spawn({MA_GAME_BINARY, "--headless", "--data-dir", data.string(), "--script", script.string()}, out, err), 0)
      << slurp(err);
  std::string o = slurp(out);
  EXPECT_NE(o.find("scene 0"), std::string::npos) << o;
  EXPECT_NE(o.find("pref VS 2"), std::string::npos) << o;
  // The test never creates this folder, so the program must have made it as well as the store
  // inside.
  EXPECT_TRUE(std::filesystem::exists(data / eng::PrefStore::kFileName));

  std::ofstream(script) << "scene\nnonsense\nscene\n";
  EXPECT_EQ(spawn({MA_GAME_BINARY, "--headless", "--data-dir", data.string(), "--script", script.string()}, out, err), 2);
  EXPECT_NE(slurp(err).find("console error nonsense: "), std::string::npos);
}

// A recording run stopped by SIGTERM or SIGINT still ends its file with the
// expect lines, which a replay then meets; the status says what stopped it.
// Stopped in the middle of a long script's frames, or while it waits for its
// next line on standard input.
TEST(ConsoleBinary, AStopSignalEndsTheRecordingWithItsExpectLines) {
  struct Case {
    int sig;
    bool fromStdin;
  } cases[] = {{SIGTERM, false}, {SIGINT, true}, {SIGTERM, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sig) + (c.fromStdin ? " standard input" : " script"));
    TempDir dir;
    const auto script = dir.path() / "s.txt", file = dir.path() / "run.txt", fifo = dir.path() / "in";
    const auto err = (dir.path() / "err").string();
    std::vector<std::string> args{MA_GAME_BINARY, "--headless", "--data-dir", (dir.path() / "a").string(), "--scene", "1",
                                  "--record", file.string()};
    int writer = -1;
    if (c.fromStdin) {
      // A pipe the test keeps open: the console reads what is written, then waits for more.
      ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
      // Opened for both reading and writing, so the call does not wait for a reader; the game
      // starts only further down. The open end also keeps the game from seeing the end of its
      // input.
      writer = ::open(fifo.c_str(), O_RDWR);
      ASSERT_GE(writer, 0);
      // The 40 frames exceed the 30 that the poll below waits for. With fewer, it would run for
      // its full minute.
      const std::string lines = "key down up\nkey down left\nframes 40\n";
      ASSERT_EQ(::write(writer, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    } else {
      std::ofstream out(script);
      out << "key down up\nkey down left\n";
      for (int i = 0; i < 10; ++i) out << "wait 3600\n";  // far longer than the test waits
      args.insert(args.end(), {"--script", script.string()});
    }
    const int pid = testing_support::startProgram(args, "", err, c.fromStdin ? fifo.string() : "");
    ASSERT_GT(pid, 0);
    // Polls the recording until it holds some frames (a minute at most).
    auto frames = [&] {
      // Reads the whole file again on each poll, which works because the game writes frames out
      // while it is still running. The leading newline makes a match count only at the start of a
      // line.
      const std::string t = slurp(file);
      size_t n = 0;
      for (size_t at = t.find("\nframe "); at != std::string::npos; at = t.find("\nframe ", at + 1)) ++n;
      return n;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (frames() < 30 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(pid, c.sig);
    // The shell's convention for a death by signal: 143 for SIGTERM (15) and 130 for SIGINT (2).
    EXPECT_EQ(testing_support::waitProgramFor(pid, 60.0), 128 + c.sig) << slurp(err);
    // Closed only now, so the end of input cannot be what ended the program.
    if (writer >= 0) ::close(writer);
    EXPECT_NE(slurp(err).find(c.sig == SIGINT ? "console stopped by SIGINT" : "console stopped by SIGTERM"),
              std::string::npos)
        << slurp(err);
    const std::string recorded = slurp(file);
    ASSERT_NE(recorded.find("\nexpect where PlayerTruck = "), std::string::npos) << recorded.substr(0, 400);
    EXPECT_EQ(recorded.find("wait"), std::string::npos) << "frames are written as frames";
    // Replays the recording in a fresh data folder. Status 0 means that its expect lines were met.
    ASSERT_EQ(spawn({MA_GAME_BINARY, "--headless", "--data-dir", (dir.path() / "b").string(), "--scene", "1",
                     "--script", file.string()},
                    "", err),
              0)
        << slurp(err);
  }
}

// Damages a copy of the content tables and expects the game to refuse to start, naming the file
// and the field.
TEST(ConsoleBinary, DamagedContentTableStopsTheStartNamingFileAndField) {
  TempDir dir;
  auto data = dir.path() / "content";
  std::filesystem::copy(std::filesystem::path(MA_SOURCE_DIR) / "content" / "data", data);
  std::string arena = slurp(data / "arena.json");
  auto pos = arena.find("\"time\"");
  ASSERT_NE(pos, std::string::npos);
  auto colon = arena.find(':', pos);
  // Turns `"time": N` into `"time": "soon", "was": N`. The file is still valid JSON, so the
  // complaint must be about the field's type and not the syntax.
  arena.insert(colon + 1, " \"soon\", \"was\":");
  std::ofstream(data / "arena.json") << arena;
  auto out = (dir.path() / "out").string(), err = (dir.path() / "err").string();
  // The child inherits this variable. It is removed straight after the run and before any check,
  // so later tests see the usual tables.
  setenv("MA_CONTENT_DIR", data.c_str(), 1);
  int rc = spawn({MA_GAME_BINARY, "--headless", "--data-dir", (dir.path() / "d").string()}, out, err);
  unsetenv("MA_CONTENT_DIR");
  EXPECT_EQ(rc, 2);
  std::string e = slurp(err);
  EXPECT_NE(e.find("arena.json"), std::string::npos) << e;
  EXPECT_NE(e.find("time"), std::string::npos) << e;
  // The tables are checked before any scene is loaded.
  EXPECT_EQ(slurp(out).find("scene loaded"), std::string::npos);
}

}  // namespace
